// One headless engine per test with a fresh run's statics, stepped in exact
// frames (1/60 s unless the setup says otherwise), with the player's inputs: a key or an on-screen button
// pressed, a touch tapped at a screen position. Suite fixtures derive from it.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/input/input.hpp"
#include "platform/object/game_object.hpp"
#include "platform/object/statics.hpp"
#include "platform/object/world.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/rect_transform.hpp"
#include "support/quiet_engine.hpp"

namespace zvtest {

class HeadlessFixture : public ::testing::Test {
 public:
  explicit HeadlessFixture(EngineSetup setup = {}) { fresh(setup); }
  ~HeadlessFixture() override {
    engine.reset();
    zv::resetAllStatics();
  }

  // A new engine and world, as a new run sees them. The old engine goes
  // first: the current engine is a process-wide global.
  void fresh() {
    engine.reset();
    zv::resetAllStatics();
    engine = std::make_unique<zv::Engine>(quietOptions(setup_));
  }
  void fresh(const EngineSetup& setup) {
    setup_ = setup;
    fresh();
  }
  const EngineSetup& setup() const { return setup_; }

  zv::World& world() { return engine->world(); }
  zv::Input& input() { return engine->input(); }

  // Whole frames of the fixed frame time; a requested quit ends the run early.
  void frames(int n) { engine->runFrames(n); }
  void seconds(double s) { frames(static_cast<int>(std::lround(s / static_cast<double>(setup_.frameTime)))); }

  // A key down for one frame and up for the next.
  void press(zv::Key k) {
    input().keyEvent(k, true);
    frames(1);
    input().keyEvent(k, false);
    frames(1);
  }
  // A tap on the middle of an on-screen button.
  void press(const zv::Button& button) {
    if (auto* rect = button.gameObject().getComponent<zv::RectTransform>()) tap(rect->screenRect().center());
  }
  // A finger down and up at `p` (screen pixels, bottom-left), one frame per
  // phase and one more for the release to be seen.
  void tap(zv::Vec2 p, int finger = 0) {
    input().touchDown(finger, p);
    frames(1);
    input().touchUp(finger, p);
    frames(2);
  }

  std::unique_ptr<zv::Engine> engine;

 private:
  EngineSetup setup_;
};

}  // namespace zvtest
