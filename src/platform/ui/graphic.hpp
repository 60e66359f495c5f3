// Something drawn in a UI rectangle: the base of Image and Text. A graphic
// with raycastTarget set takes touches over its rectangle, so it covers
// whatever lies below it, whether or not a control sits on it.
#pragma once

#include "platform/object/component.hpp"
#include "platform/ui/ui_types.hpp"

namespace zv {

class Canvas;
class RectTransform;
struct UiDrawContext;

class Graphic : public Component {
  ZV_COMPONENT(Graphic)
 public:
  Color color = palette::white;
  bool raycastTarget = true;

  void setAlpha(float a) { color.a = a; }
  float alpha() const { return color.a; }

  Canvas* canvas() const;
  RectTransform* rectTransform() const;
  Rect screenRect() const;  // pixels, bottom-left
  Rect canvasRect() const;  // canvas units, bottom-left
  // Drawn and hit-testable: enabled, object active in the hierarchy, on an
  // enabled canvas.
  bool visible() const;

  // Draws in `rect` (pixels, bottom-left) with `tint` multiplied in (a
  // control's pressed or disabled look). Only called where a window exists.
  virtual void draw(UiDrawContext& ctx, const Rect& rect, const Color& tint) const;
};

}  // namespace zv
