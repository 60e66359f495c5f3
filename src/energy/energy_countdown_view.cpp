/*
 * Polls the two refills each frame and shows or hides their countdown objects to match; an unset
 * refill hides its countdown.
 */
#include "energy/energy_countdown_view.hpp"

#include "core/game_keys.hpp"
#include "energy/energy_refills.hpp"
#include "platform/object/register.hpp"
#include "platform/ui/image.hpp"

namespace {
// Calls setActive only on a change, as update() asks every frame.
void showIf(zv::GameObject* g, bool on) {
  if (g && g->activeSelf() != on) g->setActive(on);
}
}  // namespace

void EnergyCountdownView::update() {
  const int count = keys::energycount.get();
  const EnergyTag* s = single.get();
  // A count below 0 means a full row: the five-hour refill stores -1.
  showIf(singlecountdown.get(), s && count >= 0 && !s->once && s->oncecheck);
  const EnergyTag1* f = full.get();
  const zv::Image* last = f ? f->getComponent<zv::Image>() : nullptr;
  showIf(fullcountdown.get(), f && last && !last->enabled() && f->oncecheck);
}

ZV_REGISTER(EnergyCountdownView) {
  b.field("single", &EnergyCountdownView::single);
  b.field("full", &EnergyCountdownView::full);
  b.field("singlecountdown", &EnergyCountdownView::singlecountdown);
  b.field("fullcountdown", &EnergyCountdownView::fullcountdown);
}
