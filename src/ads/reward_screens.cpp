/*
 * Applies the result of a rewarded video to whichever screen is loaded, reached through its static
 * instance. The screen, its button and its row of bars are each tested for null, so a missing
 * button does not stop the row from being repainted.
 */
#include "ads/reward_screens.hpp"

#include "core/level_check.hpp"
#include "menus/levels_handler.hpp"
#include "platform/object/game_object.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/image.hpp"

namespace {

// Switches only the child's Image, leaving its object active; an index outside the row or a child
// without an Image is ignored.
void setBar(zv::GameObject& row, int i, bool full) {
  if (i < 0 || i >= static_cast<int>(row.childCount())) return;
  if (zv::Image* img = row.child(static_cast<size_t>(i))->getComponent<zv::Image>()) img->setEnabled(full);
}

// Bar 9 comes back on whatever the count: the one bar a single payout can
// have filled on an empty meter.
void repaintRow(zv::GameObject* row, int count) {
  if (!row) return;
  // The loop includes `count` itself, so 3 hides four bars, 0 to 3. Bar 9 is set last so that it
  // ends up shown whatever the loop hid.
  for (int i = 0; i <= count; ++i) setBar(*row, i, false);
  setBar(*row, 9, true);
}

}  // namespace

void showVideoNetworkError() {
  if (LevelsHandler* levels = LevelsHandler::instance.get())
    if (zv::GameObject* panel = levels->videonetworkerrorpanel.get()) panel->setActive(true);
}

void showEnergyPaidInLevelSelection(int count) {
  LevelsHandler* levels = LevelsHandler::instance.get();
  if (!levels) return;
  if (zv::Button* button = levels->plusenergybtn.get()) button->setInteractable(false);
  repaintRow(levels->energybars.get(), count);
}

void showEnergyPaidInLevelSetup(int count) {
  LevelCheck* setup = LevelCheck::instance.get();
  if (!setup) return;
  if (zv::Button* button = setup->plusenrgybtn.get()) button->setInteractable(false);
  repaintRow(setup->energybars.get(), count);
}
