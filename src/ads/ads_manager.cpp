#include "ads/ads_manager.hpp"

#include "platform/object/register.hpp"
#include "platform/object/statics.hpp"

zv::Ref<AdsManager> AdsManager::_instance;
bool AdsManager::BannerAtLeft = false;

ZV_REGISTER(AdsManager) {
  b.staticField("_instance", &AdsManager::_instance);
  b.staticField("BannerAtLeft", &AdsManager::BannerAtLeft);
}

ZV_STATIC_RESET {
  AdsManager::_instance = nullptr;
  AdsManager::BannerAtLeft = false;
}
