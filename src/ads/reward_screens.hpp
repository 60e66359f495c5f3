// What the paying rewarded video changes on the screens that asked for it:
// the level selection's network-error panel when no video is ready, and the
// energy row and plus-energy button of the level selection or of the level
// set-up after an energy payout. Each does nothing when its screen is not
// loaded.
#pragma once

// Shows the level selection's network-error panel.
void showVideoNetworkError();
// After a payout that left the used-energy count at `count` (8 or less): the
// plus-energy button goes inert, bars 0 to `count` are hidden and bar 9 shown.
void showEnergyPaidInLevelSelection(int count);
void showEnergyPaidInLevelSetup(int count);
