// A per-scene engine service (physics world, navigation, animation, UI,
// renderer ...). The loop calls every system of the current world at fixed
// points of the frame; each overrides what it needs.
#pragma once

namespace zv {

class World;

class SceneSystem {
 public:
  virtual ~SceneSystem() = default;
  // After input is polled, before physics: UI hit-testing and clicks.
  virtual void earlyUpdate() {}
  // After every component's fixedUpdate, once per physics step of `dt` seconds.
  virtual void physicsStep(float /*dt*/) {}
  // After every component's update: agents move, animations are sampled.
  virtual void lateUpdate(float /*dt*/) {}
  // Draws the 3D view (window only).
  virtual void render() {}
  // Draws and runs the retained UI in the GUI pass (window and headless).
  virtual void gui() {}
  // The world is about to destroy all its objects at once (it is closing);
  // nothing steps after this. A system may drop what it keeps in bulk here
  // rather than piece by piece as each object leaves.
  virtual void worldClosing() {}
  // Lower runs first within each point.
  virtual int order() const { return 0; }
};

}  // namespace zv
