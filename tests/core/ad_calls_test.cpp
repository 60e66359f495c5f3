// The mission screens' calls into the ad manager: which call, when, how often.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/ads_manager.hpp"
#include "mission_fixture.hpp"
#include "platform/object/register.hpp"

namespace {

// Writes down every call the screens make, in order.
class RecordingAds : public AdsManager {
  ZV_COMPONENT(RecordingAds)
 public:
  // Static, so a test can read the list without holding the component. Nothing here empties it by
  // itself, so a test clears it before building.
  static std::vector<std::string> calls;
  void ShowInterstitail() { calls.push_back("ShowInterstitail"); }
  void hideBanner() { calls.push_back("hideBanner"); }
  void showBanner() { calls.push_back("showBanner"); }
  void LevelComplete() { calls.push_back("LevelComplete"); }
  void Levelfail() { calls.push_back("Levelfail"); }
  void Rewardedvideo() { calls.push_back("Rewardedvideo"); }
};
std::vector<std::string> RecordingAds::calls;

}  // namespace

ZV_REGISTER(RecordingAds) {
  b.base<AdsManager>();
  b.op("ShowInterstitail", &RecordingAds::ShowInterstitail);
  b.op("hideBanner", &RecordingAds::hideBanner);
  b.op("showBanner", &RecordingAds::showBanner);
  b.op("LevelComplete", &RecordingAds::LevelComplete);
  b.op("Levelfail", &RecordingAds::Levelfail);
  b.op("Rewardedvideo", &RecordingAds::Rewardedvideo);
}

namespace {

using Calls = std::vector<std::string>;

class AdCalls : public MissionFixture {
 public:
  // The recorder has to be in the world before build() and the first frame, because the set-up
  // already makes a call of its own at start.
  void buildWithAds(int mission) {
    RecordingAds::calls.clear();
    world().create("Ads").addComponent<RecordingAds>();
    build(mission, true);
    frames(1);
  }
};

TEST_F(AdCalls, EachScreenMomentAsksForItsAdvert) {
  struct Case {
    const char* moment;
    // A plain function pointer accepts only lambdas without captures, so the fixture comes in as
    // the argument f.
    void (*act)(AdCalls&);
    Calls expected;
  };
  const Case cases[] = {
      {"pause", [](AdCalls& f) { f.ctl->Pausebtn(); }, {"ShowInterstitail", "hideBanner"}},
      {"resume", [](AdCalls& f) { f.ctl->Resumebtn(); }, {"showBanner"}},
      {"restart", [](AdCalls& f) { f.ctl->Restart(); }, {"ShowInterstitail"}},
      {"next level", [](AdCalls& f) { f.ctl->NextLevel(); }, {"ShowInterstitail"}},
      {"main menu", [](AdCalls& f) { f.ctl->MainMenu(); }, {"ShowInterstitail"}},
      {"plus energy", [](AdCalls& f) { f.setup->RefOnPlusEnergybtn(); }, {"Rewardedvideo"}},
      {"plus coins", [](AdCalls& f) { f.setup->RefOnPlusCoinsbtn(); }, {"Rewardedvideo"}},
      {"won", [](AdCalls& f) { f.ctl->targethited = true; f.seconds(30); }, {"LevelComplete"}},
      {"lost", [](AdCalls& f) { f.ctl->wrongcarhit = true; f.seconds(30); }, {"Levelfail"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moment);
    // A row leaves its mission paused, won, lost or on the way to another scene, so the next row
    // has to start over.
    fresh();
    buildWithAds(8);
    EXPECT_EQ(RecordingAds::calls, Calls{"hideBanner"});  // the set-up hides the banner at start
    RecordingAds::calls.clear();
    c.act(*this);
    // Whole lists are compared, so a missing, repeated or reordered call fails. The won and lost
    // rows run for 30 seconds and still allow one call, which rules out a call on each frame.
    EXPECT_EQ(RecordingAds::calls, c.expected);
  }
}

TEST_F(AdCalls, TheRunsAdManagerIsFoundThroughItsStaticFirst) {
  RecordingAds::calls.clear();
  // The object is not called Ads and the static is set before build(), so a lookup by that name
  // cannot explain the calls.
  zv::GameObject& kept = world().create("KeptAds");
  AdsManager::_instance = &kept.addComponent<RecordingAds>();
  build(1);
  frames(1);
  ctl->Pausebtn();
  // The list was not cleared after build(1), so a call made at start would show up here as an
  // extra entry.
  EXPECT_EQ(RecordingAds::calls, (Calls{"ShowInterstitail", "hideBanner"}));
}

}  // namespace
