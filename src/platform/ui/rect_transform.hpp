// The layout rectangle of a UI object, relative to its parent's rectangle (or
// to the whole canvas for the object carrying the Canvas):
//   anchorMin / anchorMax  fractions of the parent rect the corners hang on
//   pivot                  fraction of this rect that anchoredPosition places
//   anchoredPosition       canvas units from the anchor point to the pivot
//   sizeDelta              canvas units added to the anchored span
// With equal anchors the rect has size sizeDelta and keeps its distance from
// that anchor point of the parent, so corner anchors keep elements in their
// corners on any aspect ratio. The object's local scale (x, y) scales the rect
// about its pivot. An object without a RectTransform fills its parent.
#pragma once

#include "platform/object/component.hpp"
#include "platform/ui/ui_types.hpp"

namespace zv {

class Canvas;

class RectTransform : public Component {
  ZV_COMPONENT(RectTransform)
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0.0f, 0.0f};
  Vec2 sizeDelta{100.0f, 100.0f};

  // Anchors both corners to one point of the parent, with the pivot there too.
  void anchorAt(Vec2 anchorAndPivot, Vec2 position, Vec2 size);
  // Stretches over the parent, inset by `left, bottom` and `right, top`.
  void stretch(Vec2 insetMin = {0.0f, 0.0f}, Vec2 insetMax = {0.0f, 0.0f});

  // Rect in canvas units, bottom-left origin, after scale.
  Rect canvasRect() const;
  // Rect in screen pixels, bottom-left origin (compare with touches).
  Rect screenRect() const;
  // The canvas this object is drawn on (nearest in its parents, itself included).
  Canvas* canvas() const;

  // The layout rule itself, on plain values.
  static Rect layout(const Rect& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot,
                     Vec2 anchoredPosition, Vec2 sizeDelta);
};

// Layout of any UI object, with or without a RectTransform, in canvas units and
// in screen pixels (bottom-left). Objects outside any canvas read as empty.
Rect uiCanvasRect(const GameObject& obj);
Rect uiScreenRect(const GameObject& obj);
// One step of the above: `obj`'s rect in canvas units given its parent's.
Rect uiChildRect(const GameObject& obj, const Rect& parentCanvasRect);

}  // namespace zv
