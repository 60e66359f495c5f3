// The intro camera flight over the city to the mission's firing position,
// and the small helper that turns the snipers' area towards its target.
#pragma once

#include "platform/math/math.hpp"
#include "platform/object/component.hpp"

class AnimateCamera : public zv::Component {
  ZV_COMPONENT(AnimateCamera)
 public:
  static zv::Ref<AnimateCamera> instance;  // the intro camera that started last

  // Within this distance of its flight point the camera parks on it.
  static constexpr float kParkDistance = 1.0f;
  // Seconds from parking to the hand-over.
  static constexpr float kParkedHandOver = 10.0f;

  // The flight's speeds; the mission controller writes them after a restart.
  float movespeed = 35.0f;
  bool movingtowardstarget = false;
  float lerpspeed = 0.025f;
  zv::Ref<zv::GameObject> fromrot;
  zv::Ref<zv::GameObject> torot;
  bool inposition = false;  // a flight point was touched: the final turn runs
  bool once = false;        // also circle to the right around the look-at point
  zv::Ref<zv::GameObject> Player;
  zv::Ref<zv::GameObject> target;  // the flight point "fp" + mission
  float smoothSpeed = 0.125f;
  zv::Vec3 offset{0.0f};
  zv::Ref<zv::GameObject> pointtolook;  // "Target_L" + mission
  bool camerarot = false;               // the orbit runs

  void start() override;
  void fixedUpdate() override;
  void onTriggerEnter(zv::Collider& other) override;

  void MoveTowardsTarget(zv::GameObject* target);
  // The hand-over to the player.
  void player();
  // The skip button: the follow camera's hand-over.
  void skipbtn();
};

class positioning : public zv::Component {
  ZV_COMPONENT(positioning)
 public:
  zv::Ref<zv::GameObject> pointtolook;
  void awake() override;
};
