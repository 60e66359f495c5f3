/*
 * Adds a fixed amount to the score for each reported kill and shows its distance for a while.
 * AddScore opens the display, update closes it and onGui draws only while it is open. Score is
 * static, shared by every instance, and returns to zero at start as well as on the static reset.
 */
#include "rifle/score_manager.hpp"

#include <cstdio>

#include "platform/engine/engine.hpp"
#include "platform/object/register.hpp"
#include "platform/object/statics.hpp"
#include "platform/ui/gui.hpp"

int ScoreManager::Score = 0;

ZV_REGISTER(ScoreManager) {
  b.staticField("Score", &ScoreManager::Score);
  b.field("BestDistance", &ScoreManager::BestDistance);
}

ZV_STATIC_RESET { ScoreManager::Score = 0; }

void ScoreManager::start() {
  Score = 0;
  BestDistance = 0.0f;
}

void ScoreManager::AddScore(int /*score*/, float distance) {
  Score += scorePlus;
  lastestDistance = distance;
  if (BestDistance < distance) BestDistance = distance;
  showdistance = true;
  // A further kill restarts the three seconds: kills at 10 s and 12 s keep the line up until 15 s.
  timeTemp = zv::gameTime().time();
}

void ScoreManager::update() {
  if (showdistance && zv::gameTime().time() >= timeTemp + 3.0) showdistance = false;
}

void ScoreManager::onGui() {
  if (!showdistance) return;
  char line[96];
  std::snprintf(line, sizeof line, "Kill at %.0f m   Best %.0f m", static_cast<double>(lastestDistance),
                static_cast<double>(BestDistance));
  const zv::Vec2 s = zv::gui::screenSize();
  zv::gui::Style style = zv::gui::labelStyle();
  style.alignment = zv::TextAnchor::MiddleCenter;
  style.bold = true;
  style.fontSize = 26.0f;
  zv::gui::label({s.x / 2.0f - 250.0f, s.y * 0.72f, 500.0f, 40.0f}, line, style);
}
