// The cinematic camera that follows a shot. Bullets tell it what they see
// ahead, what they hit and when they are done; it keeps a short list of what
// it was told (newest last).
//
// Switched on, it is armed: the next bullet that tells it of a target ahead
// (or of a hit) is followed. Its Camera then draws over the player's view,
// riding behind the bullet in slow motion (game time scaled so the flight
// takes about `followSeconds` of real time; between physics steps the camera
// and the bullet's drawn parts are carried along its path, so the picture
// moves smoothly), cuts to the hit and holds there while the body falls, and
// hands back to the player's view. A shot that meets nothing it was told of
// ends where the bullet stopped. A tap skips the rest. Only the pace of game
// time changes: every physics step, hit and timer runs in game time as it
// would without it, and headless runs go through it the same way.
// It can also show a shot that is already over, from the path its bullet
// flew: game time stands still while the camera rides the path, then the hit
// is held as for a followed shot. Its field of view is the Camera's. Scenes
// name its object "AS_ActionCamera".
#pragma once

#include <string>
#include <vector>

#include "platform/math/math.hpp"
#include "platform/object/component.hpp"
#include "platform/object/ref.hpp"

namespace zv {

class Camera;
class Canvas;

enum class ActionEventKind { TargetAhead = 0, Hit = 1, Finished = 2 };

// Where a followed shot is: waiting for one, riding with the bullet, or
// holding on where it ended.
enum class ShotPhase { Armed = 0, Following = 1, Impact = 2 };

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
  bool liveShots = true;            // false: armed, it shows only replays, never a shot in flight
  Vec3 followOffset{0.4f, 0.25f, -2.5f};  // from the bullet, in its own axes
  float followSeconds = 2.0f;       // real seconds a followed flight takes on screen
  float minSlowScale = 0.02f;       // bounds of the time scale while following
  float maxSlowScale = 0.5f;
  float impactScale = 0.35f;        // time scale while the hit body falls
  float impactHold = 2.2f;          // real seconds on the hit
  float missHold = 0.7f;            // real seconds where a shot that hit nothing ended
  float tapSeconds = 0.3f;          // a touch shorter than this, moving less than
  float tapTravel = 30.0f;          // this many pixels, is a tap that skips
  // UI layers hidden while a shot is shown, back on when it ends.
  std::vector<Ref<Canvas>> hideWhileShowing;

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

  ShotPhase phase() const { return phase_; }
  bool showingShot() const { return phase_ != ShotPhase::Armed; }
  size_t shotsShown() const { return shown_; }
  // Ends a shot being shown and hands back to the player's view.
  void skip();

  // Replays a finished shot along `path` (world points from the muzzle to
  // the hit, at least two), over `followSeconds` of real time with game time
  // stopped, then holds on `hitPoint` for `impactHold`. Works switched off
  // too; refused (false) while a shot is shown or for a path under 2 points.
  bool replay(std::vector<Vec3> path, const Vec3& hitPoint);
  bool replaying() const { return phase_ == ShotPhase::Following && !path_.empty(); }
  // Where the replayed bullet is now and where it flies.
  Vec3 replayPoint() const { return lastSeen_; }
  Vec3 replayDirection() const { return lastDir_; }

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void update() override;

  // By name (scripts, buttons).
  void SetFieldOfView(float degrees) { setFieldOfView(degrees); }
  void Skip() { skip(); }

 private:
  void record(ActionEvent e);
  void beginFollow(GameObject& bullet);
  void beginImpact(const Vec3& point, const Vec3& along, float hold);
  void follow(GameObject& bullet);
  void carryDrawnParts(GameObject& bullet, float ahead);
  void releaseDrawnParts();
  void setScale(float s);
  bool tapped();
  void hideUi();
  void followPath(float along);

  std::vector<ActionEvent> events_;
  Ref<GameObject> bullet_;
  Ref<GameObject> target_;
  Vec3 targetPoint_{0.0f};

  ShotPhase phase_ = ShotPhase::Armed;
  Ref<GameObject> followed_;
  double phaseStart_ = 0.0;  // unscaled
  float hold_ = 0.0f;
  float scaleBefore_ = 1.0f;
  float scaleSet_ = -1.0f;   // the scale we set, while it is ours
  bool scaled_ = false;      // the follow's scale has been fitted to the bullet's speed
  size_t shown_ = 0;
  Vec3 lastSeen_{0.0f};
  Vec3 lastDir_{0.0f, 0.0f, 1.0f};
  struct Carried {
    Ref<GameObject> part;
    Vec3 home;
  };
  std::vector<Carried> carried_;
  std::vector<Vec3> path_;  // a replayed flight; empty when following live
  bool onForReplay_ = false;  // switched on by a replay, off again when it ends
  float pathLength_ = 0.0f;
  std::vector<Ref<Canvas>> hidden_;
  struct Press {
    int finger;
    double at;
    Vec2 from;
  };
  std::vector<Press> presses_;
};

// The object scenes place for it: "AS_ActionCamera" with a Camera drawn over
// the player's view while on, and the ActionCamera, both switched off.
GameObject& buildActionCamera(World& world, GameObject* parent = nullptr);

}  // namespace zv
