/*
 * Turns the two picture graphics into uidraw calls: each draw multiplies the graphic's own colour
 * by the tint passed in, and Image first settles its rectangle and fill.
 */
#include "platform/ui/image.hpp"

#include <algorithm>

#include "platform/object/register.hpp"
#include "platform/ui/ui_draw.hpp"

ZV_REGISTER_AS(zv::Image, "Image") {
  b.base<zv::Graphic>();
  b.field("fillAmount", &zv::Image::fillAmount);
  b.field("preserveAspect", &zv::Image::preserveAspect);
  b.field("type", &zv::Image::type);
  b.field("fillMethod", &zv::Image::fillMethod);
  b.field("fillOrigin", &zv::Image::fillOrigin);
}

ZV_REGISTER_AS(zv::RawImage, "RawImage") {
  b.base<zv::Graphic>();
  b.field("circular", &zv::RawImage::circular);
}

namespace zv {

void Image::draw(UiDrawContext& ctx, const Rect& rect, const Color& tint) const {
  Rect r = rect;
  if (preserveAspect && sprite.size.x > 0.0f && sprite.size.y > 0.0f && r.width > 0.0f && r.height > 0.0f) {
    // The smaller ratio keeps the whole sprite inside: 100x50 in a 200x200 rect gives k = min(2,
    // 4) = 2, so it draws 200x100, centred. Sizes of zero skip this, which avoids dividing by
    // zero, and keep the full rect.
    float k = std::min(r.width / sprite.size.x, r.height / sprite.size.y);
    Vec2 s = sprite.size * k;
    Vec2 c = r.center();
    r = {c.x - s.x * 0.5f, c.y - s.y * 0.5f, s.x, s.y};
  }
  Color c = color * tint;
  if (type == ImageType::Filled)
    uidraw::filledSprite(ctx, sprite, r, c, fillMethod, fillOrigin, std::clamp(fillAmount, 0.0f, 1.0f));
  else
    uidraw::sprite(ctx, sprite, r, c);
}

void RawImage::draw(UiDrawContext& ctx, const Rect& rect, const Color& tint) const {
  if (texture == 0) return;
  uidraw::texture(ctx, texture, rect, uv0, uv1, color * tint, circular);
}

}  // namespace zv
