// The objects of one loaded scene and its per-scene systems. Creation,
// finding, instantiating templates, destroying (at once, at the end of the
// frame, after a delay) and the lifecycle calls of every component.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/object/game_object.hpp"
#include "platform/object/prefab.hpp"
#include "platform/object/scene_system.hpp"

namespace zv {

class Engine;

class World {
 public:
  World(Engine& engine, std::string sceneName, int buildIndex);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  Engine& engine() const { return engine_; }
  const std::string& sceneName() const { return sceneName_; }
  int buildIndex() const { return buildIndex_; }

  // New root object (or child of `parent`), active, at the origin.
  GameObject& create(std::string name, GameObject* parent = nullptr);
  // Copies a template; the copy's creation calls run after it is placed.
  GameObject* instantiate(const PrefabRef& prefab, const Vec3& position, const Quat& rotation,
                          GameObject* parent = nullptr);
  GameObject* instantiate(const PrefabRef& prefab);

  // While a build scope is open, creation calls wait; when the outermost scope
  // closes, every object made inside it wakes in creation order. Scene
  // builders and templates run inside one, so field values are in place first.
  class BuildScope {
   public:
    explicit BuildScope(World& w) : w_(w) { ++w_.buildDepth_; }
    ~BuildScope() { if (--w_.buildDepth_ == 0) w_.flushBuild(); }
   private:
    World& w_;
  };

  // Finding, as engines do: by name and by tag see active objects only.
  GameObject* find(std::string_view name) const;
  GameObject* findAny(std::string_view name) const;  // active or not
  GameObject* findPath(std::string_view path) const;  // "/Root/Child", active or not
  GameObject* findWithTag(std::string_view tag) const;
  std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
  template <class T> T* findObjectOfType(bool includeInactive = false) const;
  template <class T> std::vector<T*> findObjectsOfType(bool includeInactive = false) const;
  Component* findComponent(std::string_view className, bool includeInactive = true) const;
  std::vector<GameObject*> roots() const;
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
  size_t componentCount() const { return liveComponents_; }
  // Changes whenever a component joins or leaves this world: a list found
  // with findObjectsOfType(true) holds until it does.
  unsigned componentsVersion() const { return componentsVersion_; }
  // Changes whenever an object of this world changes parent: with
  // componentsVersion, a list gathered by walking a subtree holds until either moves.
  unsigned hierarchyVersion() const { return hierarchyVersion_; }
  void noteHierarchyChanged() { ++hierarchyVersion_; }

  // Destroys at the end of this frame, or `delay` seconds of game time later.
  void destroy(GameObject& obj, float delay = 0.0f);
  void destroy(Component& c, float delay = 0.0f);
  // Destroys now: creation-ordered onDisable/onDestroy calls, Refs empty at once.
  void destroyImmediate(GameObject& obj);
  void destroyImmediate(Component& c);
  void dontDestroyOnLoad(GameObject& obj);

  // Per-scene systems, made on first use.
  template <class S> S& system();
  template <class S> S* findSystem() const;
  // The systems in their order. The list is kept between calls: a system
  // made while it is being walked joins at the next call, not in that walk.
  const std::vector<SceneSystem*>& systems() const;

  // The loop's steps (Engine::step in platform/engine/engine.cpp).
  void runStarts();
  void runFixedUpdate();
  void runUpdate();
  void runGui();
  void runEndOfFrame(double gameTime);
  void broadcastPause(bool paused);
  void broadcastFocus(bool focused);

  // The watched transforms (see TransformWatch) that moved since the last
  // take, each once, in the order they first moved; then the watched bones
  // of each skeleton (skeleton.hpp) written since, all of them, moved or not
  // (a watch tells by the version). Entries may be null (objects that went
  // away). The list is handed over and starts again.
  void takeMovedWatched(std::vector<Transform*>& out);

  // Moves the objects that survive loads into `next` (scene loads).
  void handOverSurvivors(World& next);
  // Whether any object went over to another world that way.
  bool handedOverSurvivors() const { return handedOver_; }
  // Destroys everything now (scene unload, shutdown).
  void clear();

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;
  friend class Skeleton;
  void noteMoved(Transform& t);
  void forgetMoved(Transform& t);
  std::vector<Transform*> movedWatched_;
  // Skeletons with a watched bone that were written since the last take:
  // their bones are listed when the list is taken.
  void noteMovedSkeleton(Skeleton& s);
  void forgetMovedSkeleton(Skeleton& s);
  std::vector<Skeleton*> movedSkeletons_;
  void registerComponent(Component* c);
  void activate(Component& c);        // object became active: awake/onEnable
  void deactivate(Component& c);      // object became inactive: onDisable
  void componentEnabledChanged(Component& c, bool on);
  // Defined beside the Engine (platform/engine/object_engine.cpp): the only
  // places the object model reaches the scheduler, the clock and the log.
  void stopSequencesOn(GameObject& obj);
  void stopSequencesOn(Component& c);
  double gameTimeNow() const;
  void logError(const std::string& text) const;
  void flushBuild();
  void destroyNow(GameObject& obj);
  void destroyNow(Component& c);
  void collectGarbage();

  Engine& engine_;
  std::string sceneName_;
  int buildIndex_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> components_;  // creation order; null once gone
  // The components whose class overrides each per-step hook, in creation order.
  std::vector<Component*> fixedUpdaters_;
  std::vector<Component*> updaters_;
  std::vector<Component*> guiUsers_;
  void addToHookLists(Component* c);
  size_t liveComponents_ = 0;
  unsigned componentsVersion_ = 0;
  unsigned hierarchyVersion_ = 0;
  // Bumped whenever what findWithTag could answer may change: an object made,
  // destroyed, moved out, switched on or off, or given another tag. Until it
  // is, the answers found for each tag stand (a crowd's walkers all ask for
  // the same escape point when they start).
  unsigned findEpoch_ = 0;
  mutable unsigned tagCacheEpoch_ = ~0u;
  mutable std::vector<std::pair<std::string, GameObject*>> tagCache_;
  std::vector<Ref<Component>> pendingStart_;
  std::vector<Ref<Component>> pendingWake_;  // made inside a build scope
  int buildDepth_ = 0;
  // What went since the last end of frame: the lists are cleared of exactly
  // these, in one pass each, without reading every object that stays.
  bool garbage_ = false;
  std::vector<GameObject*> deadObjects_;
  std::vector<Component*> deadComponents_;
  std::vector<GameObject*> componentOwners_;  // objects that lost one of those
  bool sweeping_ = false;                     // clear(): everything goes
  bool handedOver_ = false;
  std::vector<GameObject*> kidStack_;         // destroyNow: children still to go, level by level

  struct DelayedDestroy {
    Ref<GameObject> obj;
    Ref<Component> comp;
    double due;
  };
  std::vector<DelayedDestroy> destroyQueue_;
  double now_ = 0.0;

  // Each system class is known by the address of its own key below: a
  // component that leaves asks for its system, and telling classes apart by
  // their type names compares strings for every other system in the list.
  template <class S>
  static inline char systemKey_ = 0;
  std::vector<std::pair<const void*, std::unique_ptr<SceneSystem>>> systems_;
  mutable std::vector<SceneSystem*> orderedSystems_;
  mutable bool systemsOrdered_ = false;
};

template <class T>
T* World::findObjectOfType(bool includeInactive) const {
  for (auto& o : objects_)
    if (!o->destroyed_ && (includeInactive || o->activeInHierarchy_))
      if (T* t = o->getComponent<T>()) return t;
  return nullptr;
}

template <class T>
std::vector<T*> World::findObjectsOfType(bool includeInactive) const {
  std::vector<T*> out;
  for (auto& o : objects_)
    if (!o->destroyed_ && (includeInactive || o->activeInHierarchy_))
      for (T* t : o->getComponents<T>()) out.push_back(t);
  return out;
}

template <class S>
S& World::system() {
  if (S* s = findSystem<S>()) return *s;
  auto owned = std::make_unique<S>(*this);
  S& ref = *owned;
  systems_.emplace_back(&systemKey_<S>, std::move(owned));
  systemsOrdered_ = false;
  return ref;
}

template <class S>
S* World::findSystem() const {
  for (auto& [t, s] : systems_)
    if (t == &systemKey_<S>) return static_cast<S*>(s.get());
  return nullptr;
}

}  // namespace zv
