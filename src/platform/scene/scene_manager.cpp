/*
 * Keeps one live world and replaces it when a scene is loaded. Requests are looked up in the
 * registry and only noted; endOfFrame later turns a noted request into a switch, so code that asks
 * for a load finishes its frame in the old scene. loadNow skips that wait. Both routes meet in
 * switchTo, which carries survivors over before the old world goes and the new one is built.
 */
#include "platform/scene/scene_manager.hpp"

#include <cstdlib>

#include "platform/log/log.hpp"
#include "platform/object/world.hpp"

namespace zv {

SceneRegistry& SceneRegistry::get() {
  static SceneRegistry r;
  return r;
}

// Refuses a second entry with the same name or the same build index; many entries may have index
// -1, since they are told apart by name alone.
bool SceneRegistry::add(SceneEntry e) {
  for (auto& x : entries_)
    if (x.name == e.name || (e.buildIndex >= 0 && x.buildIndex == e.buildIndex)) return false;
  entries_.push_back(std::move(e));
  return true;
}

// The pointer leads into entries_, so it holds only as long as no further entry is added.
const SceneEntry* SceneRegistry::byIndex(int index) const {
  if (index < 0) return nullptr;
  for (auto& e : entries_)
    if (e.buildIndex == index) return &e;
  return nullptr;
}

const SceneEntry* SceneRegistry::byName(const std::string& name) const {
  for (auto& e : entries_)
    if (e.name == name) return &e;
  return nullptr;
}

SceneManager::SceneManager(Engine& engine, Log& log)
    : engine_(engine), log_(log), world_(std::make_unique<World>(engine, "Untitled", -1)) {}

SceneManager::~SceneManager() { world_.reset(); }

int SceneManager::currentIndex() const { return world_->buildIndex(); }
const std::string& SceneManager::currentName() const { return world_->sceneName(); }

// A name wins over a number: a scene called "3" is found before build index 3. The whole string
// must be a number, so "3b" finds nothing unless it is a name.
const SceneEntry* SceneManager::resolve(const std::string& s) const {
  if (const SceneEntry* e = SceneRegistry::get().byName(s)) return e;
  char* end = nullptr;
  long n = std::strtol(s.c_str(), &end, 10);
  if (!s.empty() && *end == '\0') return SceneRegistry::get().byIndex(static_cast<int>(n));
  return nullptr;
}

bool SceneManager::load(int index) {
  const SceneEntry* e = SceneRegistry::get().byIndex(index);
  if (!e) {
    log_.error("Scene with build index " + std::to_string(index) +
                        " couldn't be loaded because it has not been added to the build settings.");
    return false;
  }
  pending_ = e;
  return true;
}

bool SceneManager::load(const std::string& s) {
  const SceneEntry* e = resolve(s);
  if (!e) {
    log_.error("Scene '" + s +
                        "' couldn't be loaded because it has not been added to the build settings or the "
                        "AssetBundle has not been loaded.");
    return false;
  }
  pending_ = e;
  return true;
}

std::shared_ptr<AsyncLoad> SceneManager::loadAsync(int index) { return loadAsync(std::to_string(index)); }

std::shared_ptr<AsyncLoad> SceneManager::loadAsync(const std::string& s) {
  const SceneEntry* e = resolve(s);
  auto op = std::make_shared<AsyncLoad>();
  if (!e) {
    log_.error("Scene '" + s + "' couldn't be loaded in the background: no such scene.");
    // A failed request still gives an object, already done, so a caller polling isDone does not
    // wait forever.
    op->isDone = true;
    return op;
  }
  asyncEntry_ = e;
  async_ = op;
  asyncFrames_ = 0;
  return op;
}

bool SceneManager::loadNow(const std::string& s) {
  const SceneEntry* e = resolve(s);
  if (!e) {
    log_.error("Scene '" + s + "' couldn't be loaded: no such scene.");
    return false;
  }
  switchTo(*e);
  return true;
}

void SceneManager::endOfFrame() {
  // While the game is held under a full-screen advert a requested load waits
  // for it to close, as a phone's paused player would; only an immediate load
  // (start-up, scripts) goes at once and takes the advert down.
  if (holdSwitch && holdSwitch()) return;
  if (pending_) {
    const SceneEntry* e = pending_;
    // Cleared before the switch, so a load that the new scene's builder asks for is kept for the
    // next call.
    pending_ = nullptr;
    if (async_) { async_->isDone = true; async_->progress = 1.0f; async_.reset(); }
    switchTo(*e);
    return;
  }
  if (async_) {
    // The old scene keeps running for a few frames while the loading screen
    // shows progress; the world is built at the switch.
    ++asyncFrames_;
    // Progress reads 0.3, 0.6, then 0.9, and stays there until activation is allowed.
    async_->progress = std::min(0.9f, 0.3f * static_cast<float>(asyncFrames_));
    if (asyncFrames_ >= 3 && async_->allowSceneActivation) {
      // The local copy keeps the handle at hand after async_ is emptied, to mark it done once the
      // new world is built.
      auto op = async_;
      const SceneEntry* e = asyncEntry_;
      async_.reset();
      switchTo(*e);
      op->progress = 1.0f;
      op->isDone = true;
    }
  }
}

void SceneManager::switchTo(const SceneEntry& e) {
  if (beforeSwitch) beforeSwitch();
  auto next = std::make_unique<World>(engine_, e.name, e.buildIndex);
  world_->handOverSurvivors(*next);
  // world_ already points at the new world while the old one is torn down.
  std::unique_ptr<World> old = std::move(world_);
  world_ = std::move(next);
  old.reset();  // the old scene's objects and systems go now
  {
    World::BuildScope scope(*world_);
    if (e.build) e.build(*world_);
  }
}

}  // namespace zv
