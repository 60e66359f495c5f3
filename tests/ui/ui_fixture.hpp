// A headless engine with one canvas, and taps and drags by touch in screen
// pixels (bottom-left), one frame per touch phase.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/engine/engine.hpp"
#include "platform/object/statics.hpp"
#include "platform/object/world.hpp"
#include "platform/ui/ui_factory.hpp"
#include "platform/ui/ui_system.hpp"

namespace uitest {

inline zv::EngineOptions headless(int width = 1280, int height = 720) {
  zv::EngineOptions o;
  o.headless = true;
  o.echoLog = false;
  o.width = width;
  o.height = height;
  return o;
}

class UiFixture : public ::testing::Test {
 protected:
  explicit UiFixture(int width = 1280, int height = 720) : engine(headless(width, height)) {
    zv::resetAllStatics();
  }

  zv::World& world() { return engine.world(); }
  zv::UiSystem& ui() { return world().system<zv::UiSystem>(); }
  void frame() { engine.step(1.0f / 60.0f); }

  // A root canvas made and woken at once.
  zv::GameObject& makeCanvas(const std::string& name, int sortingOrder = 0) {
    zv::World::BuildScope scope(world());
    return zv::ui::canvas(world(), name, sortingOrder);
  }

  void down(zv::Vec2 p, int finger = 0) { engine.input().touchDown(finger, p); frame(); }
  void move(zv::Vec2 p, int finger = 0) { engine.input().touchMove(finger, p); frame(); }
  void up(zv::Vec2 p, int finger = 0) { engine.input().touchUp(finger, p); frame(); frame(); }
  void tap(zv::Vec2 p, int finger = 0) { down(p, finger); up(p, finger); }

  zv::Engine engine;
};

}  // namespace uitest
