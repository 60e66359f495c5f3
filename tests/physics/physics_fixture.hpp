// A headless engine with helpers that put simple shapes into its scene.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/object/register.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/physics.hpp"
#include "platform/scene/scene_manager.hpp"
#include "support/headless_fixture.hpp"

namespace phystest {

using zv::Vec3;

// Records every trigger enter its object receives, by the other object's name.
class TriggerLog : public zv::Component {
  ZV_COMPONENT(TriggerLog)
 public:
  // Entries stand in order of arrival, and a name comes again when the same object enters again.
  // Each is a copy, so it can still be read once the other object is gone.
  std::vector<std::string> seen;
  void onTriggerEnter(zv::Collider& other) override { seen.push_back(other.gameObject().name()); }
};

class PhysicsFixture : public zvtest::HeadlessFixture {
 protected:
  static constexpr float kFrame = 1.0f / 50.0f;  // one physics step per frame

  zv::PhysicsWorld& physics() { return world().system<zv::PhysicsWorld>(); }

  zv::GameObject& object(const std::string& name, const Vec3& pos, zv::GameObject* parent = nullptr) {
    zv::GameObject& g = world().create(name, parent);
    g.transform().setPosition(pos);
    return g;
  }

  zv::BoxCollider& box(const std::string& name, const Vec3& pos, const Vec3& size, bool trigger = false) {
    // The scope closes only when the helper returns, so the object, its collider and the
    // collider's settings are all set up inside it.
    zv::World::BuildScope scope(world());
    zv::GameObject& g = object(name, pos);
    auto& c = g.addComponent<zv::BoxCollider>();
    c.setSize(size);
    c.setIsTrigger(trigger);
    return c;
  }

  zv::SphereCollider& sphere(const std::string& name, const Vec3& pos, float radius, bool trigger = false) {
    zv::World::BuildScope scope(world());
    zv::GameObject& g = object(name, pos);
    auto& c = g.addComponent<zv::SphereCollider>();
    c.setRadius(radius);
    c.setIsTrigger(trigger);
    return c;
  }

  // Hands the engine n frames of 0.02 s each, so steps(3) moves it on by 0.06 s. Zero or a
  // negative count runs no frame.
  void steps(int n) {
    for (int i = 0; i < n; ++i) engine->step(kFrame);
  }
};

}  // namespace phystest
