// The intro camera flight over the city to the mission's firing position.
#pragma once

#include "platform/object/component.hpp"

class AnimateCamera : public zv::Component {
  ZV_COMPONENT(AnimateCamera)
 public:
  static zv::Ref<AnimateCamera> instance;  // the intro camera that started last

  // The flight's speeds; the mission controller writes them after a restart.
  float movespeed = 35.0f;
  float lerpspeed = 0.025f;
  float smoothSpeed = 0.125f;
};
