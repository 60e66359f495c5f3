// What the player sees and hears of a bullet's hit: an impact sound where it
// struck (stone and metal, or a body), a hit marker round the reticle when a
// person is hit (a larger one with a ring for the mission's target), and the
// "TARGET DOWN" banner from the target's hit until the result card. Bullets
// tell it of their hits; it keeps the flight of the last shot that struck a
// person for the kill camera. Presentation only: no rule reads it.
#pragma once

#include <string>
#include <vector>

#include "platform/audio/audio_clip.hpp"
#include "platform/math/math.hpp"
#include "platform/object/component.hpp"
#include "platform/object/ref.hpp"
#include "platform/physics/physics_types.hpp"

namespace zv {
class ActionCamera;
}
class ShotTracer;

enum class HitMark { None = 0, Person = 1, Target = 2 };

// A shot that struck a person: the path its bullet flew and the hit.
struct PersonShot {
  std::vector<zv::Vec3> path;
  zv::Vec3 point{0.0f};
  double gameTime = -1.0;
};

class HitFeedback : public zv::Component {
  ZV_COMPONENT(HitFeedback)
 public:
  static constexpr const char* kBannerText = "TARGET DOWN";

  zv::AudioClipRef surfaceSound;  // a bullet striking stone, metal, glass
  zv::AudioClipRef bodySound;     // a bullet striking a person
  float markerSeconds = 0.45f;    // real seconds a hit marker shows
  float bannerSeconds = 4.0f;     // real seconds the banner shows, not counting a kill camera's replay
  zv::Ref<ShotTracer> tracer;
  zv::Ref<zv::ActionCamera> actionCamera;
  // Screens that cover the HUD (pause, results): nothing is drawn while one is up.
  std::vector<zv::Ref<zv::GameObject>> covers;

  // A person is an object (or one under an object) tagged as a target, a
  // second man, a bystander, or carrying a hit component on a body.
  static bool isPerson(const zv::GameObject& hit);

  // `bullet`'s ray struck `hit`; `ownSound`: the hit component there plays its own.
  void impact(const zv::RaycastHit& hit, const zv::GameObject& bullet, bool ownSound);
  // A bullet touched the mission's target (or its second man) at `point`.
  void targetDown(const zv::GameObject& bullet, const zv::Vec3& point);

  HitMark marker() const;  // the marker showing now
  bool bannerShowing() const;
  int targetsDown() const { return targetsDown_; }
  const PersonShot& lastShot() const { return lastShot_; }
  int impacts() const { return impacts_; }

  void update() override;
  void onGui() override;

 private:
  bool covered() const;
  bool replaying() const;
  void mark(HitMark m);
  void remember(const zv::GameObject& bullet, const zv::Vec3& point);

  HitMark mark_ = HitMark::None;
  double markAt_ = -1.0;
  double bannerLeft_ = 0.0;  // real seconds of banner still to show
  int targetsDown_ = 0;
  int impacts_ = 0;
  PersonShot lastShot_;
};
