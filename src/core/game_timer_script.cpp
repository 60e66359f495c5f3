/*
 * Counts the mission clock down each frame, writes the time left on the screen and raises the
 * time-up panel at zero. The limit comes from the mission table in start, and split and format
 * turn it into the clock face. Running out does not lose the mission by itself: okbtn, which
 * closes the panel, sets the shared gameover flag that SaveScore acts on.
 */
#include "core/game_timer_script.hpp"

#include <cmath>
#include <cstdio>

#include "core/game_keys.hpp"
#include "core/missions.hpp"
#include "core/save_score.hpp"
#include "core/screen_helpers.hpp"
#include "menus/levels_handler.hpp"
#include "platform/engine/engine.hpp"
#include "platform/object/register.hpp"
#include "platform/object/world.hpp"
#include "platform/ui/text.hpp"

float GameTimerScript::limitFor(int mission) {
  const Mission* m = missions::find(mission);
  return m ? m->timeLimit : 0.0f;
}

namespace {

struct Clock {
  int hours, minutes;
  float seconds;
};

// Drops fractions and wraps each part. 3725.9 seconds gives 5 seconds, minute 62 wrapped to 2 and
// hour 1, shown as "1:02:05".
Clock split(float t) {
  Clock c;
  c.seconds = static_cast<float>(static_cast<int>(std::fmod(t, 60.0f)));
  c.minutes = static_cast<int>(t / 60.0f) % 60;
  c.hours = static_cast<int>(t / 3600.0f) % 24;
  return c;
}

std::string format(const Clock& c) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d:%02d:%02d", c.hours, c.minutes, static_cast<int>(c.seconds));
  return buf;
}

}  // namespace

std::string GameTimerScript::display(float secondsLeft) { return format(split(secondsLeft)); }

void GameTimerScript::start() {
  // Missions outside the table keep the clock's own starting value.
  if (float limit = limitFor(LevelsHandler::lvl); limit > 0.0f) gametimer = limit;
  // May find nothing yet; update looks again when the time runs out.
  if (zv::GameObject* p = world().find(names::Player)) player_ = p;
}

void GameTimerScript::update() {
  if (zv::input().getKeyDown(zv::Key::T)) okbtn();

  gametimer -= zv::gameTime().deltaTime();
  const Clock c = split(gametimer);
  seconds = c.seconds;
  minutes = c.minutes;
  hours = c.hours;
  // The clock face changes once a second: it is written out only then.
  if (c.hours != shownHours_ || c.minutes != shownMinutes_ || c.seconds != shownSeconds_ || shown_.empty()) {
    shown_ = format(c);
    shownHours_ = c.hours;
    shownMinutes_ = c.minutes;
    shownSeconds_ = c.seconds;
  }
  setText(gametimertxt, shown_);

  // Runs again on every frame while the clock stays enabled, so each step here can be repeated
  // without harm. Holding the time at zero keeps the branch true until a result disables the
  // clock.
  if (gametimer <= 0.0f) {
    gametimer = 0.0f;
    SaveScore* ctl = SaveScore::ins.get();
    if (ctl) setText(ctl->onwtbasisgmovr, kTimeUpReason);
    // A mission already won or lost keeps its own result, without a time-up panel over it.
    if (!SaveScore::gameover && !SaveScore::completelevel) {
      show(timeuppanel, true);
      if (ctl) show(ctl->gameplaypanel, false);
      if (!player_)
        if (zv::GameObject* p = world().find(names::Player)) player_ = p;
      if (zv::GameObject* p = player_.get())
        if (zv::Component* desk = p->getComponent("FPSInputController")) desk->setEnabled(false);
    }
  }
}

void GameTimerScript::okbtn() {
  show(timeuppanel, false);
  SaveScore::gameover = true;
}

ZV_REGISTER(GameTimerScript) {
  b.op("okbtn", &GameTimerScript::okbtn);
  b.field("gametimer", &GameTimerScript::gametimer);
  b.field("seconds", &GameTimerScript::seconds);
  b.field("minutes", &GameTimerScript::minutes);
  b.field("hours", &GameTimerScript::hours);
  b.field("timeuppanel", &GameTimerScript::timeuppanel);
}
