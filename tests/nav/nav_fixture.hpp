// A headless engine with a small walkable yard: a 40 x 40 ground and a wall
// across the middle (x -5..5, z -0.5..0.5), baked once per test.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "platform/nav/nav_mesh_agent.hpp"
#include "platform/nav/nav_world.hpp"
#include "platform/object/game_object.hpp"
#include "platform/object/world.hpp"
#include "support/headless_fixture.hpp"

namespace navtest {

inline zv::NavInput yard() {
  zv::NavInput in;
  in.addQuad(-20, -20, 20, 20, 0.0f, zv::NavSurface::Walkable);
  in.addBox({0, 1, 0}, {5, 1, 0.5f}, zv::NavSurface::Obstacle);
  return in;
}

class NavFixture : public zvtest::HeadlessFixture {
 protected:
  explicit NavFixture(std::filesystem::path dataDir = {}) : HeadlessFixture({.dataDir = std::move(dataDir)}) {}

  zv::NavWorld& nav() { return world().system<zv::NavWorld>(); }

  void bakeYard() {
    nav().addInput(yard());
    nav().bake();
  }

  zv::NavMeshAgent& spawnAgent(const std::string& name, const zv::Vec3& at) {
    zv::GameObject& g = world().create(name);
    g.transform().setPosition(at);
    return g.addComponent<zv::NavMeshAgent>();
  }

  // Steps until `done` holds or `seconds` of game time have passed.
  template <class F>
  bool runUntil(F done, float seconds) {
    const int frames = static_cast<int>(seconds * 60.0f);
    for (int i = 0; i < frames; ++i) {
      engine->step(1.0f / 60.0f);
      if (done()) return true;
    }
    return false;
  }

  size_t warnings(const std::string& text) {
    size_t n = 0;
    for (auto& l : engine->log().lines())
      if (l.level == zv::LogLevel::Warning && l.text.find(text) != std::string::npos) ++n;
    return n;
  }
};

// Inside the wall, grown by the agent's radius less a little slack.
inline bool insideWall(const zv::Vec3& p, float radius) {
  const float slack = 0.1f;
  return std::fabs(p.x) < 5.0f + radius - slack && std::fabs(p.z) < 0.5f + radius - slack;
}

}  // namespace navtest
