/*
 * Checks at start and again on each fixed step whether the card's button is interactable, and if
 * so disables the image on child 1; missing parts are skipped.
 */
#include "menus/card_lock.hpp"

#include "platform/object/game_object.hpp"
#include "platform/object/register.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/image.hpp"

void LockUnlock::unlockIfPressable() {
  zv::Button* b = getComponent<zv::Button>();
  if (!b || !b->interactable) return;
  if (zv::GameObject* lock = gameObject().child(1))
    if (zv::Image* img = lock->getComponent<zv::Image>()) img->setEnabled(false);
}

ZV_REGISTER(LockUnlock) {}
