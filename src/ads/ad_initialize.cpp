/*
 * Sets up the adverts once per run from a scene object's settings, then passes later requests on
 * to the ad manager. awake does the setup behind a static flag and schedules the interstitial and
 * the scene change. Each request looks the manager up afresh and does nothing when there is none.
 */
#include "ads/ad_initialize.hpp"

#include "ads/ads_manager.hpp"
#include "platform/engine/engine.hpp"
#include "platform/object/register.hpp"
#include "platform/object/statics.hpp"
#include "platform/services/screen_sleep.hpp"

bool adInitialize::initializeOnce = true;

void adInitialize::awake() {
  // Done ahead of the guard, so every hook brings game time back to normal speed, not just the
  // first.
  zv::gameTime().setTimeScale(1.0f);
  if (!initializeOnce) return;
  // The flag is static and outlives the scene, so a second hook stops at the guard and schedules
  // no scene change either.
  initializeOnce = false;
  AdsManager::BannerAtLeft = true;
  if (AdsManager* ads = AdsManager::Instance()) {
    // An empty id is allowed in each of these calls: the manager leaves that unit out. The native
    // calls take the width before the height.
    ads->initAdmobBanner(BannerId);
    ads->initAdmobInterstitial(InterstitialId);
    ads->InitOrvidadd(orvidid);
    ads->initSmallNativeAd(smallNativeID, smallwidth, smallheight, smallNativePosition);
    ads->initMediumNativeAd(mediumNativeID, mediumwidth, mediumheight, mediumNativePosition);
    ads->initLargeNativeAd(largeNativeID, largewidth, largeheight, largeNativePosition);
  }
  // Delayed calls belong to this object: leaving the scene early drops them.
  invoke("ShowInterstitial", loadingtime - 2.0f);
  // With the default loading time of 6 the interstitial is asked for at 4 s and the next scene
  // loads at 6 s.
  invoke("ShowNextLevel", loadingtime);
  zv::setSleepTimeout(zv::SleepTimeout::NeverSleep);
  // The banner was created hidden, so it needs this call to appear. The native views stay hidden
  // until they are asked for by name.
  if (AdsManager* ads = AdsManager::Instance()) ads->showBanner();
}

void adInitialize::ShowNextLevel() {
  // Goes by scene order, from index 0 to index 1 for example, and does not wrap round, so another
  // scene must follow this one.
  engine().scenes().load(engine().scenes().currentIndex() + 1);
}

void adInitialize::ShowInterstitial() {
  if (AdsManager* ads = AdsManager::Instance()) ads->ShowInterstitail();
}

void adInitialize::showAdmobInterstitial() { ShowInterstitial(); }

void adInitialize::hideInterstitial() {
  // Withdraws a show that is still waiting for its load; an interstitial already on screen is not
  // closed.
  if (AdsManager* ads = AdsManager::Instance()) ads->HideAdmobInterstitial();
}

void adInitialize::requestAdmobRewarded() {
  // Only loads the video. The manager remembers the id and uses it again for later reloads.
  if (AdsManager* ads = AdsManager::Instance()) ads->RequestRewardBasedVideo(admobRewardedVideo);
}

void adInitialize::showAdmobBanner() {
  if (AdsManager* ads = AdsManager::Instance()) ads->showBanner();
}

void adInitialize::hideMediumNativeAd() {
  if (AdsManager* ads = AdsManager::Instance()) ads->hideMediumNativeAd();
}

void adInitialize::hideLargeNativeAd() {
  if (AdsManager* ads = AdsManager::Instance()) ads->hideLargeNativeAd();
  zv::log().info("hide large native ad");
}

ZV_REGISTER(adInitialize) {
  b.field("BannerId", &adInitialize::BannerId);
  b.field("InterstitialId", &adInitialize::InterstitialId);
  b.field("orvidid", &adInitialize::orvidid);
  b.field("heyzappid", &adInitialize::heyzappid);
  b.field("admobRewardedVideo", &adInitialize::admobRewardedVideo);
  b.field("loadingtime", &adInitialize::loadingtime);
  b.field("smallNativeID", &adInitialize::smallNativeID);
  b.field("smallheight", &adInitialize::smallheight);
  b.field("smallwidth", &adInitialize::smallwidth);
  b.field("mediumNativeID", &adInitialize::mediumNativeID);
  b.field("mediumheight", &adInitialize::mediumheight);
  b.field("mediumwidth", &adInitialize::mediumwidth);
  b.field("largeNativeID", &adInitialize::largeNativeID);
  b.field("largeheight", &adInitialize::largeheight);
  b.field("largewidth", &adInitialize::largewidth);
  b.staticField("initializeOnce", &adInitialize::initializeOnce);
  b.field("smallNativePosition", &adInitialize::smallNativePosition);
  b.field("mediumNativePosition", &adInitialize::mediumNativePosition);
  b.field("largeNativePosition", &adInitialize::largeNativePosition);
  b.op("ShowNextLevel", &adInitialize::ShowNextLevel);
  b.op("ShowInterstitial", &adInitialize::ShowInterstitial);
  b.op("showAdmobInterstitial", &adInitialize::showAdmobInterstitial);
  b.op("hideInterstitial", &adInitialize::hideInterstitial);
  b.op("requestAdmobRewarded", &adInitialize::requestAdmobRewarded);
  b.op("showAdmobBanner", &adInitialize::showAdmobBanner);
  b.op("hideMediumNativeAd", &adInitialize::hideMediumNativeAd);
  b.op("hideLargeNativeAd", &adInitialize::hideLargeNativeAd);
  b.op("showlargeNativeAd", &adInitialize::showlargeNativeAd);
  b.op("hideSmallNativeAd", &adInitialize::hideSmallNativeAd);
  b.op("hideAdmobBanner", &adInitialize::hideAdmobBanner);
}

// A static keeps its value between runs in one process, so it is put back for the next run's first
// hook to do the setup.
ZV_STATIC_RESET { adInitialize::initializeOnce = true; }
