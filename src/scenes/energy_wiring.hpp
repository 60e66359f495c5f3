// Puts the wall-clock refills on a screen's energy row and the developer's
// clock overlay into the run. Any screen with an energy row calls these from
// its scene builder:
//
//   EnergyCountdowns c = buildEnergyCountdowns(topBar, layout);
//   attachEnergyRefills(world, *row, c);
#pragma once

#include "platform/object/game_object.hpp"
#include "platform/ui/ui_factory.hpp"

namespace zv {
class Text;
class World;
}  // namespace zv

class EnergyTag;
class EnergyTag1;

// The two countdown chips shown next to a row: the next single bar and the
// whole row. Each chip's object is shown only while its countdown runs.
struct EnergyCountdowns {
  zv::GameObject* group = nullptr;
  zv::GameObject* singleChip = nullptr;
  zv::Text* single = nullptr;
  zv::GameObject* fullChip = nullptr;
  zv::Text* full = nullptr;
};
EnergyCountdowns buildEnergyCountdowns(zv::GameObject& parent, const zv::ui::Layout& layout);

struct EnergyRefills {
  EnergyTag* single = nullptr;
  EnergyTag1* full = nullptr;
};
// The row is the one the screen's own start step draws from the stored count
// (ten children, images = bars). Makes the run's wall clock first if there is
// none yet.
EnergyRefills attachEnergyRefills(zv::World& world, zv::GameObject& energybars, const EnergyCountdowns& labels);

// The run's wall-clock stamp keeper (TimeMaster), made once and kept across
// scene loads.
void ensureWallClock(zv::World& world);
// The F4 clock overlay (minimise counter and clock panel), made once and kept
// across scene loads.
void ensureClockOverlay(zv::World& world);
