/*
 * Loads a scene from a button and raises the highest released level, held in a static and mirrored
 * in the Level preference.
 */
#include "core/button_settings.hpp"

#include "core/game_keys.hpp"
#include "platform/engine/engine.hpp"
#include "platform/object/register.hpp"
#include "platform/object/statics.hpp"

int ButtonSettings::releasedLevelStatic = 1;

void ButtonSettings::awake() {
  // Without the stored key the static keeps its value; reading regardless would put the default 1
  // over it.
  if (keys::Level.exists()) releasedLevelStatic = keys::Level.get();
}

void ButtonSettings::ButtonNextLevel() {
  // The load waits for the end of the frame, so the release below still counts.
  engine().scenes().load(nextLevel);
  // With 5 released, a button for 3 stores nothing, while one for 6 sets both static and key to 6.
  if (releasedLevel >= releasedLevelStatic) {
    releasedLevelStatic = releasedLevel;
    keys::Level.set(releasedLevel);
  }
}

void ButtonSettings::ButtonMenu() { engine().scenes().load(std::string(scenes::MenuLevel)); }

ZV_REGISTER(ButtonSettings) {
  b.op("ButtonNextLevel", &ButtonSettings::ButtonNextLevel);
  b.op("ButtonMenu", &ButtonSettings::ButtonMenu);
  b.field("releasedLevel", &ButtonSettings::releasedLevel);
  b.field("nextLevel", &ButtonSettings::nextLevel);
  b.staticField("releasedLevelStatic", &ButtonSettings::releasedLevelStatic);
}

ZV_STATIC_RESET { ButtonSettings::releasedLevelStatic = 1; }
