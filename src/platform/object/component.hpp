// The base of every behaviour. A component lives on one scene object and gets
// the engine's calls in the frame order of Engine::step (platform/engine/engine.cpp):
//   awake      once, when its object is first active (at once if it already is)
//   onEnable   each time it becomes enabled on an active object
//   start      once, before its first frame step
//   fixedUpdate each physics step (0.02 s of game time)
//   update     each frame
//   onGui      each GUI pass
//   onTriggerEnter when another collider begins to overlap one of its object's
//   onDisable / onDestroy, onApplicationPause / onApplicationFocus
// Every hook is empty by default; a class overrides only what it uses. The
// world keeps one list per step hook (fixedUpdate, update, onGui) of the
// components whose class overrides it, worked out when the class registers
// (register.hpp), so a class that does not step costs nothing per frame.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/object/class_info.hpp"
#include "platform/object/ref.hpp"
#include "platform/object/transform.hpp"

namespace zv {

class Collider;
class GameObject;
class World;
class Engine;
struct Task;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  virtual const ClassInfo& classInfo() const = 0;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  World& world() const;
  Engine& engine() const;
  const std::string& name() const;
  const std::string& tag() const;
  bool compareTag(std::string_view t) const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  bool isActiveAndEnabled() const;
  bool started() const { return started_; }

  template <class T> T* getComponent() const;
  // The same, kept in `cache` and looked up again only once what it holds
  // went (for a lookup made every frame).
  template <class T> T* getComponent(Ref<T>& cache) const;
  template <class T> T* getComponentInChildren(bool includeInactive = false) const;
  template <class T> T* getComponentInParent() const;
  template <class T> std::vector<T*> getComponents() const;
  template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;

  // Delayed calls of this component's registered operations, in game time.
  // A name this class does not register logs an error and schedules nothing.
  bool invoke(std::string_view op, float delay);
  // A call of its own even while one of the same operation is waiting (see
  // Scheduler::invokeAnother).
  bool invokeAnother(std::string_view op, float delay);
  bool invokeRepeating(std::string_view op, float firstDelay, float rate);
  void cancelInvoke();
  void cancelInvoke(std::string_view op);
  bool isInvoking(std::string_view op) const;
  // Runs a timed sequence until its first wait; it ends with this object.
  void startCoroutine(Task task);
  void stopAllCoroutines();

  virtual void awake() {}
  virtual void onEnable() {}
  virtual void start() {}
  virtual void fixedUpdate() {}
  virtual void update() {}
  virtual void onGui() {}
  virtual void onTriggerEnter(Collider& /*other*/) {}
  virtual void onDisable() {}
  virtual void onDestroy() {}
  virtual void onApplicationPause(bool /*paused*/) {}
  virtual void onApplicationFocus(bool /*focused*/) {}

 private:
  friend class GameObject;
  friend class World;
  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // onEnable ran and onDisable has not yet
  bool destroyed_ = false;
};

}  // namespace zv

// Declares the class's registration; pair it with ZV_REGISTER in the .cpp.
#define ZV_COMPONENT(T)                                                  \
 public:                                                                 \
  static const ::zv::ClassInfo& staticClass();                           \
  const ::zv::ClassInfo& classInfo() const override { return staticClass(); } \
                                                                         \
 private:
