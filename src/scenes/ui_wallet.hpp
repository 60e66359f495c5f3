// The pieces every screen that shows the player's wallet builds alike: the
// coin with its amount, and the dim slots behind the ten energy bars (so a
// spent bar still shows where it was).
#pragma once

#include <string>

#include "platform/ui/ui_factory.hpp"

struct CoinsStyle {
  float left = 16.0f;  // canvas units from the box's left edge to the coin
  float coin = 40.0f;  // the coin's side
  float textWidth = 120.0f;
  float textHeight = 48.0f;
  int fontSize = 30;
};

// A coin image "Coin" and the gold amount "Coins" ("0" until it is read), on
// the left of `box`, centred on its height.
zv::Text& coinsAmount(zv::GameObject& box, const CoinsStyle& style = {});

// A group "EnergyTrack" at `layout` with ten slots "Slot0" to "Slot9"; the
// energy row goes over it at the same layout.
zv::GameObject& energySlots(zv::GameObject& parent, const zv::ui::Layout& layout);
