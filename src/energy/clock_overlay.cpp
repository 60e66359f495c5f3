/*
 * F4 and the registered Toggle operation share one flip of `open`, which changes even when no
 * panel is set.
 */
#include "energy/clock_overlay.hpp"

#include "platform/engine/engine.hpp"
#include "platform/object/register.hpp"

void ClockOverlay::update() {
  if (zv::input().getKeyDown(zv::Key::F4)) Toggle();
}

void ClockOverlay::Toggle() {
  open = !open;
  if (zv::GameObject* p = panel.get()) p->setActive(open);
}

ZV_REGISTER(ClockOverlay) {
  b.op("Toggle", &ClockOverlay::Toggle);
  b.field("open", &ClockOverlay::open);
  b.field("panel", &ClockOverlay::panel);
}
