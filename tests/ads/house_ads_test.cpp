// The house-ad backend as the game sees it through the two advert services:
// fetch times and failures, events on the loop, one full-screen advert at a
// time, the game held under it, and a scene change taking it down.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads_fixture.hpp"
#include "platform/scene/scene_manager.hpp"

namespace {

using zv::AdReadiness;
using zv::HouseAds;
using zv::ShowResult;

// The tests drive the backend directly, without an AdsManager, so what they check holds for
// whoever calls the service.
class HouseAdsTest : public AdsFixture {
 public:
  // An interstitial with a log of its events.
  std::unique_ptr<zv::InterstitialAd> interstitial(std::vector<std::string>& events) {
    // The handlers keep a reference to `events`, so the caller must declare the vector before the
    // returned advert; the advert is then destroyed first and no handler can write to a dead
    // vector.
    auto ad = ads().createInterstitial("unit");
    ad->events.loaded.connect(this, [&events] { events.push_back("loaded"); });
    ad->events.failedToLoad.connect(this, [&events](const zv::AdFailure& f) { events.push_back("failed " + f.message); });
    ad->events.opening.connect(this, [&events] { events.push_back("opening"); });
    ad->events.closed.connect(this, [&events] { events.push_back("closed"); });
    return ad;
  }
  // The video service ready with a video.
  void videoReady() {
    ads().initialize("game", false);
    seconds(1.1);
    // A failed ASSERT leaves only this helper and not the test that called it, so the caller's
    // later checks still run.
    ASSERT_TRUE(ads().isReady());
  }
};

// Each case checks just before and just after the expected moment: a slow fetch is still silent at
// 7.9 s and has loaded by 8.1 s. An offline fetch fails after the same second that an online one
// needs.
TEST_F(HouseAdsTest, AFetchTakesTheNetworksTimeAndOfflineFails) {
  struct Case {
    AdReadiness readiness;
    double notYet, done;
    const char* outcome;
  };
  const Case cases[] = {
      {AdReadiness::Online, 0.9, 1.1, "loaded"},
      {AdReadiness::Slow, 7.9, 8.1, "loaded"},
      {AdReadiness::Offline, 0.9, 1.1, "failed Network Error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(zv::adReadinessName(c.readiness));
    fresh();
    ads().setReadiness(c.readiness);
    std::vector<std::string> events;
    auto ad = interstitial(events);
    ad->loadAd({});
    ad->loadAd({});  // a second request joins the first
    EXPECT_TRUE(events.empty()) << "events never come from inside the call";
    seconds(c.notYet);
    EXPECT_TRUE(events.empty());
    seconds(c.done - c.notYet);
    // Comparing the whole list also proves that the doubled request gave a single event.
    EXPECT_EQ(events, std::vector<std::string>{c.outcome});
    EXPECT_EQ(ad->isLoaded(), c.readiness != AdReadiness::Offline);
  }
}

// Connecting again with the same owner, here `this`, replaces the earlier handler instead of
// adding one. Code that connects on every request relies on this, or it would handle one event
// several times.
TEST_F(HouseAdsTest, AHandlerConnectedAgainRunsOncePerEvent) {
  auto& video = ads().rewardBasedVideo();
  int loaded = 0;
  for (int i = 0; i < 3; ++i) video.events.loaded.connect(this, [&loaded] { ++loaded; });
  video.loadAd({}, "rewarded");
  seconds(1.1);
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(video.events.loaded.handlerCount(), 1u);
}

// A loaded interstitial is good for one showing: isLoaded() turns false as soon as it is on
// screen, and a later show() without a new load does nothing.
TEST_F(HouseAdsTest, TheInterstitialClosesOnlyOnceItsButtonShowsAndIsSpent) {
  std::vector<std::string> events;
  auto ad = interstitial(events);
  ad->loadAd({});
  seconds(1.1);
  ad->show();
  frames(1);
  EXPECT_EQ(ads().onTop(), HouseAds::OnTop::Interstitial);
  EXPECT_FALSE(ad->isLoaded());
  // With the frame above this is still short of three seconds, so there is no button and a press
  // is refused. The next 0.3 s goes past that limit.
  seconds(2.8);
  EXPECT_FALSE(ads().closeButtonShown());
  EXPECT_FALSE(ads().pressClose());
  seconds(0.3);
  // closeButtonRect() is empty until the button shows, so it has to be checked before it is
  // dereferenced for the tap.
  ASSERT_TRUE(ads().closeButtonRect().has_value());
  // A tap on the button, as the player would.
  tap(ads().closeButtonRect()->center());
  EXPECT_EQ(ads().onTop(), HouseAds::OnTop::None);
  EXPECT_EQ(events, (std::vector<std::string>{"loaded", "opening", "closed"}));
  ad->show();
  frames(1);
  EXPECT_EQ(ads().onTop(), HouseAds::OnTop::None) << "a shown interstitial must be fetched again";
}

TEST_F(HouseAdsTest, AVideoEndsFinishedSkippedOrFailed) {
  struct Case {
    const char* how;
    double watch;  // seconds before the skip button is pressed; < 0: none
    bool ready;
    ShowResult expected;
  };
  const Case cases[] = {
      {"played to the end", -1.0, true, ShowResult::Finished},
      {"skipped after 5 s", 5.1, true, ShowResult::Skipped},
      {"not ready", -1.0, false, ShowResult::Failed},
  };
  // In the case that is not ready the service was never initialised. No advert opens,
  // untilClosed() returns at once, and the Failed result still comes through the callback on the
  // next frame.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    fresh();
    if (c.ready) videoReady();
    std::vector<ShowResult> results;
    ads().show("rewardedVideo", {[&results](ShowResult r) { results.push_back(r); }});
    if (c.watch >= 0.0) {
      seconds(4.8);
      EXPECT_FALSE(ads().pressClose()) << "no skip before 5 s";
      // Watching 5.1 s is split into 4.8 and 0.3, so one run sees the press refused before five
      // seconds and accepted after.
      seconds(c.watch - 4.8);
      EXPECT_TRUE(ads().pressClose());
    }
    untilClosed();
    frames(1);
    EXPECT_EQ(results, std::vector<ShowResult>{c.expected});
  }
}

// Initialising succeeds without a network; what is missing is the video. Callers must therefore
// ask isReady() and not take isInitialized() as a sign that one can be shown.
TEST_F(HouseAdsTest, OfflineNoVideoIsEverReady) {
  ads().setReadiness(AdReadiness::Offline);
  ads().initialize("game", false);
  seconds(5);
  EXPECT_TRUE(ads().isInitialized());
  EXPECT_FALSE(ads().isReady());
  // Back on line, the service fills its store by itself.
  ads().setReadiness(AdReadiness::Online);
  // No call asks for a video again, so the service has to retry and finish the fetch within this
  // time.
  seconds(2.1);
  EXPECT_TRUE(ads().isReady());
}

// The hold is kept apart from the time scale. Game time stops while timeScale() still reads what
// the game set, so closing the advert cannot wake a screen that was frozen at 0.
TEST_F(HouseAdsTest, TheGameIsHeldUnderAFullScreenAdvertAndResumesAsItWas) {
  for (float scale : {1.0f, 0.0f}) {  // playing, and a frozen result screen
    SCOPED_TRACE(scale);
    fresh();
    videoReady();
    engine->time().setTimeScale(scale);
    double before = engine->time().time();
    ads().show();
    input().keyEvent(zv::Key::Space, true);
    frames(1);
    EXPECT_FALSE(input().getKeyDown(zv::Key::Space)) << "the key went under the advert";
    EXPECT_TRUE(input().blocked());
    // The release is sent while the advert is still up, so that the key does not remain down for
    // the part after it.
    input().keyEvent(zv::Key::Space, false);
    seconds(3);
    EXPECT_DOUBLE_EQ(engine->time().time(), before);
    EXPECT_FLOAT_EQ(engine->time().timeScale(), scale) << "the scale the game set reads unchanged";
    untilClosed();
    EXPECT_FALSE(input().blocked());
    seconds(1);
    // One second after the close, game time has moved by about 1.0 at scale 1 and by nothing at
    // scale 0. The tolerance of 0.05 is three frames at 60 a second.
    EXPECT_NEAR(engine->time().time() - before, scale * 1.0, 0.05);
  }
}

// A video was ready, so Failed comes from the screen being taken. The second request is refused
// rather than queued, and the first advert stays up.
TEST_F(HouseAdsTest, OneFullScreenAdvertAtATime) {
  videoReady();
  std::vector<std::string> events;
  auto ad = interstitial(events);
  ad->loadAd({});
  seconds(1.1);
  ad->show();
  frames(1);
  std::vector<ShowResult> results;
  ads().show({}, {[&results](ShowResult r) { results.push_back(r); }});
  frames(1);
  EXPECT_EQ(ads().onTop(), HouseAds::OnTop::Interstitial);
  EXPECT_EQ(results, std::vector<ShowResult>{ShowResult::Failed});
}

// load() and loadAsync() wait for the hold to end, whereas loadNow() goes through and must take
// the advert with it, or the new scene would start with its time stopped.
TEST_F(HouseAdsTest, ASceneChangeTakesAnOpenAdvertDown) {
  zv::SceneRegistry::get().add({-1, "AdsTestRoom", [](zv::World&) {}});
  videoReady();
  std::vector<ShowResult> results;
  ads().show({}, {[&results](ShowResult r) { results.push_back(r); }});
  frames(1);
  // A load the game asks for waits while the game is held ...
  auto load = engine->scenes().loadAsync("AdsTestRoom");
  frames(10);
  EXPECT_FALSE(load->isDone);
  engine->scenes().load("AdsTestRoom");
  frames(10);
  EXPECT_NE(engine->scenes().currentName(), "AdsTestRoom");
  // ... an immediate one does not, and closes the video.
  engine->scenes().loadNow("AdsTestRoom");
  EXPECT_EQ(ads().onTop(), HouseAds::OnTop::None);
  EXPECT_FALSE(engine->time().held());
  // The advert and the hold are gone as soon as loadNow() returns, but the callback runs from the
  // loop and needs this frame to report Skipped.
  frames(1);
  EXPECT_EQ(results, std::vector<ShowResult>{ShowResult::Skipped});
}

// The load is postponed, not dropped: one frame after the advert closes the requested scene is
// current.
TEST_F(HouseAdsTest, ALoadAskedForUnderAnAdvertFollowsItsClose) {
  zv::SceneRegistry::get().add({-1, "AdsTestAfter", [](zv::World&) {}});
  videoReady();
  ads().show();
  frames(1);
  engine->scenes().load("AdsTestAfter");
  seconds(5.1);
  EXPECT_NE(engine->scenes().currentName(), "AdsTestAfter");
  ASSERT_TRUE(ads().pressClose());
  frames(1);
  EXPECT_EQ(engine->scenes().currentName(), "AdsTestAfter");
}

TEST_F(HouseAdsTest, AUnitLetGoWhileOnScreenTakesItsAdvertAndEventsWithIt) {
  std::vector<std::string> events;
  auto ad = interstitial(events);
  ad->loadAd({});
  seconds(1.1);
  ad->show();
  // The unit is destroyed before a frame has run, so the opening event is still waiting. It must
  // be discarded with the unit, and no closed event may follow, which leaves "loaded" as the sole
  // entry.
  ad.reset();
  frames(1);
  EXPECT_EQ(ads().onTop(), HouseAds::OnTop::None);
  EXPECT_FALSE(engine->time().held());
  EXPECT_EQ(events, std::vector<std::string>{"loaded"});
}

}  // namespace
