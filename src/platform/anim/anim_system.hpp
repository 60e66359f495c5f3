// The scene's animation pass: after every component's frame step it brings
// each enabled clip player and state machine up to the current game time and
// writes their poses into the bones.
#pragma once

#include <vector>

#include "platform/object/ref.hpp"
#include "platform/object/scene_system.hpp"

namespace zv {

class World;
class GameObject;
class Animation;
class Animator;

class AnimationSystem : public SceneSystem {
 public:
  explicit AnimationSystem(World& world) : world_(world) {}
  void lateUpdate(float dt) override;
  // After the agents have moved their objects.
  int order() const override { return 50; }

  void add(Animation& a);
  void remove(Animation& a);
  void add(Animator& a);
  void remove(Animator& a);
  size_t playerCount() const { return animations_.size() + animators_.size(); }
  // Lets go of both lists at once: the players leave after this without each
  // one being looked for.
  void worldClosing() override;

 private:
  World& world_;
  std::vector<Ref<Animation>> animations_;
  std::vector<Ref<Animator>> animators_;
  bool closing_ = false;
};

// True when some renderer under `obj` lies in the main camera's view, or when
// there is no main camera to ask (headless runs without one animate).
bool anyRendererVisible(const GameObject& obj);

}  // namespace zv
