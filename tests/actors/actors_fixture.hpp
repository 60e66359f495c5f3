// A headless engine on a flat, baked yard with helpers to place walkers:
// each person gets an agent, a trigger capsule and a state machine, whose
// count of each fired trigger tells the tests what the behaviour asked for.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "actors/audiences_archive.hpp"
#include "actors/way_points.hpp"
#include "platform/anim/animator.hpp"
#include "platform/nav/nav_mesh_agent.hpp"
#include "platform/nav/nav_world.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/collider.hpp"
#include "support/headless_fixture.hpp"

namespace actorstest {

// One frame at 60 per second, the same rate stepUntil uses to turn seconds into steps.
inline constexpr float kDt = 1.0f / 60.0f;

// Built on the first call and then shared by each animator in the test program, so a test must not
// alter it.
inline zv::AnimatorControllerRef recordingController() {
  static zv::AnimatorControllerRef c = [] {
    auto ctl = std::make_shared<zv::AnimatorController>();
    ctl->addState("start");
    for (const char* s : {"walk", "run", "idle", "text", "scaredlook", "death", "talk", "applause"}) {
      ctl->addState(s);
      // Each trigger has the same name as its state and can be entered from any state without a
      // blend. Allowing a transition to itself lets a repeated "walk" fire again while walking, so
      // the counts show each request.
      ctl->addAnyStateTransition(s, s, 0.0f).canTransitionToSelf = true;
    }
    ctl->defaultState = "start";
    return zv::AnimatorControllerRef(ctl);
  }();
  return c;
}

class ActorsFixture : public zvtest::HeadlessFixture {
 protected:
  // The yard is 60 by 60 units, centred on the origin at height 0. The quad has to be added before
  // the bake, which works on the inputs present at that time.
  ActorsFixture() {
    zv::NavInput in;
    in.addQuad(-30, -30, 30, 30, 0.0f, zv::NavSurface::Walkable);
    nav().addInput(in);
    nav().bake();
  }
  zv::NavWorld& nav() { return world().system<zv::NavWorld>(); }

  // A person at `at`, built inside the caller's BuildScope.
  zv::GameObject& person(const std::string& name, const zv::Vec3& at, bool withAgent = true,
                         const std::string& tag = "other") {
    zv::GameObject& g = world().create(name);
    g.setTag(tag);
    g.transform().setPosition(at);
    if (withAgent) g.addComponent<zv::NavMeshAgent>().speed = 3.0f;
    auto& a = g.addComponent<zv::Animator>();
    a.controller = recordingController();
    auto& body = g.addComponent<zv::CapsuleCollider>();
    body.setIsTrigger(true);
    body.setCenter({0, 1, 0});
    // Keyed by name, so a second person with the same name replaces the first in count() and
    // last().
    animators[name] = &a;
    return g;
  }

  // Returns the points in the order given, so a test can rely on index 0 being the first position.
  std::vector<zv::Ref<WayPoints>> route(const std::vector<zv::Vec3>& at) {
    std::vector<zv::Ref<WayPoints>> out;
    for (const zv::Vec3& p : at) {
      zv::GameObject& g = world().create("Point");
      g.transform().setPosition(p);
      out.emplace_back(&g.addComponent<WayPoints>());
    }
    return out;
  }

  zv::GameObject& escapePoint(const std::string& tag, const zv::Vec3& at) {
    zv::GameObject& g = world().create("Escape");
    g.setTag(tag);
    g.transform().setPosition(at);
    g.addComponent<WayPoints>();
    return g;
  }

  // A crowd archive with no volume, alarmed on demand.
  AudiencesArchive& archive() {
    zv::GameObject& g = world().create("Archive");
    return g.addComponent<AudiencesArchive>();
  }

  // Gives 0 both for a trigger that never fired and for an unknown name or an animator that is
  // gone, so a misspelt name can make a "did not happen" check pass.
  int count(const std::string& name, const std::string& trigger) const {
    auto it = animators.find(name);
    zv::Animator* a = it == animators.end() ? nullptr : it->second.get();
    return a ? a->firedCount(trigger) : 0;
  }
  std::string last(const std::string& name) const {
    auto it = animators.find(name);
    zv::Animator* a = it == animators.end() ? nullptr : it->second.get();
    return a ? a->lastTrigger() : std::string();
  }

  void step(int n = 1) { frames(n); }
  template <class F>
  bool stepUntil(F done, float maxSeconds) {
    // Steps before it tests, so a condition that already holds still costs one frame. The limit is
    // cut to whole frames: 0.5 seconds gives 30, and less than one frame's time gives none and
    // returns false.
    for (int i = 0; i < static_cast<int>(maxSeconds * 60.0f); ++i) {
      step();
      if (done()) return true;
    }
    return false;
  }

  bool logged(const std::string& text) const {
    // Looks for the text anywhere within a line, over the whole log and not just the latest step.
    for (auto& l : engine->log().lines())
      if (l.text.find(text) != std::string::npos) return true;
    return false;
  }

  std::map<std::string, zv::Ref<zv::Animator>> animators;
};

}  // namespace actorstest
