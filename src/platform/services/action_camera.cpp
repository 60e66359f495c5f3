/*
 * Films a shot: it rides with a bullet in slow motion, cuts to the place of impact, then gives the
 * view back. Game code reports a bullet through targetAhead, hit and finished, and these reports
 * are logged whether or not the camera is enabled. phase_ moves from Armed to Following to Impact,
 * and skip returns it to Armed, restoring the time scale, the canvases and the bullet's parts.
 * replay goes through the same phases with a recorded path instead of a live bullet. Phases are
 * timed in unscaled time, since game time is slowed or stopped.
 */
#include "platform/services/action_camera.hpp"

#include <algorithm>

#include "platform/engine/engine.hpp"
#include "platform/object/register.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/camera.hpp"
#include "platform/ui/canvas.hpp"

ZV_REGISTER_AS(zv::ActionCamera, "ActionCamera") {
  b.op("SetFieldOfView", &zv::ActionCamera::SetFieldOfView);
  b.op("Skip", &zv::ActionCamera::Skip);
  b.field("followSeconds", &zv::ActionCamera::followSeconds);
  b.field("impactScale", &zv::ActionCamera::impactScale);
  b.field("impactHold", &zv::ActionCamera::impactHold);
  b.field("fieldOfView", &zv::ActionCamera::fieldOfView);
  b.field("followBullet", &zv::ActionCamera::followBullet);
  b.field("liveShots", &zv::ActionCamera::liveShots);
  b.field("followOffset", &zv::ActionCamera::followOffset);
}

namespace zv {

ActionCamera* ActionCamera::find(World& world) {
  if (GameObject* g = world.findAny("AS_ActionCamera"))
    if (auto* a = g->getComponent<ActionCamera>()) return a;
  return world.findObjectOfType<ActionCamera>(true);
}

void ActionCamera::record(ActionEvent e) {
  e.time = engine().time().time();
  if (GameObject* t = e.target.get()) e.targetName = t->name();
  if (events_.size() >= kMaxEvents) events_.erase(events_.begin());
  events_.push_back(std::move(e));
}

void ActionCamera::targetAhead(GameObject& bullet, GameObject& target, const Vec3& point) {
  ActionEvent e;
  e.kind = ActionEventKind::TargetAhead;
  e.bullet = &bullet;
  e.target = &target;
  e.point = point;
  e.distance = distance(bullet.transform().position(), point);
  bullet_ = &bullet;
  target_ = &target;
  targetPoint_ = point;
  record(std::move(e));
  if (enabled() && liveShots && phase_ == ShotPhase::Armed) beginFollow(bullet);
}

// The caller gives the distance here, and the bullet may be null: the event and the aim are then
// still stored, but no shot starts.
void ActionCamera::targetAhead(GameObject* bullet, Transform& target, float dist) {
  ActionEvent e;
  e.kind = ActionEventKind::TargetAhead;
  e.bullet = bullet;
  e.target = &target.gameObject();
  e.point = target.position();
  e.distance = dist;
  if (bullet) bullet_ = bullet;
  target_ = &target.gameObject();
  targetPoint_ = e.point;
  record(std::move(e));
  if (bullet && enabled() && liveShots && phase_ == ShotPhase::Armed) beginFollow(*bullet);
}

void ActionCamera::hit(GameObject& bullet, GameObject* target, const Vec3& point) {
  ActionEvent e;
  e.kind = ActionEventKind::Hit;
  e.bullet = &bullet;
  e.target = target;
  e.point = point;
  e.distance = distance(bullet.transform().position(), point);
  targetPoint_ = point;
  record(std::move(e));
  if (!enabled()) return;
  // With no targetAhead before it, a hit starts the shot and cuts to the impact in the same call.
  if (phase_ == ShotPhase::Armed && liveShots) beginFollow(bullet);
  if (phase_ == ShotPhase::Following && followed_.get() == &bullet) {
    // Cut to the hit: the fall of the body is what the shot was for.
    Vec3 along = lastDir_;
    if (auto* rb = bullet.getComponent<Rigidbody>(); rb && length(rb->velocity()) > 1e-3f)
      along = normalized(rb->velocity());
    beginImpact(point, along, impactHold);
  }
}

void ActionCamera::finished(GameObject& bullet) {
  ActionEvent e;
  e.kind = ActionEventKind::Finished;
  e.bullet = &bullet;
  record(std::move(e));
  if (bullet_.get() == &bullet) bullet_.reset();
  // Once a hit has moved the phase to Impact, the bullet's end does not cut again.
  if (phase_ == ShotPhase::Following && followed_.get() == &bullet)
    beginImpact(bullet.transform().position(), lastDir_, missHold);
}

size_t ActionCamera::count(ActionEventKind kind) const {
  size_t n = 0;
  for (const auto& e : events_)
    if (e.kind == kind) ++n;
  return n;
}

// The pointer leads into events_, and the next record may move or drop what it points to.
const ActionEvent* ActionCamera::last(ActionEventKind kind) const {
  for (auto it = events_.rbegin(); it != events_.rend(); ++it)
    if (it->kind == kind) return &*it;
  return nullptr;
}

Camera* ActionCamera::camera() const { return getComponent<Camera>(); }

// Both are set, because update copies the camera's value back over the field while no shot is
// showing.
void ActionCamera::setFieldOfView(float degrees) {
  fieldOfView = degrees;
  if (Camera* c = camera()) c->fieldOfView = degrees;
}

void ActionCamera::awake() {
  // Switched off or armed, its camera must not draw over the player's view.
  if (Camera* c = camera()) c->setEnabled(false);
}

void ActionCamera::onEnable() {
  // Armed: the camera comes on with the next shot, not now.
  presses_.clear();
}

void ActionCamera::onDisable() {
  // skip gives back the time scale and canvases that a shot cut short would leave changed.
  if (showingShot()) skip();
  if (Camera* c = camera()) c->setEnabled(false);
}

void ActionCamera::setScale(float s) {
  Time& t = engine().time();
  // The earlier pace is saved on the first change only; a negative scaleSet_ means none is in
  // force. With the game at 1, following and then impact both leave scaleBefore_ at 1.
  if (scaleSet_ < 0.0f) scaleBefore_ = t.timeScale();
  t.setTimeScale(s);
  scaleSet_ = t.timeScale();
}

void ActionCamera::hideUi() {
  for (const Ref<Canvas>& c : hideWhileShowing) {
    Canvas* canvas = c.get();
    // Canvases already off are left out of hidden_, so skip does not switch them on.
    if (!canvas || !canvas->enabled()) continue;
    canvas->setEnabled(false);
    if (std::find_if(hidden_.begin(), hidden_.end(), [&](const Ref<Canvas>& h) { return h.get() == canvas; }) ==
        hidden_.end())
      hidden_.emplace_back(canvas);
  }
}

void ActionCamera::beginFollow(GameObject& bullet) {
  followed_ = &bullet;
  phase_ = ShotPhase::Following;
  phaseStart_ = engine().time().unscaledTime();
  scaled_ = false;
  lastSeen_ = bullet.transform().position();
  lastDir_ = bullet.transform().forward();
  ++shown_;
  // Until the bullet's speed is known the flight runs at the slowest pace.
  setScale(minSlowScale);
  if (Camera* c = camera()) {
    c->fieldOfView = fieldOfView;
    c->setEnabled(true);
  }
  hideUi();
  follow(bullet);
}

bool ActionCamera::replay(std::vector<Vec3> path, const Vec3& hitPoint) {
  // The refusals come before any change of state. A path needs two points and more than 0.001
  // units of length to give a direction.
  if (showingShot() || path.size() < 2) return false;
  float total = 0.0f;
  for (size_t i = 1; i < path.size(); ++i) total += distance(path[i - 1], path[i]);
  if (total <= 1e-3f) return false;
  path_ = std::move(path);
  pathLength_ = total;
  if (!enabled()) {
    // Remembered so that skip switches the component off again afterwards.
    onForReplay_ = true;
    setEnabled(true);
  }
  targetPoint_ = hitPoint;
  target_.reset();
  followed_.reset();
  phase_ = ShotPhase::Following;
  phaseStart_ = engine().time().unscaledTime();
  ++shown_;
  // The shot has happened: the world waits while it is shown again.
  setScale(0.0f);
  if (Camera* c = camera()) {
    c->fieldOfView = fieldOfView;
    c->setEnabled(true);
  }
  hideUi();
  followPath(0.0f);
  return true;
}

// Walks the path by length. With segments of 30 and 70, an input of 0.5 leaves 50 to go: the first
// segment uses up 30 and the position is 20 into the second. Starting from path_.back() covers a
// remainder left by rounding.
void ActionCamera::followPath(float along) {
  float left = clamp01(along) * pathLength_;
  Vec3 pos = path_.back(), dir = lastDir_;
  for (size_t i = 1; i < path_.size(); ++i) {
    const Vec3 seg = path_[i] - path_[i - 1];
    const float len = length(seg);
    // A repeated point has no direction, and dividing by its length would give no usable one.
    if (len <= 1e-6f) continue;
    dir = seg / len;
    if (left <= len) {
      pos = path_[i - 1] + dir * left;
      break;
    }
    left -= len;
  }
  lastDir_ = dir;
  lastSeen_ = pos;
  Vec3 side = glm::cross(vec3::up, dir);
  side = length(side) > 1e-4f ? normalized(side) : Vec3(1.0f, 0.0f, 0.0f);
  const Vec3 up = glm::cross(dir, side);
  const Vec3 at = pos + side * followOffset.x + up * followOffset.y + dir * followOffset.z;
  transform().setPosition(at);
  if (sqrLength(targetPoint_ - at) > 1e-6f) transform().lookAt(targetPoint_);
}

void ActionCamera::beginImpact(const Vec3& point, const Vec3& along, float hold) {
  releaseDrawnParts();
  path_.clear();
  followed_.reset();
  phase_ = ShotPhase::Impact;
  phaseStart_ = engine().time().unscaledTime();
  hold_ = hold;
  setScale(impactScale);
  // Beside and a little behind the point, looking at it.
  Vec3 dir = length(along) > 1e-4f ? normalized(along) : Vec3(0.0f, 0.0f, 1.0f);
  Vec3 side = glm::cross(dir, vec3::up);
  side = length(side) > 1e-4f ? normalized(side) : Vec3(1.0f, 0.0f, 0.0f);
  // For a level flight this is 4.1 units from the point (3.2, 2.4 and 0.9 at right angles).
  const Vec3 at = point - dir * 3.2f + side * 2.4f + vec3::up * 0.9f;
  transform().setPosition(at);
  transform().lookAt(point);
}

void ActionCamera::skip() {
  if (!showingShot()) return;
  releaseDrawnParts();
  path_.clear();
  followed_.reset();
  phase_ = ShotPhase::Armed;
  if (Camera* c = camera()) c->setEnabled(false);
  // Game time goes back to its pace, unless something else (a pause, a
  // result screen) has set it since.
  Time& t = engine().time();
  if (scaleSet_ >= 0.0f && t.timeScale() == scaleSet_) t.setTimeScale(scaleBefore_);
  scaleSet_ = -1.0f;
  for (const Ref<Canvas>& c : hidden_)
    if (Canvas* canvas = c.get()) canvas->setEnabled(true);
  hidden_.clear();
  if (onForReplay_) {
    onForReplay_ = false;
    setEnabled(false);
  }
}

// Shifts only children without a collider, so the picture runs ahead while the colliders stay
// where physics has them. Homes are noted once and each shift starts from them, so shifts do not
// add up.
void ActionCamera::carryDrawnParts(GameObject& bullet, float ahead) {
  if (carried_.empty())
    for (GameObject* child : bullet.children())
      if (!child->getComponent<Collider>()) carried_.push_back({Ref<GameObject>(child), child->transform().localPosition()});
  for (const Carried& c : carried_)
    if (GameObject* part = c.part.get()) part->transform().setLocalPosition(c.home + Vec3(0.0f, 0.0f, ahead));
}

void ActionCamera::releaseDrawnParts() {
  for (const Carried& c : carried_)
    if (GameObject* part = c.part.get()) part->transform().setLocalPosition(c.home);
  // Must be emptied, or the next bullet's parts would not be collected.
  carried_.clear();
}

void ActionCamera::follow(GameObject& bullet) {
  const Transform& bt = bullet.transform();
  Vec3 velocity{0.0f};
  if (auto* rb = bullet.getComponent<Rigidbody>()) velocity = rb->velocity();
  const float speed = length(velocity);
  if (speed > 1e-3f) lastDir_ = velocity / speed;
  if (!scaled_ && speed > 1e-3f) {
    // Fit the pace so the flight to the target takes `followSeconds`.
    const float flight = distance(bt.position(), targetPoint_) / speed;
    // 200 units at 400 a second is 0.5 s of game time; with followSeconds at 2.5 the scale is 0.2,
    // if the limits allow it. It is set once per shot, so the pace holds steady.
    setScale(clamp(flight / std::max(followSeconds, 0.1f), minSlowScale, maxSlowScale));
    scaled_ = true;
  }
  // The body stands where the last physics step left it; the picture shows
  // where it is by now.
  Time& t = engine().time();
  // At speed 400, 0.005 s after the last physics step, this is 2 units.
  const float ahead = speed * static_cast<float>(std::max(0.0, t.time() - t.fixedTime()));
  carryDrawnParts(bullet, ahead);
  const Vec3 pos = bt.position() + lastDir_ * ahead;
  lastSeen_ = pos;
  const Vec3 at = pos + bt.right() * followOffset.x + bt.up() * followOffset.y + lastDir_ * followOffset.z;
  transform().setPosition(at);
  const Vec3 look = target_ ? targetPoint_ : pos + lastDir_ * 10.0f;
  if (sqrLength(look - at) > 1e-6f) transform().lookAt(look);
}

bool ActionCamera::tapped() {
  const double now = engine().time().unscaledTime();
  bool tap = false;
  for (const Touch& touch : engine().input().touches()) {
    if (touch.phase == TouchPhase::Began) {
      presses_.push_back({touch.fingerId, now, touch.position});
    } else if (touch.phase == TouchPhase::Ended) {
      // The release is matched to its own finger's press; one without a press is ignored, and the
      // press is dropped whether or not it made a tap.
      for (auto it = presses_.begin(); it != presses_.end(); ++it) {
        if (it->finger != touch.fingerId) continue;
        if (now - it->at <= tapSeconds && length(touch.position - it->from) <= tapTravel) tap = true;
        presses_.erase(it);
        break;
      }
    } else if (touch.phase == TouchPhase::Canceled) {
      std::erase_if(presses_, [&](const Press& p) { return p.finger == touch.fingerId; });
    }
  }
  return tap;
}

void ActionCamera::update() {
  // The scene may set the camera's field of view directly; keep ours in step.
  if (Camera* c = camera(); c && !showingShot()) fieldOfView = c->fieldOfView;
  // Read even with no shot showing, so presses_ keeps up with the fingers.
  const bool tap = tapped();
  if (!showingShot()) return;
  if (tap) return skip();
  hideUi();
  const double inPhase = engine().time().unscaledTime() - phaseStart_;
  if (replaying()) {
    // Half-way through the time, u is 0.5 and the bullet stands at 1 - 0.25 = 0.75 of the path.
    const float u = static_cast<float>(inPhase) / std::max(followSeconds, 0.1f);
    if (u >= 1.0f) return beginImpact(targetPoint_, lastDir_, impactHold);
    // Eased in, so the bullet seems to slow as it nears the hit.
    return followPath(1.0f - (1.0f - u) * (1.0f - u));
  }
  if (phase_ == ShotPhase::Following) {
    GameObject* b = followed_.get();
    // The bullet can vanish without finished being called; the shot then closes on the place it
    // was last seen.
    if (!b) return beginImpact(lastSeen_, lastDir_, missHold);
    if (followBullet) follow(*b);
    return;
  }
  if (inPhase >= hold_) skip();
}

GameObject& buildActionCamera(World& world, GameObject* parent) {
  World::BuildScope scope(world);
  GameObject& g = world.create("AS_ActionCamera", parent);
  Camera& cam = g.addComponent<Camera>();
  cam.depth = 5.0f;
  cam.nearClip = 0.05f;
  ActionCamera& a = g.addComponent<ActionCamera>();
  // Both start off: the component has to be enabled for live shots, while replay enables it by
  // itself.
  a.setEnabled(false);
  cam.setEnabled(false);
  return g;
}

}  // namespace zv
