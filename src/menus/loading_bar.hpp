// The title's self-advancing loading bar: one step a frame up to its end,
// with the value written beside it.
#pragma once

#include "platform/object/component.hpp"

namespace zv {
class Slider;
class Text;
}  // namespace zv

class Loadingssssss : public zv::Component {
  ZV_COMPONENT(Loadingssssss)
 public:
  zv::Ref<zv::Slider> slidee;
  zv::Ref<zv::Text> istext;

  void update() override;
};
