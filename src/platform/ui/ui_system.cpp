#include "platform/ui/ui_system.hpp"

#include <algorithm>
#include <unordered_map>

#include "platform/app/engine.hpp"
#include "platform/object/world.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/imgui_layer.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/selectable.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/toggle.hpp"
#include "platform/ui/ui_draw.hpp"

namespace zv {

namespace {

enum Phase { kBegan, kHeld, kEnded, kCancelled };

bool isRootCanvas(const Canvas& c) {
  const GameObject* p = c.gameObject().parent();
  return !p || !p->getComponentInParent<Canvas>();
}

// Depth first, in sibling order, so later siblings and children come later
// (and so lie on top). Hidden objects and disabled nested canvases end a branch.
template <class Fn>
void walkVisible(GameObject& obj, Fn&& fn) {
  if (!obj.activeInHierarchy()) return;
  if (Canvas* c = obj.getComponent<Canvas>(); c && !c->enabled()) return;
  fn(obj);
  for (GameObject* ch : obj.children()) walkVisible(*ch, fn);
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
}

void UiSystem::removeCanvas(Canvas& c) {
  std::erase_if(canvases_, [&](const Ref<Canvas>& r) { return !r || r.get() == &c; });
}

std::vector<Canvas*> UiSystem::sortedCanvases() const {
  std::vector<Canvas*> out;
  for (auto& r : canvases_)
    if (Canvas* c = r.get(); c && c->enabled() && c->gameObject().activeInHierarchy() && isRootCanvas(*c))
      out.push_back(c);
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return out;
}

std::vector<Graphic*> UiSystem::drawOrder() const {
  std::vector<Graphic*> out;
  for (Canvas* c : sortedCanvases())
    walkVisible(c->gameObject(), [&](GameObject& g) {
      for (Graphic* gr : g.getComponents<Graphic>())
        if (gr->enabled()) out.push_back(gr);
    });
  return out;
}

Graphic* UiSystem::raycast(Vec2 pos) const {
  auto order = drawOrder();
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if ((*it)->raycastTarget && (*it)->screenRect().contains(pos)) return *it;
  return nullptr;
}

Selectable* UiSystem::selectableAt(Vec2 pos) const {
  Graphic* g = raycast(pos);
  if (!g) return nullptr;
  for (GameObject* o = &g->gameObject(); o; o = o->parent()) {
    for (Selectable* s : o->getComponents<Selectable>())
      if (s->enabled()) return s;
    if (o->getComponent<Canvas>() && isRootCanvas(*o->getComponent<Canvas>())) break;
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
    p.onUi = raycast(pos) != nullptr;
    Selectable* s = selectableAt(pos);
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
  // before anything reads this frame's input.
  for (auto& r : canvases_)
    if (Canvas* c = r.get(); c && isRootCanvas(*c))
      walkAll(c->gameObject(), [](GameObject& g) {
        for (Slider* s : g.getComponents<Slider>()) s->refresh();
        for (Toggle* t : g.getComponents<Toggle>()) t->refresh();
      });

  std::erase_if(pointers_, [](const auto& kv) { return kv.second.ended; });
  Input& in = world_.engine().input();
  std::vector<int> seen;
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

void UiSystem::gui() {
  if (!ImGuiLayer::inFrame()) return;
  for (Canvas* c : sortedCanvases()) {
    UiDrawContext ctx = UiDrawContext::current(c->scaleFactor());
    if (!ctx.list) return;
    // The tint of each control's target graphic, and the pressed shrink of
    // each pressed control's whole subtree.
    std::unordered_map<const Graphic*, Color> tints;
    struct Shrink { Vec2 centre; float k; };
    std::vector<std::pair<const GameObject*, Shrink>> shrinks;
    walkVisible(c->gameObject(), [&](GameObject& g) {
      for (Selectable* s : g.getComponents<Selectable>()) {
        if (!s->enabled()) continue;
        if (Graphic* tg = s->targetGraphic.get()) tints[tg] = s->currentTint();
        if (s->isPressed() && s->pressedScale != 1.0f)
          shrinks.push_back({&g, {uiScreenRect(g).center(), s->pressedScale}});
      }
    });
    walkVisible(c->gameObject(), [&](GameObject& g) {
      auto graphics = g.getComponents<Graphic>();
      if (graphics.empty()) return;
      Rect r = uiScreenRect(g);
      for (auto& [root, sh] : shrinks) {
        bool under = false;
        for (const GameObject* p = &g; p; p = p->parent())
          if (p == root) { under = true; break; }
        if (!under) continue;
        Vec2 mn = sh.centre + (r.min() - sh.centre) * sh.k;
        r = {mn.x, mn.y, r.width * sh.k, r.height * sh.k};
      }
      for (Graphic* gr : graphics) {
        if (!gr->enabled()) continue;
        auto t = tints.find(gr);
        gr->draw(ctx, r, t == tints.end() ? palette::white : t->second);
      }
    });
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
