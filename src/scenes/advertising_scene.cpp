/*
 * Two builders that each put one object with one component into the given world: an ad manager,
 * and a hook whose public fields receive the unit ids, loading time and screen positions.
 */
#include "scenes/advertising_scene.hpp"

#include "ads/ad_initialize.hpp"
#include "ads/ads_manager.hpp"
#include "assets/house_adverts.hpp"
#include "platform/object/world.hpp"

void placeAdManager(zv::World& world) {
  // The content is handed over before the manager is created, so the house adverts already have it
  // when the manager begins.
  zv::setHouseAdContent(makeHouseAdContent());
  world.create("AdsManager").addComponent<AdsManager>();
}

void placeAdHook(zv::World& world) {
  adInitialize& hook = world.create("adInitialize").addComponent<adInitialize>();
  // The house network's units. A phone build puts the network's own ids here.
  hook.BannerId = "zarvenko-house-banner";
  hook.InterstitialId = "zarvenko-house-interstitial";
  hook.orvidid = "zarvenko-house-videos";
  hook.admobRewardedVideo = "zarvenko-house-rewarded";
  hook.smallNativeID = "zarvenko-house-native-small";
  hook.mediumNativeID = "zarvenko-house-native-medium";
  hook.largeNativeID = "zarvenko-house-native-large";
  hook.loadingtime = 6.0f;
  hook.smallNativePosition = zv::AdPosition::BottomLeft;
  hook.mediumNativePosition = zv::AdPosition::BottomRight;
  hook.largeNativePosition = zv::AdPosition::Center;
}
