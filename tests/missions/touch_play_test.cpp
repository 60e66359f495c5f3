// The game played on a phone-sized screen (2340 x 1080) with fingers only:
// no key, no mouse button, every step through the game's own buttons, the
// advert's close button, the aim pad and the zoom slider. Along the way every
// control that shows up is measured through the same hit-testing a real touch
// goes through: a finger must find it anywhere in a square of 48 dp.
//
// The screen is taken as a 6.4-inch phone at 420 dpi, the density Android
// reports for most 2340 x 1080 screens: 2.625 px a dp, so 48 dp is 126 px
// (7.6 mm). Denser screens of the same pixel size only make the controls
// bigger in millimetres.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "core/save_score.hpp"
#include "menus/levels_handler.hpp"
#include "menus/main_menu.hpp"
#include "platform/engine/device_clock.hpp"
#include "platform/input/input.hpp"
#include "platform/input/keys.hpp"
#include "platform/object/world.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/services/house_ads.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/selectable.hpp"
#include "platform/ui/ui_system.hpp"
#include "scenes/autoplay/autoplay_bot.hpp"
#include "support/headless_fixture.hpp"

namespace {

constexpr int kPhoneW = 2340, kPhoneH = 1080;
constexpr float kPxPerDp = 420.0f / 160.0f;
constexpr float kMinTouchPx = 48.0f * kPxPerDp;
// The player's own finger; the bot's fingers have low ids.
constexpr int kFinger = 7;

std::string pathOf(const zv::GameObject& g) {
  std::string p;
  for (const zv::GameObject* o = &g; o; o = o->parent()) p = "/" + o->name() + p;
  return p;
}

class TouchPlay : public zvtest::HeadlessFixture {
 public:
  TouchPlay() : HeadlessFixture({.width = kPhoneW, .height = kPhoneH}) {}

  // A first run of the game, on the title.
  void openTitle(uint64_t seed) {
    fresh({.seed = seed, .width = kPhoneW, .height = kPhoneH});
    // A clock that stands still: the energy row gives nothing back meanwhile.
    engine->clock().setUtcOffset(0);
    engine->clock().setLocal(*zv::DeviceClock::parse("2026-07-01T12:00:00"));
    ASSERT_TRUE(engine->scenes().loadNow("Start"));
  }
  void openMission(int mission, uint64_t seed) {
    fresh({.seed = seed, .width = kPhoneW, .height = kPhoneH});
    LevelsHandler::lvl = mission;
    ASSERT_TRUE(engine->scenes().loadNow("Gameplay"));
  }

  // The reach of `s` through the hit test: how far a finger can be from the
  // middle of its rectangle, left-right and up-down, and still press it.
  struct Reach {
    float width = 0, height = 0;
  };
  Reach reach(zv::Selectable& s) {
    zv::UiSystem& ui = world().system<zv::UiSystem>();
    const zv::Vec2 c = zv::uiScreenRect(s.gameObject()).center();
    auto run = [&](zv::Vec2 dir) {
      float d = 0;
      while (d < 600.0f && ui.selectableAt(c + dir * (d + 1.0f)) == &s) d += 1.0f;
      return d;
    };
    if (ui.selectableAt(c) != &s) return {};  // covered, or its middle is not its own
    return {run({-1, 0}) + run({1, 0}) + 1.0f, run({0, -1}) + run({0, 1}) + 1.0f};
  }

  // Every control a finger can press right now, measured once. A full-screen
  // advert covers the game: then only its close button counts.
  void measureControls() {
    zv::HouseAds& ads = zv::houseAds();
    if (ads.onTop() != zv::HouseAds::OnTop::None) {
      if (auto r = ads.closeButtonRect()) seen[std::string("advert close: ") + ads.onTopName()] = {r->width, r->height};
      return;
    }
    for (zv::Selectable* s : world().findObjectsOfType<zv::Selectable>()) {
      if (!s->isInteractable()) continue;
      const std::string path = pathOf(s->gameObject());
      if (seen.count(path)) continue;
      // Under another layer for now (the briefing over the rig's buttons):
      // measured once it is on top.
      if (Reach r = reach(*s); r.width > 0) seen[path] = r;
    }
  }

  // True when the game sees any key or mouse button this frame.
  bool anyDeskInput() {
    zv::Input& in = input();
    for (int k = 1; k < static_cast<int>(zv::Key::Count); ++k)
      if (in.getKey(static_cast<zv::Key>(k)) || in.getKeyDown(static_cast<zv::Key>(k))) return true;
    for (int b = 0; b < 3; ++b)
      if (in.getMouseButton(b) || in.getMouseButtonDown(b)) return true;
    return false;
  }

  // One frame, watched.
  void step() {
    engine->step(1.0f / 60.0f);
    touchFrames += !input().topTouches().empty();
    deskFrames += anyDeskInput();
    measureControls();
  }
  void steps(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60.0); ++i) step();
  }
  void fingerTap(zv::Vec2 at) {
    input().touchDown(kFinger, at);
    step();
    input().touchUp(kFinger, at);
    step();
    step();
  }

  // A full-screen advert up: waits for its close button and taps it.
  bool closeAdvertByFinger() {
    zv::HouseAds& ads = zv::houseAds();
    if (ads.onTop() == zv::HouseAds::OnTop::None) return false;
    for (int i = 0; i < 60 * 20 && !ads.closeButtonShown(); ++i) step();
    auto r = ads.closeButtonRect();
    if (!r) {
      ADD_FAILURE() << "the " << ads.onTopName() << " shows no close button";
      return false;
    }
    ++advertsClosed;
    fingerTap(r->center());
    EXPECT_EQ(ads.onTop(), zv::HouseAds::OnTop::None) << "the close button did not close the advert";
    return true;
  }

  // Steps until the control at `path` is on screen and on top (closing any
  // advert in the way), then a finger taps the middle of it.
  void tapWhenShown(const std::string& path, double within) {
    zv::UiSystem* ui = nullptr;
    for (int i = 0; i < static_cast<int>(within * 60.0); ++i) {
      closeAdvertByFinger();
      zv::GameObject* g = world().findPath(path);
      ui = &world().system<zv::UiSystem>();
      zv::Selectable* s = g ? g->getComponent<zv::Selectable>() : nullptr;
      if (s && s->isInteractable() && g->activeInHierarchy() &&
          zv::houseAds().onTop() == zv::HouseAds::OnTop::None &&
          ui->selectableAt(zv::uiScreenRect(*g).center()) == s) {
        fingerTap(zv::uiScreenRect(*g).center());
        return;
      }
      step();
    }
    ADD_FAILURE() << path << " never came up under a finger within " << within << " s";
  }

  // Plays to the result; closes adverts the way a player would.
  AutoplayBot& play(BotPlan plan, double seconds) {
    AutoplayBot& bot = startAutoplayBot(*engine, plan);
    bot.quitAtResult = false;
    bot.skipIntroAfter = 2.0f;
    const int frames = static_cast<int>(seconds * 60.0);
    for (int i = 0; i < frames && !bot.finished; ++i) step();
    // The result screen's own buttons.
    steps(0.5);
    return bot;
  }

  std::map<std::string, Reach> seen;
  int touchFrames = 0, deskFrames = 0, advertsClosed = 0;
};

void expectBigEnough(const std::map<std::string, TouchPlay::Reach>& seen) {
  for (const auto& [path, r] : seen) {
    EXPECT_GE(r.width, kMinTouchPx) << path << " is " << r.width << " x " << r.height << " px to a finger";
    EXPECT_GE(r.height, kMinTouchPx) << path << " is " << r.width << " x " << r.height << " px to a finger";
  }
}

bool sawUnder(const std::map<std::string, TouchPlay::Reach>& seen, const std::string& prefix) {
  return std::any_of(seen.begin(), seen.end(), [&](const auto& e) { return e.first.starts_with(prefix); });
}

}  // namespace

// A new player, from the title to mission 1's won card and on to the next
// card, with the advert network online: the interstitials that come on the
// way are closed by finger like everything else.
TEST_F(TouchPlay, FromTheTitleToMissionOneWonWithFingersOnly) {
  openTitle(1);
  // The title moves on to the menu by itself, after its interstitial.
  tapWhenShown("/MenuCanvas/MainPanel/StartButton", 30);
  ASSERT_NE(world().findObjectOfType<MainMenu>(), nullptr);
  tapWhenShown("/MenuCanvas/GunsPanel/LevelSelectionButton", 5);
  const int energyUsed = engine->prefs().getInt("energycount", 0);
  tapWhenShown("/MenuCanvas/LevelPanel/Levels/Level1", 5);
  EXPECT_EQ(LevelsHandler::lvl, 1);
  EXPECT_EQ(engine->prefs().getInt("energycount", 0), energyUsed + 1) << "one unit of energy for the mission";
  // The card's interstitial holds the load until it is closed.
  for (int i = 0; i < 60 * 30 && !world().findObjectOfType<SaveScore>(); ++i)
    if (!closeAdvertByFinger()) step();
  ASSERT_NE(world().findObjectOfType<SaveScore>(), nullptr) << "the mission never opened";

  AutoplayBot& bot = play(BotPlan::Win, 600);
  ASSERT_TRUE(bot.finished);
  EXPECT_TRUE(bot.won) << bot.resultLine;
  EXPECT_TRUE(SaveScore::completelevel);
  EXPECT_GT(bot.shots, 0);

  // The won card's next-level button, by finger, back to the level selection
  // with mission 2 open.
  tapWhenShown("/MissionCanvas/CompletePanel/Card/NextLevelButton", 30);
  tapWhenShown("/MenuCanvas/LevelPanel/Levels/Level2", 30);
  EXPECT_EQ(LevelsHandler::lvl, 2);

  EXPECT_GT(touchFrames, 60);
  EXPECT_EQ(deskFrames, 0);
  EXPECT_GT(advertsClosed, 0) << "no advert came up to be closed";

  // Every control the run went through: the menu's, the mission's, the result
  // screen's and the adverts' close buttons.
  for (const char* path :
       {"/MenuCanvas/MainPanel/StartButton", "/MenuCanvas/GunsPanel/LevelSelectionButton",
        "/MenuCanvas/LevelPanel/Levels/Level1", "/MissionCanvas/SkipButton",
        "/MissionCanvas/InstructionPanel/Card/StartMissionButton", "/MissionCanvas/GameplayPanel/ShootButton",
        "/RigCanvas/ZoomButton", "/RigCanvas/BreathToggle", "/RigCanvas/ZoomSliding/ZoomSlider",
        "/MissionCanvas/CompletePanel/Card/NextLevelButton", "/MenuCanvas/LevelPanel/Levels/Level2"})
    EXPECT_TRUE(seen.count(path)) << path << " was never pressable";
  EXPECT_TRUE(sawUnder(seen, "advert close: ")) << "no advert's close button was measured";
  expectBigEnough(seen);
}

TEST_F(TouchPlay, AMissionLostByFingerShowsControlsAsBigAsTheRest) {
  // The lost screen has buttons of its own.
  openMission(1, 2);
  AutoplayBot& bot = play(BotPlan::ShootBystander, 600);
  ASSERT_TRUE(bot.finished);
  EXPECT_FALSE(bot.won);
  EXPECT_EQ(deskFrames, 0);
  EXPECT_TRUE(sawUnder(seen, "/MissionCanvas/GameOverPanel/")) << "no button on the lost screen";
  expectBigEnough(seen);
}
