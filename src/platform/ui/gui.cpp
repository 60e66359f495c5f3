/*
 * Draws labels, boxes, buttons and textures straight from calls made each frame, keeping no widget
 * objects. Callers give rectangles in pixels from the top left, which are flipped just before
 * drawing. The current colour tints what is drawn until it is changed. Buttons share one pointer
 * table per engine, refreshed by the first button call of a frame, and they read input even when
 * no ImGui frame is open to draw in.
 */
#include "platform/ui/gui.hpp"

#include <map>

#include "platform/engine/engine.hpp"
#include "platform/object/statics.hpp"
#include "platform/ui/imgui_layer.hpp"
#include "platform/ui/ui_draw.hpp"

namespace zv::gui {

namespace {

// Where each finger went down and whether a button has taken its release
// this pass. Kept per engine so that tests with their own engine start clean.
class GuiPointers : public EngineService {
 public:
  explicit GuiPointers(Engine& e) : engine_(e) {}

  struct Pointer {
    Vec2 began{0.0f};  // top-left pixels
    Vec2 now{0.0f};
    bool held = false;
    bool released = false;  // this frame
    bool taken = false;     // a button has had this release
  };

  // Refreshes the table once per frame; later calls in that frame get it unchanged, so a `taken`
  // mark set by one button is still there for the next.
  std::map<int, Pointer>& sync() {
    long frame = engine_.time().frameCount();
    if (frame == frame_) return pointers_;
    frame_ = frame;
    // A release lasts one frame: pointers released in the previous refresh go before new input is
    // read.
    for (auto it = pointers_.begin(); it != pointers_.end();)
      it = it->second.released ? pointers_.erase(it) : std::next(it);
    Input& in = engine_.input();
    float h = in.screenSize().y;
    auto flip = [h](Vec2 p) { return Vec2{p.x, h - p.y}; };
    std::map<int, bool> seen;
    for (const Touch& t : in.touches()) {
      seen[t.fingerId] = true;
      feed(t.fingerId, t.phase == TouchPhase::Began, t.phase == TouchPhase::Ended,
           t.phase == TouchPhase::Canceled, flip(t.position));
    }
    // The mouse gets id -1 only when it is not already reported as a touch; otherwise one click
    // would make two pointers.
    if (!in.mouseActsAsTouch()) {
      seen[-1] = true;
      bool down = in.getMouseButtonDown(0), up = in.getMouseButtonUp(0);
      if (down || up || in.getMouseButton(0) || pointers_.count(-1))
        feed(-1, down, up, false, flip(in.mousePosition()));
    }
    // A pointer whose finger is no longer reported is dropped without a release, so it clicks
    // nothing.
    for (auto it = pointers_.begin(); it != pointers_.end();)
      it = seen.count(it->first) ? std::next(it) : pointers_.erase(it);
    return pointers_;
  }

 private:
  // A cancelled finger is forgotten at once and cannot click. A mouse press and release within one
  // frame sets both `began` and `released`, so a quick click still counts.
  void feed(int id, bool began, bool ended, bool cancelled, Vec2 pos) {
    if (cancelled) { pointers_.erase(id); return; }
    auto it = pointers_.find(id);
    if (began || it == pointers_.end()) {
      // A finger first seen after it went down never started on a button.
      Pointer p;
      p.began = began ? pos : Vec2{-1e9f, -1e9f};
      it = pointers_.insert_or_assign(id, p).first;
    }
    it->second.now = pos;
    it->second.held = !ended;
    it->second.released = ended;
  }

  Engine& engine_;
  long frame_ = -1;
  std::map<int, Pointer> pointers_;
};

Color g_color = palette::white;
ZV_STATIC_RESET { g_color = palette::white; }

bool contains(const Rect& r, Vec2 p) { return r.contains(p); }

// Top-left rects to the bottom-left ones the drawing uses.
Rect toScreen(const Rect& r) {
  // On a screen 720 high, a rect at y 20 with height 50 gets its bottom edge at 720 - 20 - 50 =
  // 650.
  float h = screenSize().y;
  return {r.x, h - r.y - r.height, r.width, r.height};
}

void drawText(const Rect& r, std::string_view text, const Style& s, const Color& tint) {
  // Outside an ImGui frame there is nothing to draw into, so the call does nothing.
  if (!ImGuiLayer::inFrame() || text.empty()) return;
  UiDrawContext ctx = UiDrawContext::current();
  uidraw::text(ctx, text, toScreen(r), s.fontSize, s.bold, s.alignment, s.textColor * tint, s.wordWrap, 1.0f,
               true);
}

}  // namespace

Style labelStyle() { return {}; }
Style buttonStyle() {
  Style s;
  s.bold = true;
  s.alignment = TextAnchor::MiddleCenter;
  s.wordWrap = true;
  return s;
}
Style boxStyle() {
  Style s;
  s.bold = true;
  s.alignment = TextAnchor::UpperCenter;
  return s;
}

void setColor(const Color& c) { g_color = c; }
Color color() { return g_color; }

Vec2 screenSize() {
  // Without an engine the reference size stands in, so layout code still gets usable numbers.
  Engine* e = Engine::currentOrNull();
  return e ? e->input().screenSize() : Vec2{1280.0f, 720.0f};
}

void label(const Rect& r, std::string_view text, const Style& style) { drawText(r, text, style, g_color); }

void box(const Rect& r, std::string_view text, const Style& style) {
  if (ImGuiLayer::inFrame()) {
    UiDrawContext ctx = UiDrawContext::current();
    uidraw::sprite(ctx, Sprite::rounded(10.0f), toScreen(r), palette::panel * g_color);
  }
  Rect inner{r.x + 8.0f, r.y + 6.0f, r.width - 16.0f, r.height - 12.0f};
  drawText(inner, text, style, g_color);
}

// Returns true in the frame a pointer is released inside `r`, if it also went down inside `r`.
// Sliding off and letting go elsewhere does nothing; sliding back first still clicks.
bool button(const Rect& r, std::string_view text, const Style& style) {
  Engine* e = Engine::currentOrNull();
  bool clicked = false, held = false;
  if (e) {
    for (auto& [id, p] : e->service<GuiPointers>().sync()) {
      if (!contains(r, p.began)) continue;
      if (p.held && contains(r, p.now)) held = true;
      if (p.released && !p.taken && contains(r, p.now)) {
        // Where buttons overlap, the one called first takes the release. The loop goes on, so two
        // fingers lifted together over this button make a single click.
        p.taken = true;
        clicked = true;
      }
    }
  }
  if (ImGuiLayer::inFrame()) {
    UiDrawContext ctx = UiDrawContext::current();
    Color face = held ? palette::accentDark : palette::accent;
    uidraw::sprite(ctx, Sprite::rounded(12.0f), toScreen(r), face * g_color);
  }
  Rect inner{r.x + 6.0f, r.y + 4.0f, r.width - 12.0f, r.height - 8.0f};
  drawText(inner, text, style, g_color);
  return clicked;
}

void drawTexture(const Rect& r, const Sprite& sprite, const Color& tint) {
  if (!ImGuiLayer::inFrame()) return;
  UiDrawContext ctx = UiDrawContext::current();
  uidraw::sprite(ctx, sprite, toScreen(r), tint * g_color);
}

void drawTexture(const Rect& r, unsigned glTexture, const Color& tint) {
  if (!ImGuiLayer::inFrame() || glTexture == 0) return;
  UiDrawContext ctx = UiDrawContext::current();
  // The v coordinate runs from 1 down to 0 because GL textures have their origin at the bottom
  // left.
  uidraw::texture(ctx, glTexture, toScreen(r), {0.0f, 1.0f}, {1.0f, 0.0f}, tint * g_color, false);
}

}  // namespace zv::gui
