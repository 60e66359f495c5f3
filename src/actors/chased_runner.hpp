// The red flash of the runner chase: an image faded out at once and then in
// over a second, so it ends fully opaque.
#pragma once

#include "platform/object/component.hpp"
#include "platform/schedule/task.hpp"

namespace zv {
class Image;
}

class chasedrunner : public zv::Component {
  ZV_COMPONENT(chasedrunner)
 public:
  zv::Ref<zv::Image> showoff;
  bool once = false;

  // Over `t` seconds, the alpha of `i` from 0 up to 1 / from 1 down to 0; the
  // colour is kept. Each step adds frame time / t, so the end may overshoot.
  zv::Task FadeTextToFullAlpha(float t, zv::Ref<zv::Image> i);
  zv::Task FadeTextToZeroAlpha(float t, zv::Ref<zv::Image> i);

  void start() override;
};
