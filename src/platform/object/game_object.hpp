// A scene object: name, tag, layer, active flag, parent and children, a
// transform and the components that give it behaviour. Objects are created and
// owned by their World; keep a Ref<GameObject> to hold on to one.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/object/component.hpp"
#include "platform/object/ref.hpp"
#include "platform/object/transform.hpp"

namespace zv {

class World;
class GameObject;

// An object's lists, held in the object pool (see PoolAllocator).
using ChildList = std::vector<GameObject*, PoolAllocator<GameObject*>>;
using ComponentList = std::vector<std::unique_ptr<Component>, PoolAllocator<std::unique_ptr<Component>>>;

// Components are owned through their list, while children and parent are plain pointers, so
// deleting an object frees its components but not its children. Changes to the active flag, tag
// and parent go through methods because the World has to be told of them.
class GameObject : public Object {
 public:
  GameObject(World& world, std::string name);
  ~GameObject() override;

  World& world() const { return *world_; }
  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t);
  bool compareTag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  // Values outside the range are clamped rather than refused: 40 becomes 31 and -3 becomes 0.
  void setLayer(int layer);  // 0-31

  bool activeSelf() const { return activeSelf_; }
  // The object's own flag combined with those of its ancestors. An object switched on under a
  // switched-off parent has activeSelf() true and this false.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool on);
  bool destroyed() const { return destroyed_; }
  // Kept (with its children) when another scene loads.
  bool survivesLoads() const { return survives_; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  GameObject* parent() const { return parent_; }
  const ChildList& children() const { return children_; }
  // Null past the end: with three children, child(3) gives null.
  GameObject* child(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
  size_t childCount() const { return children_.size(); }
  // Reparents; keeps the world position and rotation unless told otherwise.
  void setParent(GameObject* parent, bool keepWorld = true);
  GameObject* findChild(std::string_view name) const;  // direct children, active or not
  // Depth first: the whole subtree of one child is searched before the next child's name is looked
  // at. Destroyed children are skipped together with everything below them.
  GameObject* findDescendant(std::string_view name) const;
  std::string path() const;  // "/Root/Child"

  template <class T, class... Args> T& addComponent(Args&&... args);
  Component* addComponent(const ClassInfo& cls);
  template <class T> T* getComponent() const;
  template <class T> std::vector<T*> getComponents() const;
  template <class T> T* getComponentInChildren(bool includeInactive = false) const;
  template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
  template <class T> T* getComponentInParent() const;
  Component* getComponent(std::string_view className) const;
  // The raw list, in the order of adding; entries already destroyed may be among them, so callers
  // check for that.
  const ComponentList& components() const { return components_; }

 private:
  friend class World;
  friend class Component;
  void attach(std::unique_ptr<Component> c);
  void refreshActive(bool parentActive);

  World* world_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  // A stored result, renewed by refreshActive whenever the own flag or the parent changes, so
  // reading it needs no walk up the tree.
  bool activeInHierarchy_ = true;
  bool destroyed_ = false;
  bool survives_ = false;
  Transform transform_;
  GameObject* parent_ = nullptr;
  ChildList children_;
  // Declared last and so destroyed first: the transform and the name still exist while component
  // destructors run.
  ComponentList components_;
};

// ---- templates --------------------------------------------------------------

template <class T, class... Args>
T& GameObject::addComponent(Args&&... args) {
  auto c = std::make_unique<T>(std::forward<Args>(args)...);
  T& ref = *c;
  // Only the pointer moves, not the component, so the reference taken above stays valid after the
  // list takes ownership.
  attach(std::move(c));
  return ref;
}

template <class T>
T* GameObject::getComponent() const {
  for (auto& c : components_)
    if (!c->destroyed_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::getComponents() const {
  std::vector<T*> out;
  for (auto& c : components_)
    if (!c->destroyed_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  return out;
}

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
  // Nothing below an inactive object is active, so its whole subtree can be skipped here.
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* t = getComponent<T>()) return t;
  for (GameObject* ch : children_)
    if (T* t = ch->getComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy_) return out;
  // Own matches come first, then each child's subtree in child order, so the result lists parents
  // ahead of their descendants.
  for (T* t : getComponents<T>()) out.push_back(t);
  for (GameObject* ch : children_)
    for (T* t : ch->getComponentsInChildren<T>(includeInactive)) out.push_back(t);
  return out;
}

template <class T>
T* GameObject::getComponentInParent() const {
  // The search starts at this object itself and ignores the active flags on the way up.
  for (const GameObject* g = this; g; g = g->parent_)
    if (T* t = g->getComponent<T>()) return t;
  return nullptr;
}

template <class T> T* Component::getComponent() const { return owner_->getComponent<T>(); }
template <class T> T* Component::getComponent(Ref<T>& cache) const {
  // A filled cache saves the search. It empties by itself when the component is destroyed, and the
  // next call then looks again; a failed search stores null, so it is repeated on each call.
  if (T* c = cache.get()) return c;
  T* c = owner_->getComponent<T>();
  cache = c;
  return c;
}
template <class T> T* Component::getComponentInChildren(bool inc) const { return owner_->getComponentInChildren<T>(inc); }
template <class T> T* Component::getComponentInParent() const { return owner_->getComponentInParent<T>(); }
template <class T> std::vector<T*> Component::getComponents() const { return owner_->getComponents<T>(); }
template <class T> std::vector<T*> Component::getComponentsInChildren(bool inc) const {
  return owner_->getComponentsInChildren<T>(inc);
}

}  // namespace zv
