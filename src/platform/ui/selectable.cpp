/*
 * Keeps the press state behind the tint: pressed needs both flags, so sliding off a control drops
 * the pressed look and sliding back restores it until release.
 */
#include "platform/ui/selectable.hpp"

#include "platform/object/register.hpp"
#include "platform/ui/graphic.hpp"

ZV_REGISTER_AS(zv::Selectable, "Selectable") {
  b.field("interactable", &zv::Selectable::interactable);
  b.field("targetGraphic", &zv::Selectable::targetGraphic);
  b.field("pressedScale", &zv::Selectable::pressedScale);
}

namespace zv {

bool Selectable::isInteractable() const { return interactable && isActiveAndEnabled(); }

Color Selectable::currentTint() const {
  // Tested first, so a control made non-interactable mid-press shows disabledColor although
  // pressed_ is still set.
  if (!isInteractable()) return disabledColor;
  if (isPressed()) return pressedColor;
  return normalColor;
}

void Selectable::awake() {
  if (!targetGraphic) targetGraphic = getComponent<Graphic>();
}

void Selectable::pointerDown(Vec2) {
  pressed_ = true;
  pointerOver_ = true;
}
void Selectable::pointerDrag(Vec2, bool over) { pointerOver_ = over; }
void Selectable::pointerUp(Vec2, bool) {
  pressed_ = false;
  pointerOver_ = false;
}
void Selectable::pointerCancel() {
  pressed_ = false;
  pointerOver_ = false;
}
// Drops a press in progress, so it does not survive into the next enable.
void Selectable::onDisable() { pointerCancel(); }

}  // namespace zv
