// The ad hook: the first of the run sets every advert up and moves the start
// scene on; later ones only forward; its delayed calls go with its scene.
#include <gtest/gtest.h>

#include "ads/ad_initialize.hpp"
#include "ads/ads_manager.hpp"
#include "ads_fixture.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/services/screen_sleep.hpp"

namespace {

using zv::HouseAds;

// Follows the ad hook through the start scene by game seconds: setup, banner, interstitial, then
// the move to the menu. The first hook clears the static initializeOnce, and a later hook then
// leaves the adverts as they are. The ad manager outlives the scene change, so tests compare its
// address and its views to see that nothing was built twice. Delays are measured in game time,
// which stops while an interstitial is open.
class AdHook : public AdsFixture {
 public:
  // The run's ad manager; the test stops when there is none.
  AdsManager* runs() { return AdsManager::Instance(); }
  const std::string& scene() { return engine->scenes().currentName(); }
};

TEST_F(AdHook, TheStartSceneSetsTheAdvertsUpAndMovesOnAfterItsInterstitial) {
  engine->scenes().loadNow("Start");
  frames(1);
  ASSERT_NE(runs(), nullptr);
  // Kept across the scene change, so that its address can be compared with the manager found in
  // the menu.
  AdsManager& m = *runs();
  EXPECT_TRUE(AdsManager::BannerAtLeft);
  EXPECT_FALSE(adInitialize::initializeOnce);
  EXPECT_EQ(zv::sleepTimeout(), zv::SleepTimeout::NeverSleep);
  EXPECT_TRUE(m.bannerView && m.interstitial && m.nativeExpressAdView && m.nativeExpressAdViewMedium &&
              m.nativeExpressAdViewLarge);
  EXPECT_TRUE(ads().isInitialized());
  seconds(1.1);
  EXPECT_TRUE(m.bannerView->isVisible());
  EXPECT_FALSE(m.nativeExpressAdView->isVisible()) << "native views load hidden";

  seconds(2.7);  // 3.8 s in
  EXPECT_EQ(ads().onTop(), HouseAds::OnTop::None);
  // The interstitial was still missing at 3.8 s and is there at 4.1 s, which brackets a delay of
  // four seconds.
  seconds(0.3);
  EXPECT_EQ(ads().onTop(), HouseAds::OnTop::Interstitial);
  // Game time stands under the interstitial: the scene waits for it.
  seconds(5);
  EXPECT_EQ(scene(), "Start");
  ASSERT_TRUE(ads().pressClose());
  // The five seconds under the advert do not count. Game time stands at about 4.1 s on closing, so
  // this wait ends at 5.9 s and the next at 6.2 s, around a move at six seconds.
  seconds(1.8);
  EXPECT_EQ(scene(), "Start");
  seconds(0.3);
  EXPECT_EQ(scene(), "Menu");
  frames(2);
  EXPECT_EQ(AdsManager::Instance(), &m) << "the menu's own copy gave way";
}

TEST_F(AdHook, ALaterHookOnlySetsTheTimeScale) {
  engine->scenes().loadNow("Start");
  frames(1);
  ASSERT_NE(runs(), nullptr);
  AdsManager& m = *runs();
  zv::BannerView* banner = m.bannerView.get();
  // Stopped on purpose, so that the later hook's one remaining effect, setting the scale to 1, can
  // be seen.
  engine->time().setTimeScale(0.0f);
  adInitialize& later = world().create("LaterHook").addComponent<adInitialize>();
  // A different id would show up as a new banner object if this hook ran the setup again.
  later.BannerId = "another-banner";
  frames(1);
  EXPECT_FLOAT_EQ(engine->time().timeScale(), 1.0f);
  EXPECT_EQ(m.bannerView.get(), banner);
  EXPECT_FALSE(later.isInvoking("ShowNextLevel"));
  EXPECT_FALSE(later.isInvoking("ShowInterstitial"));
}

TEST_F(AdHook, AnEmptyMediumIdLeavesTheMediumViewOut) {
  {
    zv::World::BuildScope scope(world());
    world().create("AdsManager").addComponent<AdsManager>();
    adInitialize& hook = world().create("Hook").addComponent<adInitialize>();
    hook.BannerId = "banner";
    hook.smallNativeID = "small";
    hook.largeNativeID = "large";
  }
  frames(1);
  ASSERT_NE(runs(), nullptr);
  AdsManager& m = *runs();
  EXPECT_TRUE(m.nativeExpressAdView);
  EXPECT_FALSE(m.nativeExpressAdViewMedium);
  EXPECT_TRUE(m.nativeExpressAdViewLarge);
  // The heights tell the views apart: 80 for the small one and 250 for the large one, so mixed-up
  // ids or sizes would be noticed.
  EXPECT_EQ(m.nativeExpressAdView->size().height, 80);
  EXPECT_EQ(m.nativeExpressAdViewLarge->size().height, 250);
  seconds(1.1);
  EXPECT_TRUE(m.bannerView->isVisible());
}

TEST_F(AdHook, LeavingTheStartSceneEarlyDropsItsDelayedCalls) {
  // This scene builds nothing, so an advert or a scene change seen in it could only come from
  // calls left over from the start scene.
  zv::SceneRegistry::get().add({-1, "AdsTestElsewhere", [](zv::World&) {}});
  engine->scenes().loadNow("Start");
  // Two seconds is before the interstitial is due at four. The six seconds after the change go
  // past both that moment and the move to the menu.
  seconds(2);
  engine->scenes().loadNow("AdsTestElsewhere");
  seconds(6);
  EXPECT_EQ(ads().onTop(), HouseAds::OnTop::None);
  EXPECT_EQ(scene(), "AdsTestElsewhere");
}

}  // namespace
