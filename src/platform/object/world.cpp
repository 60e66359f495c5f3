#include "platform/object/world.hpp"

#include <algorithm>

#include "platform/object/skeleton.hpp"

namespace zv {

World::World(Engine& engine, std::string sceneName, int buildIndex)
    : engine_(engine), sceneName_(std::move(sceneName)), buildIndex_(buildIndex) {}

World::~World() {
  for (auto& [type, s] : systems_) s->worldClosing();
  clear();
  // Systems go after the objects: colliders and agents tell theirs they left.
  while (!systems_.empty()) systems_.pop_back();
}

GameObject& World::create(std::string name, GameObject* parent) {
  ++findEpoch_;
  // Nothing hangs from a bone that the skeleton does not know of.
  if (parent) Skeleton::unbind(parent->transform_);
  objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
  GameObject& g = *objects_.back();
  if (parent) {
    g.parent_ = parent;
    parent->children_.push_back(&g);
    g.activeInHierarchy_ = parent->activeInHierarchy_;
  }
  return g;
}

GameObject* World::instantiate(const PrefabRef& prefab, const Vec3& position, const Quat& rotation,
                               GameObject* parent) {
  if (!prefab || !prefab->build) {
    logError("The object you want to instantiate is null.");
    return nullptr;
  }
  BuildScope scope(*this);
  GameObject& g = prefab->build(*this);
  if (parent) g.setParent(parent, false);
  g.transform().setPosition(position);
  g.transform().setRotation(rotation);
  return &g;
}

GameObject* World::instantiate(const PrefabRef& prefab) {
  if (!prefab || !prefab->build) {
    logError("The object you want to instantiate is null.");
    return nullptr;
  }
  BuildScope scope(*this);
  return &prefab->build(*this);
}

void World::addToHookLists(Component* c) {
  const unsigned hooks = c->classInfo().hooks;
  if (hooks & kHookFixedUpdate) fixedUpdaters_.push_back(c);
  if (hooks & kHookUpdate) updaters_.push_back(c);
  if (hooks & kHookGui) guiUsers_.push_back(c);
}

void World::registerComponent(Component* c) {
  components_.push_back(c);
  addToHookLists(c);
  ++liveComponents_;
  ++componentsVersion_;
  if (buildDepth_ > 0) {
    pendingWake_.emplace_back(c);
    return;
  }
  if (c->owner_->activeInHierarchy_) activate(*c);
}

void World::activate(Component& c) {
  if (buildDepth_ > 0) {
    pendingWake_.emplace_back(&c);
    return;
  }
  Ref<Component> guard(&c);
  if (!c.awoken_) {
    c.awoken_ = true;
    c.awake();
    if (!guard) return;
  }
  if (c.enabled_ && !c.enabledCalled_ && c.owner_->activeInHierarchy_) {
    c.enabledCalled_ = true;
    c.onEnable();
    if (!guard) return;
  }
  if (!c.started_ && c.enabled_) pendingStart_.push_back(guard);
}

void World::deactivate(Component& c) {
  if (c.enabledCalled_) {
    c.enabledCalled_ = false;
    c.onDisable();
  }
}

void World::componentEnabledChanged(Component& c, bool on) {
  if (!c.awoken_ || !c.owner_->activeInHierarchy_) return;
  if (on) {
    if (!c.enabledCalled_) {
      c.enabledCalled_ = true;
      c.onEnable();
    }
    if (!c.started_) pendingStart_.emplace_back(&c);
  } else {
    deactivate(c);
  }
}

void World::flushBuild() {
  // Wake in creation order; waking may create more (which wake in turn).
  while (!pendingWake_.empty()) {
    std::vector<Ref<Component>> batch;
    batch.swap(pendingWake_);
    for (auto& r : batch)
      if (Component* c = r.get())
        if (c->owner_->activeInHierarchy_) activate(*c);
  }
}

GameObject* World::find(std::string_view name) const {
  for (auto& o : objects_)
    if (!o->destroyed_ && o->activeInHierarchy_ && o->name_ == name) return o.get();
  return nullptr;
}

GameObject* World::findAny(std::string_view name) const {
  for (auto& o : objects_)
    if (!o->destroyed_ && o->name_ == name) return o.get();
  return nullptr;
}

GameObject* World::findPath(std::string_view path) const {
  if (path.empty() || path[0] != '/') return nullptr;
  path.remove_prefix(1);
  size_t cut = path.find('/');
  std::string_view first = path.substr(0, cut);
  GameObject* cur = nullptr;
  for (auto& o : objects_)
    if (!o->destroyed_ && !o->parent_ && o->name_ == first) { cur = o.get(); break; }
  while (cur && cut != std::string_view::npos) {
    path.remove_prefix(cut + 1);
    cut = path.find('/');
    cur = cur->findChild(path.substr(0, cut));
  }
  return cur;
}

GameObject* World::findWithTag(std::string_view tag) const {
  if (tagCacheEpoch_ != findEpoch_) {
    tagCache_.clear();
    tagCacheEpoch_ = findEpoch_;
  }
  for (auto& [t, g] : tagCache_)
    if (t == tag) return g;
  GameObject* found = nullptr;
  for (auto& o : objects_)
    if (!o->destroyed_ && o->activeInHierarchy_ && o->tag_ == tag) { found = o.get(); break; }
  tagCache_.emplace_back(std::string(tag), found);
  return found;
}

std::vector<GameObject*> World::findAllWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (!o->destroyed_ && o->activeInHierarchy_ && o->tag_ == tag) out.push_back(o.get());
  return out;
}

Component* World::findComponent(std::string_view className, bool includeInactive) const {
  for (auto& o : objects_)
    if (!o->destroyed_ && (includeInactive || o->activeInHierarchy_))
      if (Component* c = o->getComponent(className)) return c;
  return nullptr;
}

std::vector<GameObject*> World::roots() const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (!o->destroyed_ && !o->parent_) out.push_back(o.get());
  return out;
}

void World::destroy(GameObject& obj, float delay) {
  destroyQueue_.push_back({Ref<GameObject>(&obj), {}, gameTimeNow() + std::max(0.0f, delay)});
}
void World::destroy(Component& c, float delay) {
  destroyQueue_.push_back({{}, Ref<Component>(&c), gameTimeNow() + std::max(0.0f, delay)});
}
void World::destroyImmediate(GameObject& obj) { destroyNow(obj); }
void World::destroyImmediate(Component& c) { destroyNow(c); }

void World::dontDestroyOnLoad(GameObject& obj) {
  GameObject* root = &obj;
  while (root->parent_) root = root->parent_;
  root->survives_ = true;
}

void World::destroyNow(Component& c) {
  if (c.destroyed_) return;
  c.destroyed_ = true;
  if (c.enabledCalled_) {
    c.enabledCalled_ = false;
    c.onDisable();
  }
  if (c.awoken_) c.onDestroy();
  stopSequencesOn(c);
  c.markDestroyed();
  --liveComponents_;
  ++componentsVersion_;
  garbage_ = true;
  if (!sweeping_) {
    deadComponents_.push_back(&c);
    componentOwners_.push_back(c.owner_);
  }
}

void World::destroyNow(GameObject& obj) {
  if (obj.destroyed_) return;
  Skeleton::unbind(obj.transform_, sweeping_);
  ++findEpoch_;
  obj.destroyed_ = true;
  // The children as they were, kept on one stack for the whole walk down
  // (a destroy call may change the list) instead of a copy per object.
  const size_t base = kidStack_.size();
  kidStack_.insert(kidStack_.end(), obj.children_.begin(), obj.children_.end());
  // Each object and component is read here for the first time in a while:
  // asking for them all at once waits for memory once, not once for each.
  for (size_t i = base, n = kidStack_.size(); i < n; ++i) __builtin_prefetch(&kidStack_[i]->destroyed_);
  // And their components, while the first of them is gone through: the
  // loads of all the children's lists wait side by side.
  for (size_t i = base, n = kidStack_.size(); i < n; ++i)
    for (auto& c : kidStack_[i]->components_) __builtin_prefetch(c.get());
  for (size_t i = base, n = kidStack_.size(); i < n; ++i) destroyNow(*kidStack_[i]);
  kidStack_.resize(base);
  for (auto& c : obj.components_) __builtin_prefetch(c.get());
  for (size_t i = 0; i < obj.components_.size(); ++i) destroyNow(*obj.components_[i]);
  // A parent on its way out drops its whole list of children at once.
  if (obj.parent_ && !obj.parent_->destroyed_) std::erase(obj.parent_->children_, &obj);
  obj.parent_ = nullptr;
  obj.children_.clear();
  obj.activeInHierarchy_ = false;
  obj.markDestroyed();
  stopSequencesOn(obj);
  garbage_ = true;
  if (!sweeping_) deadObjects_.push_back(&obj);
}

void World::runStarts() {
  while (!pendingStart_.empty()) {
    std::vector<Ref<Component>> batch;
    batch.swap(pendingStart_);
    for (auto& r : batch) {
      Component* c = r.get();
      if (!c || c->started_ || !c->isActiveAndEnabled()) continue;
      c->started_ = true;
      c->start();
    }
  }
}

#define ZV_FOR_RUNNING_IN(list, call)                                                               \
  for (size_t i = 0, n = list.size(); i < n; ++i) {                                                \
    Component* c = list[i];                                                                        \
    if (c && c->started_ && !c->destroyed_ && c->enabled_ && c->owner_->activeInHierarchy_) c->call; \
  }

void World::runFixedUpdate() { ZV_FOR_RUNNING_IN(fixedUpdaters_, fixedUpdate()) }
void World::runUpdate() { ZV_FOR_RUNNING_IN(updaters_, update()) }
void World::runGui() { ZV_FOR_RUNNING_IN(guiUsers_, onGui()) }
void World::broadcastPause(bool paused) { ZV_FOR_RUNNING_IN(components_, onApplicationPause(paused)) }
void World::broadcastFocus(bool focused) { ZV_FOR_RUNNING_IN(components_, onApplicationFocus(focused)) }
#undef ZV_FOR_RUNNING_IN

const std::vector<SceneSystem*>& World::systems() const {
  if (!systemsOrdered_) {
    orderedSystems_.clear();
    for (auto& [t, s] : systems_) orderedSystems_.push_back(s.get());
    std::stable_sort(orderedSystems_.begin(), orderedSystems_.end(),
                     [](SceneSystem* a, SceneSystem* b) { return a->order() < b->order(); });
    systemsOrdered_ = true;
  }
  return orderedSystems_;
}

void World::runEndOfFrame(double gameTime) {
  now_ = gameTime;
  if (!destroyQueue_.empty()) {
    std::vector<DelayedDestroy> due;
    std::vector<DelayedDestroy> later;
    // Game time sums float frame steps: a little slack keeps a delayed destroy from running a frame late.
    for (auto& d : destroyQueue_) (d.due <= gameTime + 1e-5 ? due : later).push_back(d);
    destroyQueue_.swap(later);
    for (auto& d : due) {
      if (GameObject* g = d.obj.get()) destroyNow(*g);
      if (Component* c = d.comp.get()) destroyNow(*c);
    }
    std::erase_if(destroyQueue_, [](const DelayedDestroy& d) { return !d.obj.get() && !d.comp.get(); });
  }
  collectGarbage();
}

namespace {

// How many objects ahead the teardown asks for what it reads next.
constexpr size_t kAhead = 8;

template <class T>
void sortUnique(std::vector<T*>& v) {
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
}

}  // namespace

void World::collectGarbage() {
  if (!garbage_) return;
  garbage_ = false;
  // When most of the world went (it is closing), each entry's own flag is
  // read in one walk; otherwise the lists are cleared of exactly what went,
  // in one pass each and keeping creation order, and of the objects only
  // those that lost a component have their own lists looked at.
  const bool most = sweeping_ || deadComponents_.size() * 4 > components_.size();
  if (most) {
    if (liveComponents_ == 0) {
      // None is left: the lists go whole, without reading a component.
      components_.clear();
      fixedUpdaters_.clear();
      updaters_.clear();
      guiUsers_.clear();
      // Each object and component is read here for the last time, a while
      // after the sweep: those a few places on are asked for ahead, so the
      // waits for memory overlap instead of coming one after the other.
      const size_t n = objects_.size();
      for (size_t i = 0; i < n && i < kAhead; ++i) __builtin_prefetch(objects_[i].get());
      for (size_t i = 0; i < n; ++i) {
        if (i + 2 * kAhead < n) __builtin_prefetch(objects_[i + 2 * kAhead].get());
        if (i + kAhead < n)
          for (auto& c : objects_[i + kAhead]->components_) __builtin_prefetch(c.get());
        objects_[i]->components_.clear();
      }
    } else {
      auto gone = [](Component* c) { return c->destroyed_; };
      std::erase_if(components_, gone);
      std::erase_if(fixedUpdaters_, gone);
      std::erase_if(updaters_, gone);
      std::erase_if(guiUsers_, gone);
      for (auto& o : objects_)
        std::erase_if(o->components_, [](const std::unique_ptr<Component>& c) { return c->destroyed_; });
    }
    const size_t n = objects_.size();
    size_t kept = 0;
    for (size_t i = 0; i < n; ++i) {
      if (i + kAhead < n) __builtin_prefetch(objects_[i + kAhead].get());
      if (objects_[i]->destroyed_) objects_[i].reset();
      else objects_[kept++] = std::move(objects_[i]);
    }
    objects_.resize(kept);
  } else {
    sortUnique(deadComponents_);
    sortUnique(componentOwners_);
    sortUnique(deadObjects_);
    auto gone = [this](Component* c) {
      return std::binary_search(deadComponents_.begin(), deadComponents_.end(), c);
    };
    std::erase_if(components_, gone);
    std::erase_if(fixedUpdaters_, gone);
    std::erase_if(updaters_, gone);
    std::erase_if(guiUsers_, gone);
    for (GameObject* o : componentOwners_)
      if (o->world_ == this)
        std::erase_if(o->components_, [](const std::unique_ptr<Component>& c) { return c->destroyed_; });
    if (!deadObjects_.empty())
      std::erase_if(objects_, [this](const std::unique_ptr<GameObject>& o) {
        return std::binary_search(deadObjects_.begin(), deadObjects_.end(), o.get());
      });
  }
  deadComponents_.clear();
  componentOwners_.clear();
  deadObjects_.clear();
  ++findEpoch_;
}

void World::noteMoved(Transform& t) {
  t.movedSlot_ = static_cast<unsigned>(movedWatched_.size());
  movedWatched_.push_back(&t);
}

void World::forgetMoved(Transform& t) {
  movedWatched_[t.movedSlot_] = nullptr;
  t.movedSlot_ = Transform::kNotListed;
}

void World::noteMovedSkeleton(Skeleton& s) {
  s.movedSlot_ = static_cast<unsigned>(movedSkeletons_.size());
  movedSkeletons_.push_back(&s);
}

void World::forgetMovedSkeleton(Skeleton& s) {
  movedSkeletons_[s.movedSlot_] = nullptr;
  s.movedSlot_ = Skeleton::kNotListed;
}

void World::takeMovedWatched(std::vector<Transform*>& out) {
  out.clear();
  out.swap(movedWatched_);
  for (Transform* t : out)
    if (t) t->movedSlot_ = Transform::kNotListed;
  for (Skeleton* s : movedSkeletons_)
    if (s) {
      s->movedSlot_ = Skeleton::kNotListed;
      s->collectMoved(out);
    }
  movedSkeletons_.clear();
}

void World::handOverSurvivors(World& next) {
  ++componentsVersion_;
  ++next.componentsVersion_;
  ++hierarchyVersion_;
  ++next.hierarchyVersion_;
  ++findEpoch_;
  ++next.findEpoch_;
  std::vector<GameObject*> moving;
  std::function<void(GameObject*)> collect = [&](GameObject* g) {
    moving.push_back(g);
    for (GameObject* k : g->children_) collect(k);
  };
  for (auto& o : objects_)
    if (!o->destroyed_ && !o->parent_ && o->survives_) collect(o.get());
  // A skeleton is listed on one world: its bones go over as lone transforms.
  for (GameObject* g : moving) Skeleton::unbind(g->transform_);
  if (!moving.empty()) handedOver_ = true;
  for (GameObject* g : moving) {
    auto it = std::find_if(objects_.begin(), objects_.end(), [g](auto& p) { return p.get() == g; });
    next.objects_.push_back(std::move(*it));
    objects_.erase(it);
    if (g->transform_.movedSlot_ != Transform::kNotListed) forgetMoved(g->transform_);
    g->world_ = &next;
    for (auto& c : g->components_) {
      std::erase(components_, c.get());
      std::erase(fixedUpdaters_, c.get());
      std::erase(updaters_, c.get());
      std::erase(guiUsers_, c.get());
      next.components_.push_back(c.get());
      next.addToHookLists(c.get());
      // Counted where it lives, and only while it does.
      if (!c->destroyed_) {
        --liveComponents_;
        ++next.liveComponents_;
      }
      if (!c->started_ && c->enabled_) next.pendingStart_.emplace_back(c.get());
      // One destroyed this frame goes at the new world's end of frame.
      if (c->destroyed_) {
        next.deadComponents_.push_back(c.get());
        next.componentOwners_.push_back(g);
        next.garbage_ = true;
      }
    }
  }
  // A delayed destroy of a survivor still comes, in the new scene.
  for (auto& d : destroyQueue_) {
    GameObject* g = d.obj.get() ? d.obj.get() : d.comp.get() ? &d.comp->gameObject() : nullptr;
    if (g && g->world_ == &next) next.destroyQueue_.push_back(d);
  }
}

void World::clear() {
  // Everything goes: nothing is noted one by one, the end walks it all once.
  sweeping_ = true;
  // The roots in creation order, read off the list itself: a list of them
  // made first would be the one block the teardown asks the heap for, and
  // asking for it after a scene's worth of frees costs the heap a full sort.
  // What the calls on the way make is not part of the sweep.
  for (size_t i = 0, n = objects_.size(); i < n; ++i) {
    GameObject& o = *objects_[i];
    if (!o.destroyed_ && !o.parent_) destroyNow(o);
  }
  destroyQueue_.clear();
  pendingStart_.clear();
  pendingWake_.clear();
  collectGarbage();
  sweeping_ = false;
}

}  // namespace zv
