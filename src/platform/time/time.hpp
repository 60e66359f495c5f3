// Game time, owned by the loop. Game time is scaled by `timeScale` (0 freezes
// it, and with it physics steps, delayed calls and timed sequences); unscaled
// time is not. A frame's scaled step is capped at `maximumDeltaTime` so that a
// stall never runs hundreds of physics steps in one frame.
#pragma once

namespace zv {

class Time {
 public:
  static constexpr float kFixedDeltaTime = 0.02f;   // seconds of game time per physics step
  static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;

  // Seconds; inside a physics step these read the step's values.
  float deltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  float fixedDeltaTime() const { return fixedDeltaTime_; }
  double time() const { return inFixedStep_ ? fixedTime_ : time_; }
  double fixedTime() const { return fixedTime_; }
  double unscaledTime() const { return unscaledTime_; }
  float timeScale() const { return timeScale_; }
  void setTimeScale(float s) { timeScale_ = s < 0.0f ? 0.0f : s; }
  // While held (a full-screen advert is on top), game time stands still as if
  // the scale were 0, but the scale the game set is kept and reads unchanged,
  // so the game resumes exactly as it was when the hold ends.
  void setHeld(bool held) { held_ = held; }
  bool held() const { return held_; }
  long frameCount() const { return frameCount_; }
  bool inFixedStep() const { return inFixedStep_; }

  // The loop's side.
  void beginFrame(float rawSeconds);
  bool nextFixedStep();  // true while a physics step is due; advances fixed time
  void endFixedSteps() { inFixedStep_ = false; }
  void reset();

 private:
  float deltaTime_ = 0.0f;
  float unscaledDeltaTime_ = 0.0f;
  float fixedDeltaTime_ = kFixedDeltaTime;
  double time_ = 0.0;
  double fixedTime_ = 0.0;
  double unscaledTime_ = 0.0;
  double accumulator_ = 0.0;
  float timeScale_ = 1.0f;
  long frameCount_ = 0;
  bool inFixedStep_ = false;
  bool held_ = false;
};

}  // namespace zv
