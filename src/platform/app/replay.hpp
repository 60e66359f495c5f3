// Replays: a run recorded as an automation script (docs/automation.md,
// "Replays"). The recorder writes what the run receives - its seed and first
// scene, every frame's time, every input event, the device clock's moves - and
// every second of play a checkpoint of the game's state, so a replay that
// drifts says at which frame it parted from the recorded run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace zv {

class Engine;

// A digest of the running game: the random source and every active object's
// name and place. Equal runs give equal digests frame by frame.
uint64_t replayStateDigest(Engine& engine);
std::string digestText(uint64_t digest);

class ReplayRecorder {
 public:
  struct Start {
    std::string scene;
    uint64_t seed = 1;
    int mission = 0;  // 0: no mission option
    bool autoplay = false;
    std::string plan;      // the bot's plan, when not its own
    std::string controls;  // --controls
    std::string ads;       // --ads: how the advert network behaved from the start
  };

  // Hooks into the engine's input and frames from now on.
  void begin(Engine& engine, const Start& start);
  // Unhooks; the text stays.
  void end();
  // The replay so far, closed with the last checkpoint and the stored values.
  std::string text();
  bool save(const std::filesystem::path& file, std::string& why);
  bool recording() const { return engine_ != nullptr; }

  static constexpr long kCheckpointFrames = 60;

 private:
  void line(const std::string& l);
  void flushFrames();
  void beforeFrame(float raw);
  void afterFrame();

  Engine* engine_ = nullptr;
  std::string body_;
  float fixed_ = 1.0f / 60.0f;
  long pendingFrames_ = 0;
  long frame_ = 0;
  long lastCheckpoint_ = -1;
  size_t startLineEnd_ = 0;  // where the start line's words end in body_
  int64_t clockMicros_ = 0;
  bool followsSystem_ = false;
  bool inFrame_ = false;
  int64_t systemStart_ = 0, systemPassed_ = 0;
};

}  // namespace zv
