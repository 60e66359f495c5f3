// A headless engine stepping exact frames, and a tiny rig: a root object with
// two bones, "Arm" under it and "Hand" under "Arm", whose clips move "Arm"
// along x so that a pose is one number to read.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/anim/anim_clip.hpp"
#include "platform/anim/animation.hpp"
#include "platform/anim/animator.hpp"
#include "platform/object/game_object.hpp"
#include "platform/object/world.hpp"
#include "support/headless_fixture.hpp"

namespace animtest {

// A clip that holds "Arm" at x = `x` for `length` seconds.
inline zv::AnimClipRef holdAt(const std::string& name, float x, float length = 1.0f,
                              zv::WrapMode wrap = zv::WrapMode::Once) {
  return zv::ClipBuilder(name, length, wrap).pos("Arm", 0.0f, {x, 0, 0}).pos("Arm", length, {x, 0, 0}).build();
}

// A clip that moves "Arm" from x = 0 to x = `length` at one unit per second,
// so the arm's x reads the clip's own time.
inline zv::AnimClipRef ramp(const std::string& name, float length, zv::WrapMode wrap = zv::WrapMode::Once) {
  // Many keys keep the ease between keys from bending the straight line much.
  zv::ClipBuilder b(name, length, wrap);
  const int n = 64;
  for (int i = 0; i <= n; ++i) {
    float t = length * static_cast<float>(i) / n;
    b.pos("Arm", t, {t, 0, 0});
  }
  return b.build();
}

class AnimFixture : public zvtest::HeadlessFixture {
 protected:
  AnimFixture() {
    root = &world().create("Rig");
    arm = &world().create("Arm", root);
    hand = &world().create("Hand", arm);
    hand->transform().setLocalPosition({0, -0.5f, 0});
  }

  using HeadlessFixture::frames;
  // Frames of a chosen step, for the tests of uneven frame times.
  void frames(int n, float dt) {
    for (int i = 0; i < n; ++i) engine->step(dt);
  }
  // Game seconds in frames of at most a quarter second (the loop caps a
  // frame's step at a third of a second).
  void run(float seconds) {
    while (seconds > 1e-6f) {
      float dt = seconds > 0.25f ? 0.25f : seconds;
      engine->step(dt);
      seconds -= dt;
    }
  }
  double now() { return engine->time().time(); }
  float armX() const { return arm->transform().localPosition().x; }

  zv::GameObject* root = nullptr;
  zv::GameObject* arm = nullptr;
  zv::GameObject* hand = nullptr;
};

}  // namespace animtest
