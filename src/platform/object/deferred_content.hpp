// Children a scene builder leaves unmade until something needs them: a
// switched-off group that only one run in ten ever switches on. The content is
// made the first time its object becomes active, or when a tool that looks
// into switched-off objects (a script, the inspector) asks for all of it.
#pragma once

#include <functional>

#include "platform/object/component.hpp"

namespace zv {

class World;

class DeferredContent : public Component {
  ZV_COMPONENT(DeferredContent)
 public:
  // Makes the content under the object it is given (this component's own).
  std::function<void(GameObject&)> build;

  void awake() override { makeNow(); }
  // Makes the content now, once; later calls do nothing.
  void makeNow();
  bool made() const { return !build; }

  // Makes every deferred content of `world`, switched on or not. False when
  // there was none left to make.
  static bool makeAll(World& world);
};

}  // namespace zv
