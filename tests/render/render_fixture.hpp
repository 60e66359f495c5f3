// A headless engine for renderer data: objects built inside one build scope
// so their fields are in place before they wake, and frames of 1/60 s.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/engine/engine.hpp"
#include "platform/object/statics.hpp"
#include "platform/object/world.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/render_system.hpp"

namespace rendertest {

inline zv::EngineOptions headless(int width = 1280, int height = 720) {
  zv::EngineOptions o;
  o.headless = true;
  o.echoLog = false;
  o.width = width;
  o.height = height;
  return o;
}

class RenderFixture : public ::testing::Test {
 protected:
  RenderFixture() : engine(headless()) {
    zv::resetAllStatics();
    engine.input().setScreenSize({1280.0f, 720.0f});
  }

  zv::World& world() { return engine.world(); }
  zv::RenderSystem& rs() { return zv::renderSystem(world()); }
  void frames(int n) { engine.runFrames(n); }

  zv::Camera& camera(const std::string& name, zv::Vec3 pos, zv::Vec3 euler, float fov = 60.0f) {
    zv::World::BuildScope scope(world());
    zv::GameObject& g = world().create(name);
    g.transform().setPosition(pos);
    g.transform().setEulerAngles(euler);
    auto& c = g.addComponent<zv::Camera>();
    c.fieldOfView = fov;
    return c;
  }

  zv::Engine engine;
};

}  // namespace rendertest
