/*
 * Keeps an object's place in the scene tree and its effective active state in step. A switch or a
 * reparent ends in refreshActive, which combines the object's own flag with its parent's result,
 * has the World activate or deactivate components and then walks down the children. Components
 * enter through attach, which takes ownership before the World hears of them. Searches skip
 * destroyed entries, since these can still sit in the lists.
 */
#include "platform/object/game_object.hpp"

#include <algorithm>

#include "platform/object/skeleton.hpp"
#include "platform/object/world.hpp"

namespace zv {

GameObject::GameObject(World& world, std::string name) : world_(&world), name_(std::move(name)), transform_(*this) {}
GameObject::~GameObject() = default;

void GameObject::setLayer(int layer) { layer_ = std::clamp(layer, 0, 31); }

void GameObject::setActive(bool on) {
  if (activeSelf_ == on || destroyed_) return;
  activeSelf_ = on;
  // A root counts as having an active parent, so its own flag alone decides.
  refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void GameObject::refreshActive(bool parentActive) {
  bool now = activeSelf_ && parentActive && !destroyed_;
  if (now != activeInHierarchy_) {
    ++world_->findEpoch_;
    activeInHierarchy_ = now;
    // Index loops: a creation call may add components or children.
    for (size_t i = 0; i < components_.size(); ++i) {
      Component& c = *components_[i];
      if (c.destroyed_) continue;
      if (now) world_->activate(c);
      else world_->deactivate(c);
      // A component's call may destroy this object; the rest of its components and its children
      // are then left alone.
      if (!alive()) return;
    }
    if (!now) world_->stopSequencesOn(*this);
  }
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->refreshActive(activeInHierarchy_);
}

void GameObject::setTag(std::string t) {
  ++world_->findEpoch_;
  tag_ = std::move(t);
}

void GameObject::setParent(GameObject* parent, bool keepWorld) {
  if (parent == parent_ || parent == this) return;
  for (GameObject* p = parent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  // A skeleton's bones keep their parents: one that changes, or an object
  // hung under a bone, turns the skeleton back into lone transforms.
  Skeleton::unbind(transform_);
  if (parent) Skeleton::unbind(parent->transform_);
  // The world pose is read while the old parent is still linked, because the new link changes what
  // the same local values mean.
  Vec3 pos = transform_.position();
  Quat rot = transform_.rotation();
  Vec3 scale = transform_.lossyScale();
  if (parent_) std::erase(parent_->children_, this);
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  world_->noteHierarchyChanged();
  if (keepWorld) {
    transform_.markDirty();
    transform_.setPosition(pos);
    transform_.setRotation(rot);
    if (parent_) {
      Vec3 ps = parent_->transform_.lossyScale();
      // Dividing by the parent's scale undoes it: world scale 6 under a parent of 2 gives local 3.
      // An axis where the parent is 0 takes the world scale as it is, which avoids a division by
      // zero.
      transform_.setLocalScale({ps.x != 0 ? scale.x / ps.x : scale.x, ps.y != 0 ? scale.y / ps.y : scale.y,
                                ps.z != 0 ? scale.z / ps.z : scale.z});
    } else {
      transform_.setLocalScale(scale);
    }
  } else {
    transform_.markDirty();
  }
  refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

GameObject* GameObject::findChild(std::string_view n) const {
  for (GameObject* c : children_)
    if (c->name_ == n && !c->destroyed_) return c;
  return nullptr;
}

GameObject* GameObject::findDescendant(std::string_view n) const {
  for (GameObject* c : children_) {
    if (c->destroyed_) continue;
    if (c->name_ == n) return c;
    if (GameObject* d = c->findDescendant(n)) return d;
  }
  return nullptr;
}

std::string GameObject::path() const { return (parent_ ? parent_->path() : std::string()) + "/" + name_; }

Component* GameObject::addComponent(const ClassInfo& cls) { return cls.add ? cls.add(*this) : nullptr; }

Component* GameObject::getComponent(std::string_view className) const {
  for (auto& c : components_)
    if (!c->destroyed_ && c->classInfo().isA(className)) return c.get();
  return nullptr;
}

void GameObject::attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  // The owner is set before registration, so the World receives a component that already knows its
  // object.
  raw->owner_ = this;
  components_.push_back(std::move(c));
  world_->registerComponent(raw);
}

}  // namespace zv
