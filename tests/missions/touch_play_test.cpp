// A mission played on a phone-sized screen (2340 x 1080) with fingers only:
// no key, no mouse button, every step through the game's own buttons, the aim
// pad and the zoom slider. Along the way every control that shows up is
// measured through the same hit-testing a real touch goes through: a finger
// must find it anywhere in a square of 48 dp.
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
#include "platform/input/input.hpp"
#include "platform/input/keys.hpp"
#include "platform/object/world.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/selectable.hpp"
#include "platform/ui/ui_system.hpp"
#include "scenes/autoplay/autoplay_bot.hpp"
#include "support/headless_fixture.hpp"

namespace {

constexpr int kPhoneW = 2340, kPhoneH = 1080;
constexpr float kPxPerDp = 420.0f / 160.0f;
constexpr float kMinTouchPx = 48.0f * kPxPerDp;

std::string pathOf(const zv::GameObject& g) {
  std::string p;
  for (const zv::GameObject* o = &g; o; o = o->parent()) p = "/" + o->name() + p;
  return p;
}

class TouchPlay : public zvtest::HeadlessFixture {
 public:
  TouchPlay() : HeadlessFixture({.width = kPhoneW, .height = kPhoneH}) {}

  void open(int mission, uint64_t seed) {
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

  // Every control a finger can press right now, measured once.
  void measureControls() {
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

  // Plays to the result; counts frames with fingers down and with desk input.
  AutoplayBot& play(BotPlan plan, double seconds) {
    AutoplayBot& bot = startAutoplayBot(*engine, plan);
    bot.quitAtResult = false;
    bot.skipIntroAfter = 2.0f;
    const int frames = static_cast<int>(seconds * 60.0);
    for (int i = 0; i < frames && !bot.finished; ++i) {
      engine->step(1.0f / 60.0f);
      touchFrames += input().touchCount() > 0;
      deskFrames += anyDeskInput();
      measureControls();
    }
    // The result screen's own buttons.
    for (int i = 0; i < 30; ++i) {
      engine->step(1.0f / 60.0f);
      measureControls();
    }
    return bot;
  }

  std::map<std::string, Reach> seen;
  int touchFrames = 0, deskFrames = 0;
};

void expectBigEnough(const std::map<std::string, TouchPlay::Reach>& seen) {
  for (const auto& [path, r] : seen) {
    EXPECT_GE(r.width, kMinTouchPx) << path << " is " << r.width << " x " << r.height << " px to a finger";
    EXPECT_GE(r.height, kMinTouchPx) << path << " is " << r.width << " x " << r.height << " px to a finger";
  }
}

}  // namespace

TEST_F(TouchPlay, MissionOneIsWonWithFingersOnly) {
  open(1, 1);
  AutoplayBot& bot = play(BotPlan::Win, 600);
  ASSERT_TRUE(bot.finished);
  EXPECT_TRUE(bot.won) << bot.resultLine;
  EXPECT_TRUE(SaveScore::completelevel);
  EXPECT_GT(bot.shots, 0);
  EXPECT_GT(touchFrames, 60);
  EXPECT_EQ(deskFrames, 0);

  // Every control the run went through, the result screen's included.
  for (const char* path : {"/MissionCanvas/SkipButton", "/MissionCanvas/InstructionPanel/Card/StartMissionButton",
                           "/MissionCanvas/GameplayPanel/ShootButton", "/RigCanvas/ZoomButton",
                           "/RigCanvas/BreathToggle", "/RigCanvas/ZoomSliding/ZoomSlider"})
    EXPECT_TRUE(seen.count(path)) << path << " was never pressable";
  bool resultButton = false;
  for (const auto& [path, r] : seen) resultButton |= path.starts_with("/MissionCanvas/CompletePanel/");
  EXPECT_TRUE(resultButton) << "no button on the won screen";
  expectBigEnough(seen);
}

TEST_F(TouchPlay, AMissionLostByFingerShowsControlsAsBigAsTheRest) {
  // The lost screen has buttons of its own.
  open(1, 2);
  AutoplayBot& bot = play(BotPlan::ShootBystander, 600);
  ASSERT_TRUE(bot.finished);
  EXPECT_FALSE(bot.won);
  EXPECT_EQ(deskFrames, 0);
  bool resultButton = false;
  for (const auto& [path, r] : seen) resultButton |= path.starts_with("/MissionCanvas/GameOverPanel/");
  EXPECT_TRUE(resultButton) << "no button on the lost screen";
  expectBigEnough(seen);
}
