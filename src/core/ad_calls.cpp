#include "core/ad_calls.hpp"

#include "ads/ads_manager.hpp"
#include "platform/engine/engine.hpp"
#include "platform/object/world.hpp"
#include "platform/schedule/messages.hpp"

void askAdManager(std::string_view op) {
  AdsManager* ads = AdsManager::_instance.get();
  if (!ads) ads = zv::currentWorld().findObjectOfType<AdsManager>(true);
  if (ads) zv::sendMessage(ads->gameObject(), op);
}

void callOn(zv::GameObject* target, std::string_view op) {
  if (target) zv::sendMessage(*target, op);
}
