/*
 * Keeps a number that Next and previous step between 1 and 10, and writes it to the label each
 * frame. start sets it back to 1, so no earlier position is carried over.
 */
#include "menus/level_counter.hpp"

#include <string>

#include "core/screen_helpers.hpp"
#include "platform/object/register.hpp"
#include "platform/object/statics.hpp"

zv::Ref<LevelSelection> LevelSelection::instance;

void LevelSelection::start() {
  instance = this;
  lvlcnt = 1;
}

void LevelSelection::update() { setText(lvlcnttxt, std::to_string(lvlcnt)); }

void LevelSelection::Next() {
  // 9 is the last value that still steps, so the count stops at 10.
  if (lvlcnt >= 1 && lvlcnt <= 9) ++lvlcnt;
}

void LevelSelection::previous() {
  if (lvlcnt > 1) --lvlcnt;
}

ZV_REGISTER(LevelSelection) {
  b.op("Next", &LevelSelection::Next);
  b.op("previous", &LevelSelection::previous);
  b.field("lvlcnt", &LevelSelection::lvlcnt);
  b.staticField("instance", &LevelSelection::instance);
}

ZV_STATIC_RESET { LevelSelection::instance = nullptr; }
