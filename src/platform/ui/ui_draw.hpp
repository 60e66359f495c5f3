// Drawing of UI shapes, pictures and text into the ImGui layer's draw list.
// Engine-internal: rectangles are screen pixels with y from the bottom, and
// every function does nothing when there is no list (headless).
#pragma once

#include <string_view>
#include <vector>

#include "platform/ui/ui_types.hpp"

struct ImDrawList;

namespace zv {

enum class FillMethod;

struct UiDrawContext {
  ImDrawList* list = nullptr;
  Vec2 screen{1280.0f, 720.0f};  // layout pixels
  Vec2 toDisplay{1.0f, 1.0f};    // display units per layout pixel
  float unit = 1.0f;             // layout pixels per canvas unit (radii, font sizes)

  // The context of the frame being drawn; `list` is null when nothing can draw.
  static UiDrawContext current(float unit = 1.0f);
};

namespace uidraw {
void sprite(UiDrawContext& ctx, const Sprite& s, const Rect& r, const Color& c);
// Shows `amount` (0-1) of the sprite, cut along `method` from `origin`.
void filledSprite(UiDrawContext& ctx, const Sprite& s, const Rect& r, const Color& c, FillMethod method,
                  int origin, float amount);
void texture(UiDrawContext& ctx, unsigned glTexture, const Rect& r, Vec2 uvTopLeft, Vec2 uvBottomRight,
             const Color& c, bool circular);
// `px` is the font size in layout pixels; with `minPx` above 0 the size steps
// down towards it until the text fits the rect's height.
void text(UiDrawContext& ctx, std::string_view text, const Rect& r, float px, bool bold, TextAnchor align,
          const Color& c, bool wrap, float lineSpacing, bool shadow, float minPx = 0.0f);
// A filled convex polygon; points in screen pixels from the bottom-left.
void convexPolygon(UiDrawContext& ctx, const std::vector<Vec2>& points, const Color& c);
// Clips what is drawn while it lives to `r` (screen pixels, bottom-left).
class ClipScope {
 public:
  ClipScope(UiDrawContext& ctx, const Rect& r);
  ~ClipScope();
  ClipScope(const ClipScope&) = delete;
  ClipScope& operator=(const ClipScope&) = delete;

 private:
  UiDrawContext& ctx_;
};
}  // namespace uidraw

}  // namespace zv
