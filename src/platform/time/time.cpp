#include "platform/time/time.hpp"

#include <algorithm>

namespace zv {

void Time::beginFrame(float raw) {
  raw = std::max(raw, 0.0f);
  unscaledDeltaTime_ = raw;
  unscaledTime_ += raw;
  deltaTime_ = held_ ? 0.0f : std::min(raw, kMaximumDeltaTime) * timeScale_;
  time_ += deltaTime_;
  accumulator_ += deltaTime_;
  ++frameCount_;
}

bool Time::nextFixedStep() {
  // A small tolerance keeps 1/60-s frames from drifting a step late.
  if (timeScale_ <= 0.0f || held_ || accumulator_ + 1e-7 < fixedDeltaTime_) {
    inFixedStep_ = false;
    return false;
  }
  accumulator_ -= fixedDeltaTime_;
  fixedTime_ += fixedDeltaTime_;
  inFixedStep_ = true;
  return true;
}

void Time::reset() { *this = Time(); }

}  // namespace zv
