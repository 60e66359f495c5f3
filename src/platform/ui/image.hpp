// A picture in a UI rectangle: a procedural shape or a GL texture, tinted by
// its colour. Filled images show only `fillAmount` of the picture (health,
// energy and loading bars, radial timers).
#pragma once

#include "platform/ui/graphic.hpp"

namespace zv {

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Graphic {
  ZV_COMPONENT(Image)
 public:
  Sprite sprite;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;       // 0: from left / bottom / top (radial); 1: from right / top
  float fillAmount = 1.0f;  // 0-1, only for Filled
  bool preserveAspect = false;

  void draw(UiDrawContext& ctx, const Rect& rect, const Color& tint) const override;
};

// Shows a GL texture (a render target such as the mini-map) in its rectangle.
class RawImage : public Graphic {
  ZV_COMPONENT(RawImage)
 public:
  unsigned texture = 0;  // GL texture name; 0 draws nothing
  Vec2 uv0{0.0f, 1.0f}, uv1{1.0f, 0.0f};  // render targets are stored bottom-up
  bool circular = false;                   // clip to the inscribed circle (round mini-map)

  void draw(UiDrawContext& ctx, const Rect& rect, const Color& tint) const override;
};

}  // namespace zv
