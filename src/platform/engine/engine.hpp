// The engine context: the loop's clock, input, scheduler, scenes, preference
// store, log, random source and device clock, plus engine services that
// platform folders add (audio device, renderer, UI root ...). One Engine runs
// per process; tests make their own, headless.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

#include "platform/input/input.hpp"
#include "platform/log/log.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/random/random.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/schedule/scheduler.hpp"
#include "platform/engine/device_clock.hpp"
#include "platform/time/time.hpp"

namespace zv {

class World;

struct EngineOptions {
  bool headless = true;
  std::filesystem::path dataDir;  // empty: memory-only store, no log file
  uint64_t seed = 1;
  float frameTime = 1.0f / 60.0f;  // headless frame step, seconds
  bool echoLog = true;
  int width = 1280, height = 720;  // screen size headless; first window size
};

// An engine-wide service owned by the Engine (made on first use).
class EngineService {
 public:
  virtual ~EngineService() = default;
  // Engine::shutdown, before the store's last save: the moment to write settings.
  virtual void beforeShutdown() {}
  // Each frame right after input is read, before any game step.
  virtual void afterInput() {}
  // Each frame after the GUI pass: whatever lies on top of the whole game.
  virtual void drawOnTop() {}
  // Before a scene switch, while the old scene is still there.
  virtual void beforeSceneSwitch() {}
  // At the end of every frame, after the scene's own end-of-frame work.
  virtual void endOfFrame() {}
};

class Engine {
 public:
  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& current();
  static Engine* currentOrNull();

  const EngineOptions& options() const { return options_; }
  bool headless() const { return options_.headless; }
  Time& time() { return time_; }
  Input& input() { return input_; }
  Scheduler& scheduler() { return scheduler_; }
  SceneManager& scenes() { return *scenes_; }
  World& world() { return scenes_->current(); }
  Prefs& prefs() { return prefs_; }
  Log& log() { return log_; }
  Random& random() { return random_; }
  DeviceClock& clock() { return clock_; }
  // Headless bots that wait on the wall clock (energy refills) have the device
  // clock go by with the unscaled game time, one frame's time a frame, so a
  // run takes the same course however fast the machine plays it. The clock is
  // set manual from its current time when this is turned on.
  void setClockFollowsGameTime(bool on);
  bool clockFollowsGameTime() const { return clockFollowsGame_; }
  // A replay says how its clock went: from then on the run's own choice
  // (setClockFollowsGameTime) changes nothing.
  void fixClockFollowsGameTime(bool on);

  template <class S> S& service();
  template <class S> S* findService() const;

  // One whole frame, in the documented order; `rawSeconds` is the real frame
  // time (the fixed step headless).
  void step(float rawSeconds);
  // Runs `frames` headless frames of the fixed frame time.
  void runFrames(int frames);
  void requestQuit(int exitCode = 0) { quit_ = true; exitCode_ = exitCode; }
  int exitCode() const { return exitCode_; }
  bool quitRequested() const { return quit_; }
  // A termination signal (quit_signals.hpp) quits at the end of the frame it
  // arrives in, with exit code 128 + its number.
  // The window lost or regained focus / the app was sent to the background.
  void setFocus(bool focused);
  void setPaused(bool paused);
  // Saves the store, waiting a moment for another program's lock if it must;
  // called on quit. False (with a log line) when values set this run could
  // not be saved: the caller reports that as a failed run.
  bool shutdown();

  // Set by the window: before the 3D view is drawn, and after the GUI pass
  // (where it presents the frame).
  std::function<void()> beginDrawHook;
  std::function<void()> presentHook;
  // Called at the very start of each frame, before input state is rolled.
  std::function<void()> pollHook;
  // Called at the end of each frame (scripts, screenshots).
  std::function<void()> endFrameHook;
  // A replay being recorded: told of each frame's raw time once this frame's
  // window events are in, and after the frame has run.
  std::function<void(float rawSeconds)> recordFrameHook;
  std::function<void()> recordEndHook;

 private:
  EngineOptions options_;
  Log log_;
  Time time_;
  Input input_;
  Scheduler scheduler_;
  Prefs prefs_;
  Random random_;
  DeviceClock clock_;
  std::vector<std::pair<std::type_index, std::unique_ptr<EngineService>>> services_;
  std::unique_ptr<SceneManager> scenes_;
  bool quit_ = false;
  bool clockFollowsGame_ = false;
  bool clockModeFixed_ = false;
  int exitCode_ = 0;
  bool shutDown_ = false;
  bool savedAtShutdown_ = true;
};

template <class S>
S& Engine::service() {
  if (S* s = findService<S>()) return *s;
  auto owned = std::make_unique<S>(*this);
  S& ref = *owned;
  services_.emplace_back(std::type_index(typeid(S)), std::move(owned));
  return ref;
}

template <class S>
S* Engine::findService() const {
  for (auto& [t, s] : services_)
    if (t == std::type_index(typeid(S))) return static_cast<S*>(s.get());
  return nullptr;
}

// The one way game code reaches the running engine's clock, input, store, log
// and random source (components and free functions alike).
inline Engine& engine() { return Engine::current(); }
inline Time& gameTime() { return Engine::current().time(); }
inline Input& input() { return Engine::current().input(); }
inline Prefs& prefs() { return Engine::current().prefs(); }
inline Log& log() { return Engine::current().log(); }
inline Random& random() { return Engine::current().random(); }
World& currentWorld();

}  // namespace zv
