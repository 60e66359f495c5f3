#include "platform/ui/ui_system.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.hpp"
#include "platform/object/class_info.hpp"
#include "platform/object/world.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/imgui_layer.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/selectable.hpp"
#include "platform/ui/ui_draw.hpp"

namespace zv {

namespace {

enum Phase { kBegan, kHeld, kEnded, kCancelled };

bool isRootCanvas(const Canvas& c) {
  const GameObject* p = c.gameObject().parent();
  return !p || !p->getComponentInParent<Canvas>();
}

struct Drawn {
  Graphic* graphic;
  Rect screen;  // pixels, bottom-left
};

Rect scaled(const Rect& r, float k) { return {r.x * k, r.y * k, r.width * k, r.height * k}; }

// Depth first, in sibling order, so later siblings and children come later
// (and so lie on top). Hidden objects and disabled nested canvases end a
// branch. Rects are worked out on the way down, once per object.
void collect(GameObject& obj, const Rect& canvasRect, float k, std::vector<Drawn>& out) {
  if (!obj.activeSelf()) return;
  size_t first = out.size();
  for (auto& comp : obj.components()) {
    if (!comp->alive()) continue;
    if (auto* c = dynamic_cast<Canvas*>(comp.get()); c && !c->enabled()) {
      out.resize(first);
      return;
    }
    if (auto* g = dynamic_cast<Graphic*>(comp.get()); g && g->enabled()) out.push_back({g, scaled(canvasRect, k)});
  }
  for (GameObject* ch : obj.children()) collect(*ch, uiChildRect(*ch, canvasRect), k, out);
}

template <class Fn>
void walkAll(GameObject& obj, Fn&& fn) {
  fn(obj);
  for (GameObject* ch : obj.children()) walkAll(*ch, fn);
}

}  // namespace

void UiSystem::addCanvas(Canvas& c) {
  for (auto& r : canvases_)
    if (r.get() == &c) return;
  canvases_.emplace_back(&c);
  ++canvasesVersion_;
}

void UiSystem::removeCanvas(Canvas& c) {
  std::erase_if(canvases_, [&](const Ref<Canvas>& r) { return !r || r.get() == &c; });
  ++canvasesVersion_;
}

std::vector<Canvas*> UiSystem::sortedCanvases() const {
  std::vector<Canvas*> out;
  for (auto& r : canvases_)
    if (Canvas* c = r.get(); c && &c->world() == &world_ && c->enabled() && c->gameObject().activeInHierarchy() &&
                             isRootCanvas(*c))
      out.push_back(c);
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return out;
}

static std::vector<Drawn> drawnOf(const std::vector<Canvas*>& canvases) {
  std::vector<Drawn> out;
  for (Canvas* c : canvases) collect(c->gameObject(), c->canvasRect(), c->scaleFactor(), out);
  return out;
}

std::vector<Graphic*> UiSystem::drawOrder() const {
  std::vector<Graphic*> out;
  for (const Drawn& d : drawnOf(sortedCanvases())) out.push_back(d.graphic);
  return out;
}

Graphic* UiSystem::raycast(Vec2 pos) const {
  auto drawn = drawnOf(sortedCanvases());
  for (auto it = drawn.rbegin(); it != drawn.rend(); ++it)
    if (it->graphic->raycastTarget && it->screen.contains(pos)) return it->graphic;
  return nullptr;
}

namespace {

// The first control on `g`'s object or its parents, within its root canvas.
Selectable* controlOf(Graphic& g) {
  for (GameObject* o = &g.gameObject(); o; o = o->parent()) {
    for (auto& comp : o->components())
      if (auto* s = dynamic_cast<Selectable*>(comp.get()); s && s->alive() && s->enabled()) return s;
    if (Canvas* c = o->getComponent<Canvas>(); c && isRootCanvas(*c)) break;
  }
  return nullptr;
}

// `r` grown about its centre to at least `side` each way.
Rect grownTo(const Rect& r, float side) {
  const float w = std::max(r.width, side), h = std::max(r.height, side);
  return {r.x - (w - r.width) * 0.5f, r.y - (h - r.height) * 0.5f, w, h};
}

}  // namespace

Selectable* UiSystem::selectableAt(Vec2 pos) const {
  auto canvases = sortedCanvases();
  for (auto c = canvases.rbegin(); c != canvases.rend(); ++c) {
    std::vector<Drawn> drawn;
    collect((*c)->gameObject(), (*c)->canvasRect(), (*c)->scaleFactor(), drawn);
    Graphic* top = nullptr;
    size_t topAt = 0;
    for (size_t i = drawn.size(); i-- > 0 && !top;)
      if (drawn[i].graphic->raycastTarget && drawn[i].screen.contains(pos)) {
        top = drawn[i].graphic;
        topAt = i;
      }
    if (top)
      if (Selectable* s = controlOf(*top)) return s;
    // A fingertip is wider than a small control: near one, on its own layer
    // and over what is drawn behind it (its panel, or nothing), the nearest
    // control whose area grown to the layer's smallest touch size holds the
    // point takes it. What is drawn in front of a control still covers it.
    const float side = (*c)->minTouchSize * (*c)->scaleFactor();
    Selectable* best = nullptr;
    float bestD = 0.0f;
    if (side > 0.0f)
      for (size_t i = top ? topAt + 1 : 0; i < drawn.size(); ++i) {
        const Drawn& d = drawn[i];
        if (!d.graphic->raycastTarget) continue;
        Selectable* s = controlOf(*d.graphic);
        if (!s || !s->isInteractable() || !grownTo(d.screen, side).contains(pos)) continue;
        const Vec2 off = d.screen.center() - pos;
        const float dist = std::hypot(off.x, off.y);
        if (!best || dist < bestD) {
          best = s;
          bestD = dist;
        }
      }
    if (best || top) return best;  // something on this layer covers the layers below
  }
  return nullptr;
}

bool UiSystem::anyPointerOnUi() const {
  for (auto& [id, p] : pointers_)
    if (p.onUi) return true;
  return false;
}

bool UiSystem::pointerStartedOnUi(int fingerId) const {
  auto it = pointers_.find(fingerId);
  return it != pointers_.end() && it->second.onUi;
}

void UiSystem::pointerEvent(int id, int phase, Vec2 pos) {
  if (phase == kBegan) {
    if (auto old = pointers_.find(id); old != pointers_.end())
      if (Selectable* s = old->second.pressed.get()) s->pointerCancel();
    Pointer p;
    Selectable* s = selectableAt(pos);
    p.onUi = s || raycast(pos) != nullptr;
    if (s && s->isInteractable()) {
      p.pressed = s;
      s->pointerDown(pos);
    }
    pointers_[id] = p;
    return;
  }
  auto it = pointers_.find(id);
  if (it == pointers_.end() || it->second.ended) return;
  Selectable* s = it->second.pressed.get();
  if (phase == kHeld) {
    if (s) s->pointerDrag(pos, selectableAt(pos) == s);
    return;
  }
  it->second.ended = true;
  it->second.pressed.reset();
  if (!s) return;
  if (phase == kCancelled) s->pointerCancel();
  else s->pointerUp(pos, selectableAt(pos) == s);
}

void UiSystem::earlyUpdate() {
  // Writes straight into a slider's value or a toggle's isOn are reported now,
  // before anything reads this frame's input. Gathered first: a handler may
  // build or destroy UI.
  if (!controlsKnown_ || controlsComponents_ != world_.componentsVersion() ||
      controlsHierarchy_ != world_.hierarchyVersion() || controlsCanvases_ != canvasesVersion_) {
    controls_.clear();
    for (auto& r : canvases_)
      if (Canvas* c = r.get(); c && &c->world() == &world_ && isRootCanvas(*c))
        walkAll(c->gameObject(), [&](GameObject& g) {
          // By the registered class, not a cast: most of a screen is labels
          // and images, and a failed cast costs a walk of type names.
          for (auto& comp : g.components())
            if (comp->alive() && comp->classInfo().isA(Selectable::staticClass()))
              if (auto* s = static_cast<Selectable*>(comp.get()); s->refreshes()) controls_.emplace_back(s);
        });
    controlsKnown_ = true;
    controlsComponents_ = world_.componentsVersion();
    controlsHierarchy_ = world_.hierarchyVersion();
    controlsCanvases_ = canvasesVersion_;
  }
  // Only the top of this update gathers the list, so a handler that builds or
  // destroys UI leaves it as it is until the next frame; its Refs read empty
  // for controls that went.
  for (size_t i = 0; i < controls_.size(); ++i)
    if (Selectable* s = controls_[i].get()) s->refresh();

  std::erase_if(pointers_, [](const auto& kv) { return kv.second.ended; });
  Input& in = world_.engine().input();
  std::vector<int>& seen = seenFingers_;
  seen.clear();
  for (const Touch& t : in.touches()) {
    seen.push_back(t.fingerId);
    switch (t.phase) {
      case TouchPhase::Began: pointerEvent(t.fingerId, kBegan, t.position); break;
      case TouchPhase::Moved:
      case TouchPhase::Stationary: pointerEvent(t.fingerId, kHeld, t.position); break;
      case TouchPhase::Ended: pointerEvent(t.fingerId, kEnded, t.position); break;
      case TouchPhase::Canceled: pointerEvent(t.fingerId, kCancelled, t.position); break;
    }
  }
  if (!in.mouseActsAsTouch()) {
    constexpr int kMouse = -1;
    Vec2 pos = in.mousePosition();
    seen.push_back(kMouse);
    if (in.getMouseButtonDown(0)) pointerEvent(kMouse, kBegan, pos);
    if (in.getMouseButtonUp(0)) pointerEvent(kMouse, kEnded, pos);
    else if (in.getMouseButton(0)) pointerEvent(kMouse, kHeld, pos);
  }
  // Fingers that vanished without an end (input released on focus loss).
  for (auto it = pointers_.begin(); it != pointers_.end();) {
    if (std::find(seen.begin(), seen.end(), it->first) == seen.end()) {
      if (Selectable* s = it->second.pressed.get()) s->pointerCancel();
      it = pointers_.erase(it);
    } else {
      ++it;
    }
  }
}

UiSystem::ClickResult UiSystem::tapCentre(GameObject& obj, std::string& why) {
  Selectable* s = nullptr;
  for (Selectable* c : obj.getComponents<Selectable>())
    if (c->enabled()) { s = c; break; }
  if (!s) { why = "'" + obj.name() + "' has no button"; return ClickResult::NoControl; }
  if (!obj.activeInHierarchy()) { why = "'" + obj.name() + "' is hidden"; return ClickResult::Hidden; }
  if (!obj.getComponentInParent<Canvas>()) {
    why = "'" + obj.name() + "' is not on a canvas";
    return ClickResult::Hidden;
  }
  for (const GameObject* g = &obj; g; g = g->parent())
    if (Canvas* c = g->getComponent<Canvas>(); c && !c->enabled()) {
      why = "'" + obj.name() + "' is on a hidden canvas";
      return ClickResult::Hidden;
    }
  if (world_.engine().input().blocked()) {
    why = "'" + obj.name() + "' is covered by an advert";
    return ClickResult::Covered;
  }
  Vec2 at = uiScreenRect(obj).center();
  if (selectableAt(at) != s) {
    Graphic* top = raycast(at);
    why = top ? "'" + obj.name() + "' is covered by '" + top->gameObject().name() + "'"
              : "nothing of '" + obj.name() + "' takes touches at its centre";
    return ClickResult::Covered;
  }
  if (!s->isInteractable()) { why = "'" + obj.name() + "' is not interactable"; return ClickResult::Inert; }
  if (!s->activate()) { why = "'" + obj.name() + "' does nothing when tapped"; return ClickResult::NoAction; }
  return ClickResult::Clicked;
}

namespace {

struct Shrink {
  Vec2 centre;
  float k;
};

struct Painter {
  UiDrawContext& ctx;
  float k;
  std::vector<Shrink> shrinks;

  void paint(GameObject& obj, const Rect& canvasRect) {
    if (!obj.activeSelf()) return;
    size_t pushed = 0;
    Rect screen = scaled(canvasRect, k);
    for (const Shrink& s : shrinks) {
      Vec2 mn = s.centre + (screen.min() - s.centre) * s.k;
      screen = {mn.x, mn.y, screen.width * s.k, screen.height * s.k};
    }
    for (auto& comp : obj.components()) {
      if (!comp->alive()) continue;
      if (auto* c = dynamic_cast<Canvas*>(comp.get()); c && !c->enabled()) return;
    }
    // A pressed control and everything on it shrink a little about its centre.
    for (auto& comp : obj.components())
      if (auto* sel = dynamic_cast<Selectable*>(comp.get()); sel && sel->alive() && sel->enabled() &&
                                                             sel->isPressed() && sel->pressedScale != 1.0f) {
        shrinks.push_back({screen.center(), sel->pressedScale});
        Vec2 mn = screen.center() + (screen.min() - screen.center()) * sel->pressedScale;
        screen = {mn.x, mn.y, screen.width * sel->pressedScale, screen.height * sel->pressedScale};
        ++pushed;
      }
    for (auto& comp : obj.components()) {
      auto* g = dynamic_cast<Graphic*>(comp.get());
      if (!g || !g->alive() || !g->enabled()) continue;
      g->draw(ctx, screen, tintOf(*g));
    }
    for (GameObject* ch : obj.children()) paint(*ch, uiChildRect(*ch, canvasRect));
    shrinks.resize(shrinks.size() - pushed);
  }

  // The state colour of the control whose target graphic this is: usually a
  // control on the same object, else one on a parent.
  static Color tintOf(const Graphic& g) {
    for (const GameObject* o = &g.gameObject(); o; o = o->parent())
      for (auto& comp : o->components())
        if (auto* s = dynamic_cast<Selectable*>(comp.get()); s && s->alive() && s->targetGraphic.get() == &g)
          return s->enabled() ? s->currentTint() : palette::white;
    return palette::white;
  }
};

}  // namespace

void UiSystem::gui() {
  if (!ImGuiLayer::inFrame()) return;
  for (Canvas* c : sortedCanvases()) {
    UiDrawContext ctx = UiDrawContext::current(c->scaleFactor());
    if (!ctx.list) return;
    Painter p{ctx, c->scaleFactor(), {}};
    p.paint(c->gameObject(), c->canvasRect());
  }
}

bool isPointerOverUi(Vec2 screenPos) {
  Engine* e = Engine::currentOrNull();
  if (!e) return false;
  UiSystem* ui = e->world().findSystem<UiSystem>();
  return ui && ui->isPointerOverUi(screenPos);
}

}  // namespace zv

namespace zv {

bool pointerStartedOnUi(int fingerId) {
  Engine* e = Engine::currentOrNull();
  if (!e) return false;
  UiSystem* ui = e->world().findSystem<UiSystem>();
  return ui && ui->pointerStartedOnUi(fingerId);
}

}  // namespace zv
