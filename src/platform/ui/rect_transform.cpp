/*
 * Resolves a UI object's rectangle by recursing up its parents to a canvas with no canvas above
 * it, then laying out each level on the way back down. Nothing is stored here, so every query
 * walks the chain again and sees the current fields. Work stays in canvas units until uiScreenRect
 * multiplies by the outermost canvas's scale factor.
 */
#include "platform/ui/rect_transform.hpp"

#include "platform/object/register.hpp"
#include "platform/ui/canvas.hpp"

ZV_REGISTER_AS(zv::RectTransform, "RectTransform") {
  b.field("anchorMin", &zv::RectTransform::anchorMin);
  b.field("anchorMax", &zv::RectTransform::anchorMax);
  b.field("pivot", &zv::RectTransform::pivot);
  b.field("anchoredPosition", &zv::RectTransform::anchoredPosition);
  b.field("sizeDelta", &zv::RectTransform::sizeDelta);
}

namespace zv {

namespace {

// The outermost canvas above (or on) the object: it sets the scale.
Canvas* rootCanvas(const GameObject& obj) {
  // The walk does not stop at the first hit: each canvas met higher up replaces the last, so the
  // outermost wins.
  Canvas* found = nullptr;
  for (const GameObject* g = &obj; g; g = g->parent())
    if (Canvas* c = g->getComponent<Canvas>()) found = c;
  return found;
}

Rect scaledAboutPivot(const Rect& r, Vec2 pivot, Vec2 scale) {
  if (scale.x == 1.0f && scale.y == 1.0f) return r;
  // The pivot point stays put while the corner moves towards it: x 100, width 200, pivot 0.5 and
  // scale 0.5 give p = 200, left edge 150, width 100.
  Vec2 p = r.min() + pivot * r.size();
  Vec2 mn = p + (r.min() - p) * scale;
  return {mn.x, mn.y, r.width * scale.x, r.height * scale.y};
}

}  // namespace

Rect RectTransform::layout(const Rect& parent, Vec2 aMin, Vec2 aMax, Vec2 pivot, Vec2 pos, Vec2 sizeDelta) {
  Vec2 lo = parent.min() + aMin * parent.size();
  Vec2 hi = parent.min() + aMax * parent.size();
  Vec2 size = (hi - lo) + sizeDelta;
  Vec2 pivotAt = lo + (hi - lo) * pivot + pos;
  Vec2 mn = pivotAt - pivot * size;
  return {mn.x, mn.y, size.x, size.y};
}

void RectTransform::anchorAt(Vec2 a, Vec2 position, Vec2 size) {
  anchorMin = anchorMax = pivot = a;
  anchoredPosition = position;
  sizeDelta = size;
}

void RectTransform::stretch(Vec2 insetMin, Vec2 insetMax) {
  anchorMin = {0.0f, 0.0f};
  anchorMax = {1.0f, 1.0f};
  pivot = {0.5f, 0.5f};
  // Insets of 10 left and 30 right give position -10 and sizeDelta -40; in an 800-wide parent
  // layout then makes the width 760 and the pivot 390, so the edges fall at 10 and 770.
  anchoredPosition = (insetMin - insetMax) * 0.5f;
  sizeDelta = -(insetMin + insetMax);
}

Rect RectTransform::canvasRect() const { return uiCanvasRect(gameObject()); }
Rect RectTransform::screenRect() const { return uiScreenRect(gameObject()); }
Canvas* RectTransform::canvas() const { return getComponentInParent<Canvas>(); }

Rect uiCanvasRect(const GameObject& obj) {
  const GameObject* parent = obj.parent();
  Canvas* own = obj.getComponent<Canvas>();
  // A canvas with no canvas above it spans the screen; a nested one is laid
  // out like any other element of its parent.
  if (own && (!parent || !parent->getComponentInParent<Canvas>())) return own->canvasRect();
  if (!parent) return {};
  return uiChildRect(obj, uiCanvasRect(*parent));
}

Rect uiChildRect(const GameObject& obj, const Rect& pr) {
  const RectTransform* rt = obj.getComponent<RectTransform>();
  // Without a RectTransform the object's local scale is ignored too.
  if (!rt) return pr;
  Rect r = RectTransform::layout(pr, rt->anchorMin, rt->anchorMax, rt->pivot, rt->anchoredPosition, rt->sizeDelta);
  Vec3 s = obj.transform().localScale();
  return scaledAboutPivot(r, rt->pivot, {s.x, s.y});
}

Rect uiScreenRect(const GameObject& obj) {
  Canvas* root = rootCanvas(obj);
  if (!root) return {};
  Rect r = uiCanvasRect(obj);
  float k = root->scaleFactor();
  return {r.x * k, r.y * k, r.width * k, r.height * k};
}

}  // namespace zv
