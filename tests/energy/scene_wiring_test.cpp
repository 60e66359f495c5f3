// The mission screen as the game builds it: one wall clock and one clock
// overlay for the whole run however often scenes load, and the refills on
// the top bar's energy row with their countdowns beside it.
#include "energy/clock_overlay.hpp"
#include "energy/energy_countdown_view.hpp"
#include "energy/energy_refills.hpp"
#include "energy/wall_clock_stamp.hpp"
#include "menus/levels_handler.hpp"
#include "platform/object/world.hpp"
#include "platform/scene/scene_manager.hpp"
#include "support/headless_fixture.hpp"

namespace {

using MissionScreenEnergy = zvtest::HeadlessFixture;

TEST_F(MissionScreenEnergy, OneClockForTheRunAndTheRefillsOnTheTopBarsRow) {
  LevelsHandler::lvl = 1;
  for (int visit = 0; visit < 2; ++visit) {
    ASSERT_TRUE(engine->scenes().loadNow("2"));
    frames(2);
    EXPECT_EQ(world().findObjectsOfType<TimeMaster>(true).size(), 1u);
    EXPECT_EQ(world().findObjectsOfType<ClockOverlay>(true).size(), 1u);
    EXPECT_EQ(TimeMaster::instance.get(), world().findObjectOfType<TimeMaster>(true));
  }
  zv::GameObject* row = world().findPath("/MissionCanvas/UpperBar/EnergyBars");
  ASSERT_NE(row, nullptr);
  EnergyTag* single = EnergyTag::instance.get();
  EnergyTag1* full = EnergyTag1::instance.get();
  ASSERT_NE(single, nullptr);
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(single->energybars.get(), row);
  EXPECT_EQ(&full->gameObject(), row->child(9));
  EXPECT_EQ(full->energybars.get(), row);
  ASSERT_NE(single->gametimertxt.get(), nullptr);
  ASSERT_NE(full->gametimertxt.get(), nullptr);
  EXPECT_NE(world().findObjectOfType<EnergyCountdownView>(true), nullptr);
}

}  // namespace
