#include "platform/services/action_camera.hpp"

#include "platform/engine/engine.hpp"
#include "platform/object/register.hpp"
#include "platform/render/camera.hpp"

ZV_REGISTER_AS(zv::ActionCamera, "ActionCamera") {
  b.op("SetFieldOfView", &zv::ActionCamera::SetFieldOfView);
  b.field("fieldOfView", &zv::ActionCamera::fieldOfView);
  b.field("followBullet", &zv::ActionCamera::followBullet);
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
}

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
}

void ActionCamera::finished(GameObject& bullet) {
  ActionEvent e;
  e.kind = ActionEventKind::Finished;
  e.bullet = &bullet;
  record(std::move(e));
  if (bullet_.get() == &bullet) bullet_.reset();
}

size_t ActionCamera::count(ActionEventKind kind) const {
  size_t n = 0;
  for (const auto& e : events_)
    if (e.kind == kind) ++n;
  return n;
}

const ActionEvent* ActionCamera::last(ActionEventKind kind) const {
  for (auto it = events_.rbegin(); it != events_.rend(); ++it)
    if (it->kind == kind) return &*it;
  return nullptr;
}

Camera* ActionCamera::camera() const { return getComponent<Camera>(); }

void ActionCamera::setFieldOfView(float degrees) {
  fieldOfView = degrees;
  if (Camera* c = camera()) c->fieldOfView = degrees;
}

void ActionCamera::awake() {
  // Placed switched off, its camera must not draw over the player's view.
  if (!enabled())
    if (Camera* c = camera()) c->setEnabled(false);
}

void ActionCamera::onEnable() {
  if (Camera* c = camera()) {
    c->fieldOfView = fieldOfView;
    c->setEnabled(true);
  }
}

void ActionCamera::onDisable() {
  if (Camera* c = camera()) c->setEnabled(false);
}

void ActionCamera::update() {
  // The scene may set the camera's field of view directly; keep ours in step.
  if (Camera* c = camera()) fieldOfView = c->fieldOfView;
  if (!followBullet) return;
  GameObject* b = bullet_.get();
  if (!b) return;
  const Transform& bt = b->transform();
  Vec3 at = bt.position() + bt.right() * followOffset.x + bt.up() * followOffset.y + bt.forward() * followOffset.z;
  transform().setPosition(at);
  Vec3 look = target_ ? targetPoint_ : bt.position() + bt.forward() * 10.0f;
  if (sqrLength(look - at) > 1e-6f) transform().lookAt(look);
}

GameObject& buildActionCamera(World& world, GameObject* parent) {
  World::BuildScope scope(world);
  GameObject& g = world.create("AS_ActionCamera", parent);
  Camera& cam = g.addComponent<Camera>();
  cam.depth = 5.0f;
  cam.nearClip = 0.05f;
  ActionCamera& a = g.addComponent<ActionCamera>();
  a.setEnabled(false);
  return g;
}

}  // namespace zv
