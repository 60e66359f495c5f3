// Developer windows drawn with Dear ImGui over the game: the F3 overlay (frame
// time, draw and object counts) and the F1 inspector (the scene's objects,
// their components and every registered field and static, live and editable).
// Window builds only; they draw nothing without an ImGui frame.
#pragma once

#include <array>
#include <string>

#include "platform/object/ref.hpp"

namespace zv {

class Engine;
class GameObject;

class DevOverlay {
 public:
  // Feeds the frame time (real seconds) into the running average.
  void frame(float seconds);
  void draw(Engine& engine);

 private:
  std::array<float, 120> times_{};
  size_t next_ = 0;
  size_t filled_ = 0;
};

class Inspector {
 public:
  void draw(Engine& engine, bool* open);
  // The object whose components are shown (as if picked in the tree).
  void select(GameObject* g);
  GameObject* selected() const { return selected_.get(); }

 private:
  void tree(GameObject& g);
  void details(GameObject& g);
  Ref<GameObject> selected_;
  std::string filter_;
};

}  // namespace zv
