// The ad manager: one per run, the run counter, the interstitial's pending
// show, the native views, the mobile rewarded video and the paying video's
// payout by the screens' requests.
#include <gtest/gtest.h>

#include <string>

#include "ads/ads_manager.hpp"
#include "ads_fixture.hpp"
#include "core/game_keys.hpp"
#include "core/level_check.hpp"
#include "menus/levels_handler.hpp"
#include "menus/main_menu.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/ui/button.hpp"

namespace {

using zv::HouseAds;
using zv::ShowResult;

// Time is stepped by hand in these tests: seconds(1.1) outlasts the one-second online fetch, and
// frames(1) lets the loop deliver what a call has queued.
class AdsManagerTest : public AdsFixture {};

// Played goes up by one per run, while Rate is written only where it was absent. With Rate 0 and
// Played 5 the run ends at 0 and 6, so a prompt turned down is not raised again.
TEST_F(AdsManagerTest, TheFirstStartCountsTheRunForTheRatingPrompt) {
  struct Case {
    const char* run;
    int rate;  // -1: absent
    int played;
    int rateAfter, playedAfter;
  };
  const Case cases[] = {
      {"first run", -1, -1, 1, 1},
      {"prompt turned down", 0, 5, 0, 6},
      {"prompt still due", 1, 2, 1, 3},
  };
  // fresh() has to come before the keys are set. Otherwise the first manager and the stored counts
  // of one case would reach into the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.run);
    fresh();
    // A negative value skips the set call, so the key stays absent rather than holding -1. That
    // absence is what the first-run case depends on.
    if (c.rate >= 0) keys::Rate.set(c.rate);
    if (c.played >= 0) keys::Played.set(c.played);
    manager();
    manager("LaterCopy");  // a copy counts nothing
    frames(2);
    EXPECT_EQ(keys::Rate.get(), c.rateAfter);
    EXPECT_EQ(keys::Played.get(), c.playedAfter);
  }
}

// The reference `first` is read after the scene change, so the manager's object must outlive the
// scene it was created in. The copy built by the new scene has to give way without touching the
// banner or the native id already held.
TEST_F(AdsManagerTest, ALaterManagerDestroysItselfAndTheFirstKeepsItsViews) {
  zv::SceneRegistry::get().add({-1, "AdsTestNext", [](zv::World& w) { w.create("Copy").addComponent<AdsManager>(); }});
  AdsManager& first = manager();
  first.initAdmobBanner("banner");
  first.initSmallNativeAd("small", 280, 80, zv::AdPosition::Bottom);
  engine->scenes().loadNow("AdsTestNext");
  frames(2);
  EXPECT_EQ(world().findObjectsOfType<AdsManager>(true).size(), 1u);
  EXPECT_EQ(world().findAny("Copy"), nullptr);
  // This assertion stops the test before the members of `first` are read, should another manager
  // have become the instance.
  ASSERT_EQ(AdsManager::Instance(), &first);
  EXPECT_TRUE(first.bannerView);
  EXPECT_EQ(first.nativeAdID, "small");
}

// Instance() returns the stored pointer or, when that is null, looks for a manager in the world.
// Clearing _instance by hand forces the second way, and before a manager exists the result is
// null.
TEST_F(AdsManagerTest, InstanceFindsAManagerThatNobodyNamedYet) {
  EXPECT_EQ(AdsManager::Instance(), nullptr);
  AdsManager& m = manager();
  AdsManager::_instance = nullptr;
  EXPECT_EQ(AdsManager::Instance(), &m);
}

// A show request made before the fetch ends is kept in showAdmobInsterstitial and honoured by the
// loaded event. Hiding in between must clear the flag, or the advert would open over a screen that
// no longer wants it.
TEST_F(AdsManagerTest, AnInterstitialAskedForEarlyShowsWhenItLoadsUnlessHidden) {
  for (bool hidden : {false, true}) {
    SCOPED_TRACE(hidden ? "hidden in between" : "left to load");
    fresh();
    AdsManager& m = manager();
    m.initAdmobInterstitial("interstitial");
    m.ShowInterstitail();
    frames(1);
    EXPECT_EQ(ads().onTop(), HouseAds::OnTop::None);
    EXPECT_TRUE(m.showAdmobInsterstitial);
    if (hidden) m.HideAdmobInterstitial();
    seconds(1.2);
    // One comparison serves both passes: left to load, the interstitial is on top after 1.2 s;
    // hidden, it is not. The flag ends false either way, so a later load does not show an advert
    // unasked.
    EXPECT_EQ(ads().onTop() == HouseAds::OnTop::Interstitial, !hidden);
    EXPECT_FALSE(m.showAdmobInsterstitial);
  }
}

// The test asks for one load only. The second isLoaded() can therefore be true only because the
// manager's closed handler fetched again.
TEST_F(AdsManagerTest, AClosedInterstitialAsksForTheNext) {
  AdsManager& m = manager();
  m.initAdmobInterstitial("interstitial");
  seconds(1.1);
  m.ShowInterstitail();
  // The close button appears about three seconds after opening, and pressClose() returns false
  // before that.
  seconds(3.1);
  ASSERT_TRUE(ads().pressClose());
  frames(1);
  EXPECT_TRUE(log().contains("interstitial closed."));
  seconds(1.1);
  EXPECT_TRUE(m.interstitial->isLoaded());
}

// The sizes are tried in the order small, medium, large, wherever the words stand in the name. So
// "large then small" gives 0 and "medium large" gives 1, while a name without a known size gives
// -1.
TEST_F(AdsManagerTest, ANativeNameChoosesTheFirstSizeItNames) {
  struct Case {
    const char* name;
    int size;
  };
  const Case cases[] = {{"small", 0}, {"medium", 1}, {"large", 2}, {"medium large", 1},
                        {"large then small", 0}, {"huge", -1}, {"", -1}};
  for (const Case& c : cases) EXPECT_EQ(nativeSizeIndex(c.name), c.size) << c.name;

  AdsManager& m = manager();
  m.initMediumNativeAd("medium", 280, 132, zv::AdPosition::Center);
  m.initLargeNativeAd("large", 280, 250, zv::AdPosition::Bottom);
  seconds(1.1);
  m.showNativeAds("medium large");
  seconds(1.1);
  EXPECT_TRUE(m.nativeExpressAdViewMedium->isVisible());
  // Both units were set up, so the large one staying hidden shows that a name with two sizes opens
  // just the first match.
  EXPECT_FALSE(m.nativeExpressAdViewLarge->isVisible());
  EXPECT_FALSE(m.mediumAdOnce);
}

// An empty id means the unit is never created, and the show calls that follow must cope with the
// null unit. mediumAdOnce stays true because no medium view was shown, in contrast to the test
// above where showing one cleared it.
TEST_F(AdsManagerTest, EmptyIdsLeaveTheirUnitsOut) {
  AdsManager& m = manager();
  m.initAdmobBanner("");
  m.initAdmobInterstitial("");
  m.initMediumNativeAd("", 280, 132, zv::AdPosition::Top);
  m.InitOrvidadd("");
  m.showNativeAds("medium");
  m.ShowInterstitail();
  m.showBanner();
  seconds(1.1);
  EXPECT_FALSE(m.bannerView);
  EXPECT_FALSE(m.interstitial);
  EXPECT_FALSE(m.nativeExpressAdViewMedium);
  EXPECT_TRUE(m.mediumAdOnce);
  EXPECT_FALSE(ads().isInitialized());
}

// Three requests must still give one line per event, so repeated requests may neither stack
// handlers nor start extra fetches.
TEST_F(AdsManagerTest, TheMobileRewardedVideoLogsEachEventOnceAndMarksTheReward) {
  AdsManager& m = manager();
  m.ShowRewardBasedVideo();  // nothing asked for yet
  EXPECT_TRUE(log().contains("Reward based video ad is not ready yet."));
  for (int i = 0; i < 3; ++i) m.RequestRewardBasedVideo("rewarded");
  seconds(1.1);
  EXPECT_EQ(log().count("HandleRewardBasedVideoLoaded event received."), 1u);
  m.ShowRewardBasedVideo();
  untilClosed();
  // The advert is already gone when untilClosed() returns; the further frame lets its last events
  // reach the manager's handlers.
  frames(1);
  for (const char* line : {"HandleRewardBasedVideoOpened event received", "HandleRewardBasedVideoStarted event received",
                           "HandleRewardBasedVideoRewarded event received for 100 coins",
                           "HandleRewardBasedVideoClosed event received"})
    EXPECT_EQ(log().count(line), 1u) << line;
  // The reward is stored as the text "true", not as a number or a bool, so readers of this key
  // must compare strings.
  EXPECT_EQ(keys::GetReward.get(), "true");
  seconds(1.1);  // the closed video asked for the next
  EXPECT_EQ(log().count("HandleRewardBasedVideoLoaded event received."), 2u);
}

// Being offline is not reported at once: the request runs for the normal fetch time and then fails
// with the network's message.
TEST_F(AdsManagerTest, TheMobileRewardedVideoFailsOffline) {
  ads().setReadiness(zv::AdReadiness::Offline);
  AdsManager& m = manager();
  m.RequestRewardBasedVideo("rewarded");
  seconds(1.1);
  EXPECT_TRUE(log().contains("HandleRewardBasedVideoFailedToLoad event received with message: Network Error"));
}

// The screens a payout reaches: the level selection with its row, button and
// network-error panel, and the level set-up with its own.
class Payout : public AdsFixture {
 public:
  // Called only by the tests that look at the level selection. The others leave it out, so a
  // payout must also work with no such screen present. LevelsHandler::instance is set by hand here
  // for the manager to find the handler.
  void screens() {
    zv::GameObject& sel = world().create("LevelSelection");
    levels = &sel.addComponent<LevelsHandler>();
    LevelsHandler::instance = levels;
    selectionBars = &barRow("SelectionBars");
    levels->energybars = selectionBars;
    zv::GameObject& plus = world().create("PlusEnergy");
    selectionPlus = &plus.addComponent<zv::Button>();
    levels->plusenergybtn = selectionPlus;
    zv::GameObject& err = world().create("NetworkError");
    // The panel starts inactive, so finding it active later proves that the manager opened it.
    err.setActive(false);
    levels->videonetworkerrorpanel = &err;
  }
  LevelsHandler* levels = nullptr;
  zv::GameObject* selectionBars = nullptr;
  zv::Button* selectionPlus = nullptr;
};

// energycount falls as energy is gained: 9 is an empty meter and -1 a full one. Each energy
// request takes one off, so two requests turn 9 into 7 and -1 into -3, with no lower limit
// applied. A coin request adds 100, and results other than Finished pay nothing.
TEST_F(Payout, AFinishedVideoPaysWhatTheScreensAskedFor) {
  struct Case {
    const char* asked;
    bool menuCoins, menuEnergy, setupEnergy;
    ShowResult result;
    int count;  // "energycount" before
    int coinsAfter, countAfter;
  };
  const Case cases[] = {
      {"coins", true, false, false, ShowResult::Finished, 3, 100, 3},
      {"energy at an empty meter", false, true, false, ShowResult::Finished, 9, 0, 8},
      {"coins after energy: both", true, true, false, ShowResult::Finished, 5, 100, 4},
      {"energy on both screens: two units", false, true, true, ShowResult::Finished, 9, 0, 7},
      {"energy at a full meter: no floor", false, true, true, ShowResult::Finished, -1, 0, -3},
      {"skipped", true, true, true, ShowResult::Skipped, 9, 0, 9},
      {"failed", true, true, true, ShowResult::Failed, 9, 0, 9},
      {"nothing asked", false, false, false, ShowResult::Finished, 9, 0, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    fresh();
    keys::energycount.set(c.count);
    // The request flags are static, so every case writes all three instead of relying on what the
    // previous case left.
    MainMenu::addcoins = c.menuCoins;
    MainMenu::addenergy = c.menuEnergy;
    LevelCheck::addenergy = c.setupEnergy;
    AdsManager& m = manager();
    m.HandleShowResult(c.result);
    EXPECT_EQ(keys::Coins.get(), c.coinsAfter);
    EXPECT_EQ(keys::energycount.get(), c.countAfter);
    // The requests stay: the next finished video pays them again.
    EXPECT_EQ(MainMenu::addcoins, c.menuCoins);
    EXPECT_EQ(LevelCheck::addenergy, c.setupEnergy);
  }
}

// The bars are redrawn from the new count: bar i shows when i is greater than energycount. At 8
// that leaves bar 9 alone lit, which stands for the one unit just paid.
TEST_F(Payout, EnergyAtAnEmptyMeterRefreshesTheLevelSelection) {
  screens();
  keys::energycount.set(9);
  MainMenu::addenergy = true;
  AdsManager& m = manager();
  m.HandleShowResult(ShowResult::Finished);
  EXPECT_EQ(keys::energycount.get(), 8);
  for (int i = 0; i <= 8; ++i) EXPECT_FALSE(barShown(*selectionBars, i)) << i;
  EXPECT_TRUE(barShown(*selectionBars, 9));
  EXPECT_FALSE(selectionPlus->isInteractable());
  EXPECT_TRUE(log().contains("8"));
}

// The flag is a static member and the manager survives the load, so the payout does not depend on
// the scene in which the player asked for it.
TEST_F(Payout, ARequestOutlivesTheGameplaySceneThatRaisedIt) {
  zv::SceneRegistry::get().add({-1, "AdsTestMenu", [](zv::World&) {}});
  AdsManager& m = manager();
  LevelCheck::addenergy = true;  // raised by the set-up's plus-energy button
  keys::energycount.set(9);
  engine->scenes().loadNow("AdsTestMenu");
  m.HandleShowResult(ShowResult::Finished);
  EXPECT_EQ(keys::energycount.get(), 8);
}

TEST_F(Payout, TheWholeWayFromTheVideoToTheCoins) {
  AdsManager& m = manager();
  m.InitOrvidadd("game");
  seconds(1.1);
  MainMenu::addcoins = true;
  m.Rewardedvideo();
  EXPECT_TRUE(log().contains("hjk"));
  // The video runs longer than these 14 seconds, and the coins must not arrive while it is still
  // playing.
  seconds(14.0);
  EXPECT_EQ(keys::Coins.get(), 0) << "paid before the end";
  untilClosed();
  frames(1);
  EXPECT_EQ(keys::Coins.get(), 100);
}

// The two ways to a video differ when none is ready: Rewardedvideo() opens the level selection's
// error panel, while ShowRewardedOrvidADS() writes to the log.
TEST_F(Payout, NoVideoReadyShowsTheNetworkErrorPanel) {
  screens();
  ads().setReadiness(zv::AdReadiness::Offline);
  AdsManager& m = manager();
  m.InitOrvidadd("game");
  seconds(2);
  MainMenu::addcoins = true;
  m.Rewardedvideo();
  EXPECT_TRUE(levels->videonetworkerrorpanel->activeSelf());
  EXPECT_EQ(ads().onTop(), HouseAds::OnTop::None);
  m.ShowRewardedOrvidADS();
  EXPECT_TRUE(log().contains("OrvidAD Failed to Fetch"));
}

TEST_F(Payout, TheNonPayingVideoLogsItsResult) {
  AdsManager& m = manager();
  m.InitOrvidadd("game");
  seconds(1.1);
  m.ShowRewardedOrvidADS();
  // Skipping is possible from five seconds on, so 5.1 is just enough for pressClose() to work and
  // for the result to be Skipped.
  seconds(5.1);
  ASSERT_TRUE(ads().pressClose());
  frames(1);
  EXPECT_TRUE(log().contains("No award given. Result was :: Skipped"));
  EXPECT_EQ(keys::Coins.get(), 0);
}

}  // namespace
