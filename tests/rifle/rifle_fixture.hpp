// A headless engine with a fresh run's statics, and builders for the pieces
// the rifle tests need: a look controller on a rig, a rifle with its clips,
// bullets fired into boxes, and people whose parts take hits.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/anim/animation.hpp"
#include "platform/anim/rifle_rig.hpp"
#include "platform/engine/engine.hpp"
#include "platform/input/input.hpp"
#include "platform/object/statics.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/camera.hpp"

class RifleFixture : public ::testing::Test {
 public:
  void SetUp() override {
    zv::resetAllStatics();
    zv::EngineOptions options;
    options.echoLog = false;
    options.width = width;
    options.height = height;
    engine.reset();  // one engine at a time: the current engine is a global
    engine = std::make_unique<zv::Engine>(options);
  }
  void TearDown() override {
    engine.reset();
    zv::resetAllStatics();
  }

  zv::World& world() { return engine->world(); }
  zv::Input& input() { return engine->input(); }
  void frames(int n) { engine->runFrames(n); }
  void frame() { engine->step(1.0f / 60.0f); }
  void seconds(float s) { frames(static_cast<int>(s * 60.0f + 0.5f)); }

  // A static box collider with a tag.
  zv::BoxCollider& wall(const std::string& name, zv::Vec3 pos, zv::Vec3 size, const std::string& tag = "Untagged") {
    zv::GameObject& g = world().create(name);
    g.setTag(tag);
    g.transform().setPosition(pos);
    auto& c = g.addComponent<zv::BoxCollider>();
    c.size = size;
    return c;
  }

  int width = 1280, height = 720;
  std::unique_ptr<zv::Engine> engine;
};
