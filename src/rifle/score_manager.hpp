// The kill score of the running mission.
#pragma once

#include "platform/object/component.hpp"

class ScoreManager : public zv::Component {
  ZV_COMPONENT(ScoreManager)
 public:
  // Enemies-hit score of the running mission; the result screens show it.
  static int Score;
};
