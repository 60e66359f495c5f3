// A headless engine with one canvas, and taps and drags by touch in screen
// pixels (bottom-left), one frame per touch phase.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/object/world.hpp"
#include "platform/ui/ui_factory.hpp"
#include "platform/ui/ui_system.hpp"
#include "support/headless_fixture.hpp"

namespace uitest {

class UiFixture : public zvtest::HeadlessFixture {
 protected:
  explicit UiFixture(int width = 1280, int height = 720) : HeadlessFixture({.width = width, .height = height}) {}

  zv::UiSystem& ui() { return world().system<zv::UiSystem>(); }
  void frame() { frames(1); }

  // A root canvas made and woken at once.
  zv::GameObject& makeCanvas(const std::string& name, int sortingOrder = 0) {
    zv::World::BuildScope scope(world());
    return zv::ui::canvas(world(), name, sortingOrder);
  }

  void down(zv::Vec2 p, int finger = 0) { input().touchDown(finger, p); frame(); }
  void move(zv::Vec2 p, int finger = 0) { input().touchMove(finger, p); frame(); }
  void up(zv::Vec2 p, int finger = 0) { input().touchUp(finger, p); frame(); frame(); }
};

}  // namespace uitest
