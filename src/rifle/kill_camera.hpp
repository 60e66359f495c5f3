// The kill camera for the shot that wins a mission (its target, its second
// man or its last gunman): once the win has been read, the action camera
// rides the bullet's recorded flight again in slow motion, holds on the fall
// and hands back to the scope. A tap skips it; the player's
// "settings.killCamera" switches it off. Shown after the win is known, from a
// record, it moves no rule: the hit, the win and every timer fall where they
// would without it.
#pragma once

#include "platform/object/component.hpp"
#include "platform/object/ref.hpp"

namespace zv {
class ActionCamera;
}
class HitFeedback;

class KillCamera : public zv::Component {
  ZV_COMPONENT(KillCamera)
 public:
  // Game seconds between a person's hit and the win for the win to be that shot's.
  static constexpr double kSameShot = 0.5;

  float fieldOfView = 32.0f;  // degrees: narrow enough that the man far ahead is seen
  float delay = 0.3f;         // real seconds of the hit seen through the scope first
  zv::Ref<zv::ActionCamera> camera;
  zv::Ref<HitFeedback> feedback;
  zv::Ref<zv::GameObject> bulletLook;  // a bullet's streak, shown riding the replayed flight

  // The stored setting: on unless the player switched it off.
  static bool switchedOn();
  bool shown() const { return shown_; }

  void start() override;
  void update() override;

 private:
  bool on_ = true;
  bool done_ = false;
  bool shown_ = false;
  int winFrames_ = 0;
  double readAt_ = -1.0;  // real time the win had been read on both frames
};
