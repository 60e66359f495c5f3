// A headless engine for renderer data: objects built inside one build scope
// so their fields are in place before they wake, and frames of 1/60 s.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/object/world.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/render_system.hpp"
#include "support/headless_fixture.hpp"

namespace rendertest {

class RenderFixture : public zvtest::HeadlessFixture {
 protected:
  zv::RenderSystem& rs() { return zv::renderSystem(world()); }

  zv::Camera& camera(const std::string& name, zv::Vec3 pos, zv::Vec3 euler, float fov = 60.0f) {
    zv::World::BuildScope scope(world());
    zv::GameObject& g = world().create(name);
    g.transform().setPosition(pos);
    g.transform().setEulerAngles(euler);
    auto& c = g.addComponent<zv::Camera>();
    c.fieldOfView = fov;
    return c;
  }
};

}  // namespace rendertest
