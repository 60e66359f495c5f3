/*
 * Copies the stored coin count into the text on the same object every frame, without caching.
 */
#include "menus/coins_label.hpp"

#include <string>

#include "core/game_keys.hpp"
#include "platform/object/register.hpp"
#include "platform/ui/text.hpp"

void CoinsLabel::update() {
  if (zv::Text* t = getComponent<zv::Text>()) t->text = std::to_string(keys::Coins.get());
}

ZV_REGISTER(CoinsLabel) {}
