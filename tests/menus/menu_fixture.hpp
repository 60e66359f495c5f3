// The authored menu scene, headless: stored keys set before it opens, presses
// on its buttons by path, and what its labels and the log say.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "energy/date_stamp.hpp"
#include "menus/guns_selection.hpp"
#include "menus/levels_handler.hpp"
#include "menus/main_menu.hpp"
#include "platform/engine/engine.hpp"
#include "platform/object/statics.hpp"
#include "platform/object/world.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "support/headless_fixture.hpp"

class MenuFixture : public zvtest::HeadlessFixture {
 public:
  zv::Prefs& prefs() { return engine->prefs(); }
  zv::World& world() { return engine->world(); }

  // Opens the menu scene and runs its first frames.
  void open(int frames = 2) {
    // A refill stamped just now on a clock that stands still, unless the test
    // stored a stamp of its own: the energy row's own refills keep out of
    // what these tests count.
    engine->clock().setUtcOffset(0);
    engine->clock().setLocal(*zv::DeviceClock::parse("2026-07-01T12:00:00"));
    if (!prefs().hasKey("lastSavedDate1"))
      prefs().setString("lastSavedDate1", std::to_string(datestamp::encodeLocal(
                                              datestamp::ticksFromUnixMicros(engine->clock().utcMicros()))));
    ASSERT_TRUE(engine->scenes().loadNow("1"));
    engine->runFrames(frames);
    menu = world().findObjectOfType<MainMenu>();
    levels = world().findObjectOfType<LevelsHandler>();
    shop = world().findObjectOfType<GunsSelection>();
    ASSERT_TRUE(menu && levels && shop);
  }

  zv::GameObject& at(const std::string& path) {
    zv::GameObject* g = world().findPath(path);
    EXPECT_NE(g, nullptr) << path;
    return g ? *g : world().create("missing");
  }
  // A press on the button at `path`, as a script's click gives it; false
  // when the button would not take it.
  bool click(const std::string& path) {
    zv::Button* b = at(path).getComponent<zv::Button>();
    EXPECT_NE(b, nullptr) << path;
    return b && b->activate();
  }
  bool shown(const std::string& path) { return at(path).activeInHierarchy(); }
  std::string text(const std::string& path) {
    zv::Text* t = at(path).getComponent<zv::Text>();
    return t ? t->text : "<no text>";
  }
  bool logged(const std::string& line) {
    for (const auto& l : engine->log().lines())
      if (l.text.find(line) != std::string::npos) return true;
    return false;
  }

  static constexpr const char* kMain = "/MenuCanvas/MainPanel";
  static constexpr const char* kLevels = "/MenuCanvas/LevelPanel";
  static constexpr const char* kShop = "/MenuCanvas/GunsPanel";
  static constexpr const char* kSettings = "/MenuCanvas/MusicSettingsPanel";
  static constexpr const char* kQuit = "/MenuCanvas/QuitPanel";
  static constexpr const char* kMore = "/MenuCanvas/MoreAppsPanel";
  static constexpr const char* kRate = "/MenuCanvas/RateUsPanel";

  MainMenu* menu = nullptr;
  LevelsHandler* levels = nullptr;
  GunsSelection* shop = nullptr;
};
