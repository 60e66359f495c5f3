/*
 * Reports each change of isOn once by comparing it with notified_, the last state reported or
 * silently set. Taps and direct writes both go through setIsOn.
 */
#include "platform/ui/toggle.hpp"

#include "platform/object/register.hpp"
#include "platform/ui/graphic.hpp"

ZV_REGISTER_AS(zv::Toggle, "Toggle") {
  b.base<zv::Selectable>();
  b.field("isOn", &zv::Toggle::isOn);
  b.op("SetIsOn", &zv::Toggle::setIsOn);
}

namespace zv {

void Toggle::awake() {
  Selectable::awake();
  notified_ = isOn;
  if (Graphic* g = graphic.get()) g->setEnabled(isOn);
}

void Toggle::setIsOnWithoutNotify(bool on) {
  isOn = on;
  notified_ = on;
  if (Graphic* g = graphic.get()) g->setEnabled(on);
}

void Toggle::setIsOn(bool on) {
  // Compared with notified_ because refresh passes isOn itself, which would never differ; taken
  // before the next call overwrites notified_. State is stored before listeners run, so they read
  // the new value.
  bool changed = on != notified_;
  setIsOnWithoutNotify(on);
  if (changed) onValueChanged.invoke(on);
}

void Toggle::refresh() {
  if (isOn != notified_) setIsOn(isOn);
}

bool Toggle::bind(Component& target, std::string_view op, std::optional<Value> fixedArg) {
  return onValueChanged.bind(target, op, std::move(fixedArg), "Toggle '" + name() + "'");
}

bool Toggle::activate() {
  if (!isInteractable()) return false;
  setIsOn(!isOn);
  return true;
}

void Toggle::pointerUp(Vec2 pos, bool over) {
  Selectable::pointerUp(pos, over);
  if (over) activate();
}

}  // namespace zv
