// The benchmarks' city: 60 x 50 box buildings on a 20-unit grid, their
// heights, turns and footprints drawn from the caller's random source so
// every benchmark that starts from the same seed stands in the same streets.
#pragma once

#include "platform/object/world.hpp"
#include "platform/physics/physics.hpp"
#include "platform/random/random.hpp"

namespace bench {

// `dress` sees each building (and its index) before its collider is added,
// for the tag or layer a benchmark needs on it.
template <class Dress>
void buildCityBlocks(zv::World& w, zv::Random& rnd, Dress&& dress) {
  for (int i = 0; i < 3000; ++i) {
    float x = (i % 60) * 20.0f - 600.0f, z = (i / 60) * 20.0f - 500.0f;
    float h = rnd.range(4.0f, 40.0f);
    auto& g = w.create("building");
    dress(g, i);
    g.transform().setPosition({x, h / 2, z});
    g.transform().setRotation(zv::fromEuler(0, rnd.range(0.0f, 30.0f), 0));
    g.addComponent<zv::BoxCollider>().setSize({rnd.range(6.0f, 14.0f), h, rnd.range(6.0f, 14.0f)});
  }
}

}  // namespace bench
