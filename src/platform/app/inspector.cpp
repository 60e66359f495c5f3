/*
 * Draws two Dear ImGui windows over the running game: a small see-through panel of frame times and
 * counters, and a window for browsing and editing live objects. The panel keeps its own ring of
 * recent frame times, fed by one call per frame and read back when it draws. The editing window
 * walks the object tree on the left, and a click there sets the shared selection that the right
 * side then shows. Values are copied out of the object every frame, offered to a widget, and
 * written back through setters only when the widget reports a change.
 */
#include "platform/app/inspector.hpp"

#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/engine/engine.hpp"
#include "platform/object/class_info.hpp"
#include "platform/object/game_object.hpp"
#include "platform/object/deferred_content.hpp"
#include "platform/object/world.hpp"
#include "platform/render/render_system.hpp"

namespace zv {

// Writes into a ring of 120 slots, so the newest time replaces the oldest once it is full. After
// the write next_ points at the oldest slot, which draw() relies on, and filled_ stops at 120 so
// the average never counts slots that hold no time yet.
void DevOverlay::frame(float seconds) {
  times_[next_] = seconds;
  next_ = (next_ + 1) % times_.size();
  filled_ = std::min(filled_ + 1, times_.size());
}

void DevOverlay::draw(Engine& engine) {
  if (!ImGui::GetCurrentContext()) return;
  float sum = 0.0f, worst = 0.0f;
  for (size_t i = 0; i < filled_; ++i) {
    sum += times_[i];
    worst = std::max(worst, times_[i]);
  }
  // With no frame recorded yet the average is 0, and the fps text below tests for that too, so
  // neither divides by zero. An average of 0.02 s shows as 20.00 ms and 50 fps.
  float avg = filled_ ? sum / static_cast<float>(filled_) : 0.0f;
  ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_Always);
  ImGui::SetNextWindowBgAlpha(0.6f);
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                           ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                           ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoInputs;
  if (ImGui::Begin("##frame", nullptr, flags)) {
    World& w = engine.world();
    ImGui::Text("%.2f ms  (%.0f fps)  worst %.2f ms", avg * 1000.0f, avg > 0 ? 1.0f / avg : 0.0f, worst * 1000.0f);
    float plot[120];
    // Starting at next_ puts the times in order from oldest to newest. While the ring is still
    // filling, the unused slots are zeros and show as a flat stretch on the left. The plot array
    // must be as long as times_.
    for (size_t i = 0; i < times_.size(); ++i) plot[i] = times_[(next_ + i) % times_.size()] * 1000.0f;
    ImGui::PlotLines("##ms", plot, static_cast<int>(times_.size()), 0, nullptr, 0.0f, 50.0f, ImVec2(240, 36));
    ImGui::Text("scene '%s'  frame %ld  time scale %.2f", w.sceneName().c_str(), engine.time().frameCount(),
                engine.time().timeScale());
    ImGui::Text("objects %zu  components %zu", w.objects().size(), w.componentCount());
    if (auto* rs = w.findSystem<RenderSystem>()) {
      const RenderStats& s = rs->stats();
      ImGui::Text("cameras %d  draw calls %d  %s", s.cameras, s.drawCalls, rs->settings().instancing ? "instanced" : "one by one");
      ImGui::Text("drawn %d  culled %d  triangles %ld", s.objectsDrawn, s.objectsCulled, s.triangles);
      ImGui::Text("particles %d  lines %d", s.particles, s.lines);
    }
  }
  // ImGui wants End() after every Begin(), even one that returned false, so it stays outside the
  // if.
  ImGui::End();
}

namespace {

// Shows one value with the widget for its kind and returns true only in a frame where the user
// changed it; v then holds the new value and the caller must write it back. When v holds another
// type than kind says, the widget starts from false, zero or empty text.
bool editValue(const char* label, ValueKind kind, bool readOnly, Value& v) {
  if (readOnly || kind == ValueKind::None) {
    ImGui::TextDisabled("%s: %s", label, toText(v).c_str());
    return false;
  }
  switch (kind) {
    case ValueKind::Bool: {
      bool b = std::holds_alternative<bool>(v) && std::get<bool>(v);
      if (ImGui::Checkbox(label, &b)) { v = b; return true; }
      return false;
    }
    case ValueKind::Int: {
      int i = std::holds_alternative<int>(v) ? std::get<int>(v) : 0;
      if (ImGui::InputInt(label, &i)) { v = i; return true; }
      return false;
    }
    case ValueKind::Float: {
      float f = std::holds_alternative<float>(v) ? std::get<float>(v) : 0.0f;
      if (ImGui::DragFloat(label, &f, 0.05f)) { v = f; return true; }
      return false;
    }
    case ValueKind::String: {
      char buf[256];
      std::snprintf(buf, sizeof buf, "%s", std::holds_alternative<std::string>(v) ? std::get<std::string>(v).c_str() : "");
      // Text is handed back only on Enter. Until then ImGui keeps the half-typed text itself,
      // although buf is filled again from v each frame, so the object never sees an unfinished
      // string.
      if (ImGui::InputText(label, buf, sizeof buf, ImGuiInputTextFlags_EnterReturnsTrue)) {
        v = std::string(buf);
        return true;
      }
      return false;
    }
    case ValueKind::Vec2: {
      Vec2 x = std::holds_alternative<Vec2>(v) ? std::get<Vec2>(v) : Vec2(0.0f);
      // The widget edits two floats starting at x.x, so the vector's components must lie next to
      // each other in memory. The three-float widgets depend on the same layout.
      if (ImGui::DragFloat2(label, &x.x, 0.05f)) { v = x; return true; }
      return false;
    }
    case ValueKind::Vec3: {
      Vec3 x = std::holds_alternative<Vec3>(v) ? std::get<Vec3>(v) : Vec3(0.0f);
      if (ImGui::DragFloat3(label, &x.x, 0.05f)) { v = x; return true; }
      return false;
    }
    case ValueKind::None: break;
  }
  return false;
}

}  // namespace

// Draws one object and calls itself for the children of an open node, so a closed branch costs
// nothing below its own row.
void Inspector::tree(GameObject& g) {
  // The filter hides only objects without children. A parent stays visible even when its own name
  // does not match, otherwise matching objects below it could not be reached.
  if (!filter_.empty() && g.children().empty() && g.name().find(filter_) == std::string::npos) return;
  ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
  DeferredContent* later = g.getComponent<DeferredContent>();
  const bool unmade = later && !later->made();
  // An unmade group has no children yet, but it must keep its arrow: as a leaf it could not be
  // opened in the usual way, and opening it is what makes its content.
  if (g.children().empty() && !unmade) flags |= ImGuiTreeNodeFlags_Leaf;
  if (selected_.get() == &g) flags |= ImGuiTreeNodeFlags_Selected;
  if (!g.activeInHierarchy()) ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
  // The object's address serves as the ImGui id, so siblings with equal names open and close
  // separately.
  bool open = ImGui::TreeNodeEx(static_cast<void*>(&g), flags, "%s", g.name().c_str());
  if (!g.activeInHierarchy()) ImGui::PopStyleColor();
  // A click on the arrow only opens or closes the node; a click elsewhere on the row selects the
  // object.
  if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) selected_ = &g;
  if (open) {
    // A group the scene left unmade is made when it is opened here.
    if (unmade) later->makeNow();
    // The children are read after makeNow(), so content made by this click can appear in the same
    // frame.
    for (GameObject* c : g.children())
      if (!c->destroyed()) tree(*c);
    ImGui::TreePop();
  }
}

void Inspector::details(GameObject& g) {
  ImGui::Text("%s", g.path().c_str());
  bool active = g.activeSelf();
  if (ImGui::Checkbox("active", &active)) g.setActive(active);
  ImGui::SameLine();
  ImGui::Text("tag %s  layer %d", g.tag().c_str(), g.layer());
  Transform& t = g.transform();
  Vec3 p = t.localPosition(), e = t.localEulerAngles(), s = t.localScale();
  if (ImGui::DragFloat3("position", &p.x, 0.05f)) t.setLocalPosition(p);
  if (ImGui::DragFloat3("rotation", &e.x, 0.5f)) t.setLocalEulerAngles(e);
  if (ImGui::DragFloat3("scale", &s.x, 0.01f)) t.setLocalScale(s);
  for (auto& up : g.components()) {
    Component& c = *up;
    const ClassInfo& info = c.classInfo();
    // Components share widget labels such as "##on", and two may be of the same class. The address
    // keeps their ids apart; without it a click could reach the wrong one.
    ImGui::PushID(&c);
    ImGui::Separator();
    bool on = c.enabled();
    if (ImGui::Checkbox("##on", &on)) c.setEnabled(on);
    ImGui::SameLine();
    if (ImGui::TreeNodeEx(info.name.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
      // Fields of the class and its bases, base first, in declaration order.
      std::vector<const ClassInfo*> chain;
      // The walk goes from the class up to its bases, and inserting at the front turns that order
      // round.
      for (const ClassInfo* k = &info; k; k = k->base) chain.insert(chain.begin(), k);
      for (const ClassInfo* k : chain) {
        for (const std::string& name : k->fieldOrder) {
          auto it = k->fields.find(name);
          if (it == k->fields.end()) continue;
          Value v = it->second.get(c);
          if (editValue(name.c_str(), it->second.kind, it->second.readOnly, v)) it->second.set(c, v);
        }
        // Statics are read and set without the component, so an edit here is not tied to the
        // selected object.
        for (auto& [name, st] : k->statics) {
          Value v = st.get();
          std::string label = "static " + name;
          if (editValue(label.c_str(), st.kind, st.readOnly, v)) st.set(v);
        }
      }
      if (!info.ops.empty() && ImGui::TreeNode("operations")) {
        for (auto& [name, op] : info.ops) {
          if (op.arg != ValueKind::None) {
            // Operations that need an argument are only listed, since there is no widget here to
            // enter one.
            ImGui::TextDisabled("%s(%s)", name.c_str(), kindName(op.arg));
            continue;
          }
          if (ImGui::SmallButton(name.c_str())) op.call(c, Value{});
        }
        ImGui::TreePop();
      }
      ImGui::TreePop();
    }
    ImGui::PopID();
  }
}

void Inspector::select(GameObject* g) { selected_ = g; }

void Inspector::draw(Engine& engine, bool* open) {
  if (!ImGui::GetCurrentContext()) return;
  ImGui::SetNextWindowSize(ImVec2(720, 520), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowPos(ImVec2(380, 40), ImGuiCond_FirstUseEver);
  // Begin() returns false when the window is collapsed or fully clipped. The contents are skipped,
  // but End() is still due.
  if (!ImGui::Begin("Inspector", open)) {
    ImGui::End();
    return;
  }
  World& w = engine.world();
  if (auto* rs = w.findSystem<RenderSystem>(); rs && ImGui::CollapsingHeader("Render settings")) {
    // The widgets write straight into the render system's own settings through this reference, so
    // there is no apply step.
    RenderSettings& r = rs->settings();
    ImGui::Checkbox("instancing", &r.instancing);
    ImGui::SameLine();
    ImGui::Checkbox("shadows", &r.shadows);
    ImGui::SameLine();
    ImGui::Checkbox("fog", &r.fog);
    ImGui::DragFloat("fog start", &r.fogStart, 1.0f, 0.0f, 2000.0f);
    ImGui::DragFloat("fog density", &r.fogDensity, 0.00005f, 0.0f, 0.05f, "%.5f");
    ImGui::DragFloat("shadow distance", &r.shadowDistance, 1.0f, 10.0f, 1000.0f);
    ImGui::DragFloat("smallest radius (px)", &r.minPixelRadius, 0.05f, 0.0f, 8.0f);
    ImGui::ColorEdit3("sky zenith", &r.skyZenith.x);
    ImGui::ColorEdit3("sky horizon", &r.skyHorizon.x);
    ImGui::ColorEdit3("below horizon", &r.skyGround.x);
    ImGui::ColorEdit3("ambient sky", &r.ambientSky.x);
    ImGui::ColorEdit3("ambient ground", &r.ambientGround.x);
  }
  char buf[128];
  std::snprintf(buf, sizeof buf, "%s", filter_.c_str());
  if (ImGui::InputText("find", buf, sizeof buf)) filter_ = buf;
  ImGui::BeginChild("objects", ImVec2(260, 0), true);
  for (GameObject* r : w.roots())
    if (!r->destroyed()) tree(*r);
  ImGui::EndChild();
  ImGui::SameLine();
  ImGui::BeginChild("details", ImVec2(0, 0), true);
  // The selection is read after the tree has been drawn, so an object clicked there shows its
  // details in the same frame.
  if (GameObject* g = selected_.get()) details(*g);
  else ImGui::TextDisabled("pick an object");
  ImGui::EndChild();
  ImGui::End();
}

}  // namespace zv
