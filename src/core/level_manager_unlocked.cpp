/*
 * Decides once, at start, whether a level button can be pressed, by comparing its level with the
 * highest released one. The button's state and the lock icon are switched together, so they agree.
 * A press loads the scene whose name it passes.
 */
#include "core/level_manager_unlocked.hpp"

#include "core/button_settings.hpp"
#include "platform/engine/engine.hpp"
#include "platform/object/register.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/image.hpp"

void LevelManagerUnlocked::start() {
  // With level 3 released, buttons 1 to 3 open and button 4 stays locked.
  if (ButtonSettings::releasedLevelStatic < Level) Levellocked();
  else Levelunlocked();
}

void LevelManagerUnlocked::Levellocked() {
  if (auto* b = getComponent<zv::Button>()) b->setInteractable(false);
  if (auto* lock = Image.get()) lock->setEnabled(true);
}

void LevelManagerUnlocked::Levelunlocked() {
  if (auto* b = getComponent<zv::Button>()) b->setInteractable(true);
  if (auto* lock = Image.get()) lock->setEnabled(false);
}

void LevelManagerUnlocked::LevelSelect(std::string _level) {
  LevelString = _level;
  engine().scenes().load(_level);
}

ZV_REGISTER(LevelManagerUnlocked) {
  b.op("Levellocked", &LevelManagerUnlocked::Levellocked);
  b.op("Levelunlocked", &LevelManagerUnlocked::Levelunlocked);
  b.op("LevelSelect", &LevelManagerUnlocked::LevelSelect);
  b.field("Level", &LevelManagerUnlocked::Level);
  b.field("LevelString", &LevelManagerUnlocked::LevelString);
}
