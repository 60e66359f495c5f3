#include "platform/engine/engine.hpp"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/engine/quit_signals.hpp"
#include "platform/object/world.hpp"

namespace zv {

static Engine* gCurrent = nullptr;

Engine& Engine::current() {
  if (!gCurrent) {
    std::fprintf(stderr, "no engine is running\n");
    std::abort();
  }
  return *gCurrent;
}
Engine* Engine::currentOrNull() { return gCurrent; }
World& currentWorld() { return Engine::current().world(); }

Engine::Engine(EngineOptions options)
    : options_(std::move(options)), scheduler_(log_), prefs_(&log_), random_(options_.seed) {
  gCurrent = this;
  log_.setEcho(options_.echoLog);
  input_.setScreenSize({static_cast<float>(options_.width), static_cast<float>(options_.height)});
  if (!options_.dataDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(options_.dataDir, ec);
    log_.openFile((options_.dataDir / "zarvenko.log").string());
    prefs_.open(options_.dataDir / "prefs.sqlite");
  } else {
    prefs_.open({});
  }
  scenes_ = std::make_unique<SceneManager>(*this, log_);
  // Unsaved writes reach the disk whenever a scene changes.
  scenes_->holdSwitch = [this] { return time_.held(); };
  scenes_->beforeSwitch = [this] {
    for (size_t i = 0; i < services_.size(); ++i) services_[i].second->beforeSceneSwitch();
    prefs_.save();
  };
}

Engine::~Engine() {
  shutdown();
  scenes_.reset();
  scheduler_.clear();
  while (!services_.empty()) services_.pop_back();
  if (gCurrent == this) gCurrent = nullptr;
}

bool Engine::shutdown() {
  if (shutDown_) return savedAtShutdown_;
  shutDown_ = true;
  for (auto& entry : services_) entry.second->beforeShutdown();
  // The last chance for what is still unsaved: this save may wait for a lock.
  savedAtShutdown_ = prefs_.save(Prefs::Wait::Patient);
  if (!savedAtShutdown_) {
    size_t n = prefs_.unsaved();
    log_.error("preference store " + prefs_.path().string() + ": " + std::to_string(n) + " change" +
               (n == 1 ? "" : "s") + " made this run could not be saved and " + (n == 1 ? "is" : "are") + " lost");
  }
  return savedAtShutdown_;
}

static const char* signalName(int s) {
  switch (s) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
  }
  return "a signal";
}

void Engine::setFocus(bool focused) { world().broadcastFocus(focused); }

void Engine::setPaused(bool paused) {
  world().broadcastPause(paused);
  if (paused) prefs_.save();
}

void Engine::runFrames(int frames) {
  for (int i = 0; i < frames && !quit_; ++i) step(options_.frameTime);
}

void Engine::setClockFollowsGameTime(bool on) {
  if (clockModeFixed_) return;
  if (on && !clock_.isManual()) clock_.setUtcMicros(clock_.utcMicros());
  clockFollowsGame_ = on;
}

void Engine::fixClockFollowsGameTime(bool on) {
  clockModeFixed_ = false;
  setClockFollowsGameTime(on);
  clockModeFixed_ = true;
}

void Engine::step(float raw) {
  // 1. Input.
  if (pollHook) pollHook();
  if (recordFrameHook) recordFrameHook(raw);
  time_.beginFrame(raw);
  input_.beginFrame(time_.unscaledDeltaTime());
  // Services over the game (adverts) read the input first and hand out their
  // events, so the game's steps of this frame see what they changed.
  for (size_t i = 0; i < services_.size(); ++i) services_[i].second->afterInput();
  World& w = world();
  for (SceneSystem* s : w.systems()) s->earlyUpdate();

  // Components made since the last frame start before their first step of any kind.
  w.runStarts();

  // 2. Physics steps.
  while (time_.nextFixedStep()) {
    w.runFixedUpdate();
    for (SceneSystem* s : w.systems()) s->physicsStep(time_.fixedDeltaTime());
  }
  time_.endFixedSteps();

  // 3. Start calls.
  w.runStarts();

  // 4. Frame steps, then the systems that follow them (agents, animation).
  w.runUpdate();
  for (SceneSystem* s : w.systems()) s->lateUpdate(time_.deltaTime());

  // 5. Delayed calls and timed sequences.
  scheduler_.run(time_.time(), time_.unscaledTime());

  // 6. Drawing and the GUI pass (the pass runs headless too: its buttons act).
  if (beginDrawHook) beginDrawHook();
  if (!options_.headless)
    for (SceneSystem* s : w.systems()) s->render();
  for (SceneSystem* s : w.systems()) s->gui();
  w.runGui();
  // Last, whatever covers the whole game (banners, full-screen adverts).
  for (size_t i = 0; i < services_.size(); ++i) services_[i].second->drawOnTop();
  if (presentHook) presentHook();

  // 7. End of frame.
  w.runEndOfFrame(time_.time());
  if (endFrameHook) endFrameHook();
  for (auto& entry : services_) entry.second->endOfFrame();
  scenes_->endOfFrame();
  prefs_.tick(time_.unscaledTime());
  // A clock that goes with the game moves by the frame's time between frames,
  // so turning it on during a frame or before it comes to the same.
  if (clockFollowsGame_) clock_.advance(time_.unscaledDeltaTime());
  // Last: a replay's checkpoint sees the frame as a script's next line does,
  // after a scene switch that the frame asked for.
  if (recordEndHook) recordEndHook();
  if (int s = pendingQuitSignal(); s != 0 && !quit_) {
    log_.info(std::string(signalName(s)) + " received: saving and quitting");
    requestQuit(exitCodeForSignal(s));
  }
}

}  // namespace zv
