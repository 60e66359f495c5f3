// A headless engine with a fresh run's statics, and builders for the pieces
// the rifle tests need: a look controller on a rig, a rifle with its clips,
// bullets fired into boxes, and people whose parts take hits.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/anim/animation.hpp"
#include "assets/rifles.hpp"
#include "platform/input/input.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/camera.hpp"
#include "support/headless_fixture.hpp"

class RifleFixture : public zvtest::HeadlessFixture {
 public:
  void frame() { engine->step(1.0f / 60.0f); }

  // A static box collider with a tag.
  zv::BoxCollider& wall(const std::string& name, zv::Vec3 pos, zv::Vec3 size, const std::string& tag = "Untagged") {
    zv::GameObject& g = world().create(name);
    g.setTag(tag);
    g.transform().setPosition(pos);
    auto& c = g.addComponent<zv::BoxCollider>();
    c.setSize(size);
    return c;
  }
};
