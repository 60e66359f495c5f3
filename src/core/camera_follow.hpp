// The follow camera: the orbit around the target after the intro flight.
#pragma once

#include "platform/object/component.hpp"

class CameraFollow : public zv::Component {
  ZV_COMPONENT(CameraFollow)
 public:
  static zv::Ref<CameraFollow> instance;  // the follow camera that started last
};
