/*
 * Sets the shared patrol walker up as a bystander. The escape tag and pause trigger are looked up
 * by the current mission each time the rules are asked, and a blast contact both destroys the
 * walker and ends the game as lost.
 */
#include "actors/audience.hpp"

#include "menus/levels_handler.hpp"
#include "platform/object/register.hpp"
#include "platform/object/statics.hpp"

zv::Ref<Audience> Audience::instance;

Audience::Audience()
    : PatrolWalker({.escapeTag = [] { return crowdEscapeTag(LevelsHandler::lvl); },
                    .pauseTrigger = [] { return bystanderPause(LevelsHandler::lvl); },
                    .alarm = AlarmReaction::Ignore,
                    .walkOnlyAlive = true,
                    .blastExplodes = true,
                    .blastLoses = true,
                    .finishTravels = false,
                    .sinks = true}) {}

void Audience::start() {
  // Each start replaces the previous reference, so with several bystanders this names just one.
  instance = this;
  PatrolWalker::start();
}

ZV_REGISTER(Audience) {
  b.base<PatrolWalker>();
  b.op("baseoffset", &Audience::baseoffset);
  b.op("explode", &Audience::explode);
  b.field("reducebaseoffset", &Audience::reducebaseoffset);
  b.staticField("instance", &Audience::instance);
}

ZV_STATIC_RESET { Audience::instance = nullptr; }
