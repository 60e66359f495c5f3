/*
 * Both functions null-check their receiver, then hand the operation name on to zv::sendMessage.
 */
#include "core/ad_calls.hpp"

#include "ads/ads_manager.hpp"
#include "platform/object/game_object.hpp"
#include "platform/schedule/messages.hpp"

void askAdManager(std::string_view op) {
  if (AdsManager* ads = AdsManager::Instance()) zv::sendMessage(ads->gameObject(), op);
}

void callOn(zv::GameObject* target, std::string_view op) {
  if (target) zv::sendMessage(*target, op);
}
