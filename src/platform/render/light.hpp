// The sun: a directional light shining along its object's +z. The renderer
// uses the brightest enabled one; the sky draws its sun disc opposite to it.
#pragma once

#include "platform/math/math.hpp"
#include "platform/object/component.hpp"

namespace zv {

class Light : public Component {
  ZV_COMPONENT(Light)
 public:
  Vec3 color{1.0f, 0.96f, 0.88f};
  float intensity = 1.0f;
  bool shadows = true;

  Vec3 direction() const;  // where the light travels, unit length

  void onEnable() override;
  void onDisable() override;
};

}  // namespace zv
