// Scenes by build index and by name. A load happens at the end of the frame:
// every object not marked to survive loads is destroyed, statics are kept, and
// the scene's builder fills a fresh world. A background load reports progress
// and a done flag and switches when it is done.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zv {

class Engine;
class Log;
class World;

using SceneBuilder = std::function<void(World&)>;

struct SceneEntry {
  int buildIndex = -1;  // -1: loadable by name only (test and demo scenes)
  std::string name;
  SceneBuilder build;
};

// The scenes by index and name; the game adds its own through installGame
// (src/scenes/install_game.hpp) before the app runs.
class SceneRegistry {
 public:
  static SceneRegistry& get();
  bool add(SceneEntry entry);
  const SceneEntry* byIndex(int index) const;
  const SceneEntry* byName(const std::string& name) const;
  const std::vector<SceneEntry>& all() const { return entries_; }

 private:
  std::vector<SceneEntry> entries_;
};

struct AsyncLoad {
  float progress = 0.0f;  // 0 .. 1
  bool isDone = false;
  bool allowSceneActivation = true;
};

class SceneManager {
 public:
  SceneManager(Engine& engine, Log& log);
  ~SceneManager();

  World& current() { return *world_; }
  const World& current() const { return *world_; }
  int currentIndex() const;
  const std::string& currentName() const;

  // Requests a load at the end of this frame (while the game is held under a
  // full-screen advert, at the end of the frame it closes in). An unknown scene logs an error
  // and returns false; nothing changes.
  bool load(int buildIndex);
  bool load(const std::string& nameOrIndex);
  std::shared_ptr<AsyncLoad> loadAsync(int buildIndex);
  std::shared_ptr<AsyncLoad> loadAsync(const std::string& name);
  bool loadPending() const { return pending_ != nullptr || async_ != nullptr; }

  // Loads at once (start-up, tests).
  bool loadNow(const std::string& nameOrIndex);
  // The loop's end-of-frame step.
  void endOfFrame();
  // Runs before every switch (the store flushes its writes there).
  std::function<void()> beforeSwitch;
  // While true, requested loads wait at the end of the frame (the game is
  // held under a full-screen advert); an immediate load still goes.
  std::function<bool()> holdSwitch;

 private:
  const SceneEntry* resolve(const std::string& nameOrIndex) const;
  void switchTo(const SceneEntry& e);

  Engine& engine_;
  Log& log_;
  std::unique_ptr<World> world_;
  const SceneEntry* pending_ = nullptr;
  const SceneEntry* asyncEntry_ = nullptr;
  std::shared_ptr<AsyncLoad> async_;
  int asyncFrames_ = 0;
};

}  // namespace zv
