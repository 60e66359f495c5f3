// A headless world with the energy meter's pieces: the wall clock, a row of
// ten bar images, the one-bar refill beside it and the full refill on its
// last bar, each with a countdown label. A "visit" builds the screen afresh,
// as a scene load does, hiding the bars the stored count says are spent.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "core/game_keys.hpp"
#include "core/screen_helpers.hpp"
#include "energy/date_stamp.hpp"
#include "energy/energy_refills.hpp"
#include "energy/wall_clock_stamp.hpp"
#include "platform/engine/engine.hpp"
#include "platform/object/statics.hpp"
#include "platform/object/world.hpp"
#include "platform/services/notifications.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "support/headless_fixture.hpp"

// Runs a test under a time zone and puts the old one back after it.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* tz) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    if (old_) setenv("TZ", old_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

// Frames of 0.02 s: one physics step each.
inline zvtest::EngineSetup physicsStepFrames() {
  zvtest::EngineSetup s;
  s.frameTime = zv::Time::kFixedDeltaTime;
  return s;
}

class EnergyFixture : public zvtest::HeadlessFixture {
 public:
  EnergyFixture() : HeadlessFixture(physicsStepFrames()) {}
  void SetUp() override {
    engine->clock().setUtcOffset(0);
    setClock("2026-07-01T12:00:00");
    zv::World::BuildScope scope(world());
    world().create("TimeMaster").addComponent<TimeMaster>();
  }
  TimeMaster& clock() { return *TimeMaster::instance; }
  void setClock(const char* local) { engine->clock().setLocal(*zv::DeviceClock::parse(local)); }
  // Writes the stamp `secondsAgo` before the device clock's now.
  void stampSecondsAgo(double secondsAgo) {
    engine->clock().advance(-secondsAgo);
    clock().SaveDate();
    engine->clock().advance(secondsAgo);
  }

  // A fresh visit of an energy screen with the stored count `count`.
  // `fullFirst` makes the full refill's step run before the one-bar refill's.
  void visit(int count, bool fullFirst = false) {
    keys::energycount.set(count);
    if (screen) world().destroyImmediate(*screen);
    zv::World::BuildScope scope(world());
    screen = &world().create("Screen");
    row = &world().create("EnergyBars", screen);
    for (int i = 0; i < 10; ++i) world().create(std::to_string(i), row).addComponent<zv::Image>();
    singleLabel = &world().create("SingleCountdown", screen).addComponent<zv::Text>();
    fullLabel = &world().create("FullCountdown", screen).addComponent<zv::Text>();
    auto addFull = [&] {
      full = &row->child(9)->addComponent<EnergyTag1>();
      full->energybars = row;
      full->gametimertxt = fullLabel;
    };
    if (fullFirst) addFull();
    single = &world().create("EnergyTag", screen).addComponent<EnergyTag>();
    single->energybars = row;
    single->gametimertxt = singleLabel;
    if (!fullFirst) addFull();
    // The screen's own start step draws the row from the count.
    hideRowImages(row, count);
  }

  bool shown(int i) const { return row->child(static_cast<size_t>(i))->getComponent<zv::Image>()->enabled(); }
  int shownCount() const {
    int n = 0;
    for (int i = 0; i < 10; ++i) n += shown(i);
    return n;
  }
  void steps(int n) { frames(n); }
  zv::Notifications& notifications() { return engine->service<zv::Notifications>(); }

  zv::GameObject* screen = nullptr;
  zv::GameObject* row = nullptr;
  zv::Text* singleLabel = nullptr;
  zv::Text* fullLabel = nullptr;
  EnergyTag* single = nullptr;
  EnergyTag1* full = nullptr;
};
