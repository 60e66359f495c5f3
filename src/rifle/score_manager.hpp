// The kill score of the running mission, with the best and the latest kill
// distance shown for three seconds after each kill.
#pragma once

#include "platform/object/component.hpp"

class ScoreManager : public zv::Component {
  ZV_COMPONENT(ScoreManager)
 public:
  // Enemies-hit score of the running mission; the result screens show it.
  static int Score;
  float BestDistance = 0.0f;

  // Every kill pays the same; `score` is the receiver's value and is not used.
  void AddScore(int score, float distance);

  float latestDistance() const { return lastestDistance; }
  bool showingDistance() const { return showdistance; }

  void start() override;
  void update() override;
  void onGui() override;

 private:
  float lastestDistance = 0.0f;
  double timeTemp = 0.0;
  bool showdistance = false;
  int scorePlus = 10;
};
