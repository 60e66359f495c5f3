// The cinematic camera that follows a shot. Bullets tell it what they see
// ahead, what they hit and when they are done; it keeps a short list of what
// it was told (newest last) and, while enabled, rides behind the bullet it was
// last told about, looking at the target ahead. Switching it on and off
// switches the Camera on its object with it; its field of view is that
// camera's. Scenes name its object "AS_ActionCamera".
#pragma once

#include <string>
#include <vector>

#include "platform/math/math.hpp"
#include "platform/object/component.hpp"
#include "platform/object/ref.hpp"

namespace zv {

class Camera;

enum class ActionEventKind { TargetAhead = 0, Hit = 1, Finished = 2 };

struct ActionEvent {
  ActionEventKind kind = ActionEventKind::TargetAhead;
  Ref<GameObject> bullet;
  Ref<GameObject> target;   // TargetAhead, Hit (may be empty for a bare hit)
  std::string targetName;   // kept for the record after the target is gone
  Vec3 point{0.0f};         // the target's point ahead, or the hit point
  float distance = 0.0f;    // from the bullet to `point` when told
  double time = 0.0;        // game time when told
};

class ActionCamera : public Component {
  ZV_COMPONENT(ActionCamera)
 public:
  static constexpr size_t kMaxEvents = 64;  // the oldest go first

  float fieldOfView = 60.0f;        // degrees; given to the Camera on this object
  bool followBullet = true;         // ride behind the bullet while enabled
  Vec3 followOffset{0.4f, 0.25f, -2.5f};  // from the bullet, in its own axes

  // The scene's action camera (on "AS_ActionCamera", active or not; else any).
  static ActionCamera* find(World& world);

  // Notifications from a bullet.
  void targetAhead(GameObject& bullet, GameObject& target, const Vec3& point);
  void targetAhead(GameObject* bullet, Transform& target, float distance);
  void hit(GameObject& bullet, GameObject* target, const Vec3& point);
  void finished(GameObject& bullet);

  const std::vector<ActionEvent>& events() const { return events_; }
  size_t count(ActionEventKind kind) const;
  const ActionEvent* last(ActionEventKind kind) const;
  void clearEvents() { events_.clear(); }
  // The bullet it follows; empty once that bullet has finished or gone.
  GameObject* currentBullet() const { return bullet_.get(); }

  void setFieldOfView(float degrees);
  Camera* camera() const;

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void update() override;

  // By name (scripts, buttons).
  void SetFieldOfView(float degrees) { setFieldOfView(degrees); }

 private:
  void record(ActionEvent e);
  std::vector<ActionEvent> events_;
  Ref<GameObject> bullet_;
  Ref<GameObject> target_;
  Vec3 targetPoint_{0.0f};
};

// The object scenes place for it: "AS_ActionCamera" with a Camera drawn over
// the player's view while on, and the ActionCamera, both switched off.
GameObject& buildActionCamera(World& world, GameObject* parent = nullptr);

}  // namespace zv
