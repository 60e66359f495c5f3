#include "energy/energy_refills.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/game_keys.hpp"
#include "core/screen_helpers.hpp"
#include "energy/wall_clock_stamp.hpp"
#include "platform/engine/engine.hpp"
#include "platform/object/register.hpp"
#include "platform/object/statics.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"

zv::Ref<EnergyTag> EnergyTag::instance;
zv::Ref<EnergyTag1> EnergyTag1::instance;

namespace {

// "0" pads to one digit, "00" to two; a negative part keeps its sign in front.
std::string padded(long long v, int digits) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%0*lld", v < 0 ? "-" : "", digits, std::llabs(v));
  return buf;
}

}  // namespace

CountdownParts countdownParts(double t) {
  CountdownParts p;
  // A clock set far off can make the time left huge, but never not a number;
  // guard anyway so the label cannot show garbage.
  if (!std::isfinite(t)) return p;
  // fmod and trunc keep the sign of t; the modulo comes after the whole part,
  // so every part stays small whatever t is.
  p.seconds = static_cast<float>(std::trunc(std::fmod(t, 60.0)));
  p.minutes = static_cast<int>(std::fmod(std::trunc(t / 60.0), 60.0));
  p.hours = static_cast<int>(std::fmod(std::trunc(t / 3600.0), 24.0));
  return p;
}

std::string countdownLabel(const CountdownParts& p) {
  return padded(p.hours, 1) + ":" + padded(p.minutes, 2) + ":" + padded(static_cast<long long>(p.seconds), 2);
}

float EnergyRefill::checkDate() {
  TimeMaster* tm = TimeMaster::instance.get();
  return tm ? tm->CheckDate() : 0.0f;
}

void EnergyRefill::saveDate() {
  if (TimeMaster* tm = TimeMaster::instance.get()) tm->SaveDate();
}

void EnergyRefill::writeCountdown() {
  const CountdownParts p = countdownParts(gametimer);
  seconds = p.seconds;
  minutes = p.minutes;
  hours = p.hours;
  setText(gametimertxt, countdownLabel(p));
}

zv::Image* EnergyRefill::bar(int i) const {
  zv::GameObject* row = energybars.get();
  if (!row || i < 0) return nullptr;
  zv::GameObject* b = row->child(static_cast<size_t>(i));
  return b ? b->getComponent<zv::Image>() : nullptr;
}

// --- one bar back -------------------------------------------------------------

void EnergyTag::start() {
  instance = this;
  energyrefillcnt = keys::energycount.get();
  zv::log().info(std::to_string(energyrefillcnt));
  gametimer -= checkDate();
}

void EnergyTag::fixedUpdate() {
  if (keys::energycount.get() < 0) return;
  // The count is read again before every pass: a refill lowers it. The row
  // has ten bars whatever a damaged store says the count is.
  const int bars = energybars ? static_cast<int>(energybars->childCount()) : 0;
  for (int i = 0; i < bars && i <= keys::energycount.get(); ++i) {
    zv::Image* img = bar(i);
    if (!img || img->enabled()) continue;
    if (!oncecheck) {
      gametimer = kRefillSeconds - checkDate();
      oncecheck = true;
    }
    // Once per hidden bar: with k bars hidden the countdown runs k times as fast.
    gametimer -= zv::gameTime().fixedDeltaTime();
    writeCountdown();
    if (gametimer > 0.0f) continue;
    gametimer = 0.0f;
    if (once) continue;
    // An empty row that has waited five hours fills whole in this step. One
    // bar first would write a new stamp and start the five hours again, and
    // which of the two steps runs first is not fixed: the whole row wins.
    if (fullRefillDue()) return;
    energyrefillcnt = keys::energycount.get() - 1;
    keys::energycount.set(energyrefillcnt);
    img->setEnabled(true);
    saveDate();
    gametimer = 0.0f - checkDate();
    once = true;
  }
}

bool EnergyTag::fullRefillDue() const {
  zv::GameObject* last = energybars ? energybars->child(9) : nullptr;
  const EnergyTag1* full = last ? last->getComponent<EnergyTag1>() : nullptr;
  if (!full || !full->isActiveAndEnabled() || full->once) return false;
  const zv::Image* img = full->getComponent<zv::Image>();
  return img && !img->enabled() && checkDate() >= EnergyTag1::kFullRefillSeconds;
}

void EnergyTag::timer() { gametimer = kRefillSeconds; }

// --- the whole row back ---------------------------------------------------------

zv::LocalNotification EnergyTag1::fullNotification() {
  zv::LocalNotification n;
  n.id = 1;
  n.delayMs = 18'000'000;
  n.title = "Energy Bar is full!";
  n.text = "Come and clear out enemies by taking them down, and clean the city";
  n.accent = {255, 68, 68, 255};
  n.sound = n.vibration = n.lights = true;
  n.largeIcon = "app_icon";
  n.channel = "default";
  return n;
}

void EnergyTag1::start() {
  instance = this;
  energyrefillcnt = keys::energycount.get();
  gametimer -= checkDate();
  if (gametimer <= 0.0f) gametimer = 0.0f;
}

void EnergyTag1::fixedUpdate() {
  zv::Image* own = getComponent<zv::Image>();
  if (!own || own->enabled()) return;
  if (!oncecheck) {
    gametimer = kFullRefillSeconds;
    // Five hours from now, not from the stamp, once per visit; id 1 replaces
    // the schedule of an earlier visit.
    engine().service<zv::Notifications>().schedule(fullNotification());
    gametimer = kFullRefillSeconds - checkDate();
    oncecheck = true;
  }
  gametimer -= zv::gameTime().fixedDeltaTime();
  writeCountdown();
  if (gametimer > 0.0f) return;
  gametimer = 0.0f;
  if (once) return;
  keys::energycount.set(-1);
  energyrefillcnt = -1;
  own->setEnabled(true);
  for (int i = 0; i <= 8; ++i)
    if (zv::Image* img = bar(i)) img->setEnabled(true);
  saveDate();
  gametimer = 0.0f - checkDate();
  once = true;
}

void EnergyTag1::timer() { gametimer = kFullRefillSeconds; }

// --- registration -----------------------------------------------------------------

namespace {
template <class T>
void describeRefill(zv::ClassBuilder<T>& b) {
  b.op("timer", &T::timer);
  b.template field<zv::Ref<zv::GameObject>>("energybars", &T::energybars);
  b.template field<float>("gametimer", &T::gametimer);
  b.template field<zv::Ref<zv::Text>>("gametimertxt", &T::gametimertxt);
  b.template field<float>("seconds", &T::seconds);
  b.template field<int>("minutes", &T::minutes);
  b.template field<int>("hours", &T::hours);
  b.template field<int>("energyrefillcnt", &T::energyrefillcnt);
  b.template field<bool>("once", &T::once);
  b.template field<bool>("oncecheck", &T::oncecheck);
  b.staticField("instance", &T::instance);
}
}  // namespace

ZV_REGISTER(EnergyTag) { describeRefill(b); }
ZV_REGISTER(EnergyTag1) { describeRefill(b); }

ZV_STATIC_RESET {
  EnergyTag::instance = nullptr;
  EnergyTag1::instance = nullptr;
}
