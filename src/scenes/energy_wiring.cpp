/*
 * Builds the small labels that show when energy comes back and wires them to the components that
 * count the time, then does the same for a clock overlay meant for the whole run. A screen first
 * builds its two chips, then hands them with its energy row to the attaching step, which makes
 * sure of the wall clock, adds the refill components and gives a view both the refills and the
 * chips. The clock and the overlay are looked for before they are made, so calling again from
 * another screen adds no second one.
 */
#include "scenes/energy_wiring.hpp"

#include "energy/clock_overlay.hpp"
#include "energy/clock_panel.hpp"
#include "energy/energy_countdown_view.hpp"
#include "energy/energy_refills.hpp"
#include "energy/minimise_counter.hpp"
#include "energy/wall_clock_stamp.hpp"
#include "scenes/screen_layer.hpp"
#include "platform/object/world.hpp"

namespace ui = zv::ui;
namespace anchor = zv::ui::anchor;
namespace palette = zv::palette;
using zv::ui::Layout;

namespace {

// Hands back two things: the chip's object as the result, for switching it on and off, and its
// time label through the time pointer, for writing the countdown into. The pointer must not be
// null, as it is written without a check.
zv::GameObject& chip(zv::GameObject& parent, const std::string& name, const Layout& layout, const char* caption,
                     zv::Color captionColor, zv::Text** time) {
  zv::GameObject& c = ui::panel(parent, name, layout, palette::panel, 12.0f);
  // The chip only tells; touches go through to whatever lies below.
  c.getComponent<zv::Image>()->raycastTarget = false;
  ui::text(c, "Caption", Layout::at(anchor::left, {12.0f, 0.0f}, {86.0f, 30.0f}), caption, 18,
           zv::TextAnchor::MiddleLeft, captionColor, true)
      .raycastTarget = false;
  *time = &ui::text(c, "Time", Layout::at(anchor::right, {-12.0f, 0.0f}, {110.0f, 30.0f}), "0:00:00", 24,
                    zv::TextAnchor::MiddleRight, palette::text, true);
  (*time)->raycastTarget = false;
  // Starts hidden, so the 0:00:00 placeholder is not on show before a countdown runs.
  c.setActive(false);
  return c;
}

}  // namespace

EnergyCountdowns buildEnergyCountdowns(zv::GameObject& parent, const Layout& layout) {
  EnergyCountdowns c;
  c.group = &ui::group(parent, "EnergyCountdowns", layout);
  // The chips split the group in halves, and the width of -6 takes 6 off each half. In a group 440
  // wide each chip is 220 - 6 = 214, centred in its half, which leaves a gap of 6 between them.
  c.singleChip = &chip(*c.group, "NextBarCountdown", Layout{{0.0f, 0.0f}, {0.5f, 1.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {-6.0f, 0.0f}},
                       "+1 BAR", palette::energy, &c.single);
  c.fullChip = &chip(*c.group, "FullCountdown", Layout{{0.5f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {-6.0f, 0.0f}},
                     "FULL", palette::accent, &c.full);
  return c;
}

void ensureWallClock(zv::World& world) {
  // Looked for in the world, not through its static: inside a scene build the
  // one just made has not woken yet.
  if (TimeMaster::instance || world.findObjectOfType<TimeMaster>(true)) return;
  zv::GameObject& g = world.create("TimeMaster");
  g.addComponent<TimeMaster>();
  world.dontDestroyOnLoad(g);
}

EnergyRefills attachEnergyRefills(zv::World& world, zv::GameObject& energybars, const EnergyCountdowns& labels) {
  // The clock is made before the refills: their start steps already ask it.
  ensureWallClock(world);
  EnergyRefills r;
  // Placed beside the row, not in it, because the row's children stand for bars and are picked by
  // index.
  zv::GameObject& tagObj = world.create("EnergyTag", energybars.parent());
  EnergyTag& tag = tagObj.addComponent<EnergyTag>();
  tag.energybars = &energybars;
  tag.gametimertxt = labels.single;
  r.single = &tag;
  // Index 9 is the tenth bar. A shorter row gets no full-row refill: r.full stays null and the
  // view below is given that null.
  if (zv::GameObject* last = energybars.child(9)) {
    EnergyTag1& full = last->addComponent<EnergyTag1>();
    full.energybars = &energybars;
    full.gametimertxt = labels.full;
    r.full = &full;
  }
  // Labels left at their defaults have no group; the refills are still attached, only without a
  // view.
  if (labels.group) {
    EnergyCountdownView& view = labels.group->addComponent<EnergyCountdownView>();
    view.single = r.single;
    view.full = r.full;
    view.singlecountdown = labels.singleChip;
    view.fullcountdown = labels.fullChip;
  }
  return r;
}

void ensureClockOverlay(zv::World& world) {
  if (world.findObjectOfType<ClockOverlay>(true)) return;
  ensureWallClock(world);
  zv::World::BuildScope scope(world);
  zv::GameObject& root = screenLayer(world, "ClockOverlay", 100);
  world.dontDestroyOnLoad(root);
  ClockOverlay& overlay = root.addComponent<ClockOverlay>();
  Counter& counter = root.addComponent<Counter>();

  zv::GameObject& panel = ui::group(root, "ClockPanel");
  panel.addComponent<RealTimeCounter>();
  overlay.panel = &panel;
  // The counter's labels sit right of the clock panel's buttons.
  zv::GameObject& labels = ui::panel(panel, "CounterLabels", Layout::at(anchor::topLeft, {340.0f, -10.0f}, {420.0f, 190.0f}));
  labels.getComponent<zv::Image>()->raycastTarget = false;
  // The distance from the top is negated because y grows upwards. The last row starts at 142 and
  // is 40 high, so it ends at 182, inside the panel's 190.
  auto row = [&](const char* name, float fromTop, const char* text) {
    zv::Text& t = ui::text(labels, name, Layout::at(anchor::topLeft, {16.0f, -fromTop}, {390.0f, 40.0f}), text, 24,
                           zv::TextAnchor::MiddleLeft, palette::text, false);
    t.raycastTarget = false;
    return &t;
  };
  counter.counterText = row("CounterText", 10.0f, "Counter : ");
  counter.pauseText = row("PauseText", 54.0f, "Paused : ");
  counter.resumeText = row("ResumeText", 98.0f, "Focused : ");
  counter.msgText = row("MsgText", 142.0f, "Total Minimized Seconds : ");
  // Only the panel is hidden; the overlay and the counter sit on the root, which stays active.
  panel.setActive(false);
}
