// The player's settings: kept in the store across runs, a bad stored value
// played as its default, and the panel in the main menu writing them.
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "menu_fixture.hpp"
#include "menus/player_settings.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/toggle.hpp"

namespace {

namespace fs = std::filesystem;

class SettingsStore : public MenuFixture {};

// Two engines run one after the other on the same data directory, the second standing for a new
// run of the game.
TEST_F(SettingsStore, AFreshInstallPlaysAsTheGameAlwaysHasAndChangesSurviveANewRun) {
  // The process id in the name keeps test processes running side by side out of each other's
  // store.
  const fs::path dir = fs::temp_directory_path() / ("zv-settings-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fresh({.dataDir = dir});
  const PlayerSettings first = PlayerSettings::load();
  EXPECT_EQ(first, PlayerSettings{});
  EXPECT_TRUE(first.killCamera) << "the kill camera is on until the player turns it off";
  EXPECT_EQ(first.hipSensitivity, 1.0f);
  EXPECT_FALSE(first.leftHanded);

  // Sensitivity, handedness and kill camera all differ from the defaults checked above, so a
  // second run that fell back to defaults could not compare equal.
  const PlayerSettings mine{.hipSensitivity = 1.75f, .scopeSensitivity = 0.5f, .invertLook = true,
                            .leftHanded = true, .killCamera = false, .fullScreen = true};
  mine.save();
  // The settings go into the store first and the store is then saved, before fresh() replaces the
  // engine that holds it.
  prefs().save();
  fresh({.dataDir = dir});
  EXPECT_EQ(PlayerSettings::load(), mine);
  // The kill camera's switch is read by the rifle's side as an int 1/0.
  EXPECT_EQ(prefs().getInt("settings.killCamera", 1), 0);
  fs::remove_all(dir);
}

// Each case plants one bad value, by type or by range, and expects load() to swap in the default
// for that field alone, log the key, and leave the stored value where it is.
TEST_F(SettingsStore, ABadStoredValuePlaysAsItsDefaultAndIsKept) {
  using Stored = zv::Prefs::Stored;
  struct Case {
    const char* key;
    Stored value;
  };
  const std::vector<Case> cases = {
      {"settings.hipSensitivity", Stored{NAN}},
      {"settings.hipSensitivity", Stored{0.0f}},      // below the slider's range
      {"settings.hipSensitivity", Stored{40.0f}},     // above it
      {"settings.hipSensitivity", Stored{std::string("fast")}},
      {"settings.scopeSensitivity", Stored{2}},       // an int where a float belongs
      {"settings.scopeSensitivity", Stored{INFINITY}},
      {"settings.invertLook", Stored{2}},
      {"settings.leftHanded", Stored{-1}},
      {"settings.killCamera", Stored{std::string("1")}},
      {"settings.killCamera", Stored{0.0f}},
      {"settings.fullScreen", Stored{7}},
  };
  for (const Case& c : cases) {
    fresh();
    // A good value beside the bad one is still read.
    prefs().setFloat("settings.scopeSensitivity", 2.5f);
    // The store keeps values by type, so the setter is picked by the type the variant holds. That
    // is how an int or a string ends up under a key meant for a float.
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, int>) prefs().setInt(c.key, v);
          else if constexpr (std::is_same_v<T, float>) prefs().setFloat(c.key, v);
          else prefs().setString(c.key, v);
        },
        c.value);
    PlayerSettings want;
    // For the scope cases the bad value has just replaced the 2.5 under the same key, so the
    // default is expected there; in the others the 2.5 must come through.
    if (std::string(c.key) != "settings.scopeSensitivity") want.scopeSensitivity = 2.5f;
    EXPECT_EQ(PlayerSettings::load(), want) << c.key;
    EXPECT_TRUE(logged(std::string("Setting ") + c.key)) << c.key;
    EXPECT_TRUE(prefs().hasKey(c.key)) << "reading never throws the stored value away: " << c.key;
  }
}

class SettingsPanelTest : public MenuFixture {};

// The check runs in both directions: the controls must open on the stored values, and changing
// them must reach both the labels and the store without an explicit save.
TEST_F(SettingsPanelTest, TheMenusSettingsButtonOpensThePanelAndItsControlsWriteTheStore) {
  prefs().setFloat("settings.scopeSensitivity", 0.5f);
  open();
  click("/MenuCanvas/MainPanel/MusicSettingsButton");
  frames(1);
  ASSERT_TRUE(shown(kSettings));
  const std::string card = std::string(kSettings) + "/Card";
  auto* hip = at(card + "/Sliders/LookRow/Slider").getComponent<zv::Slider>();
  auto* scope = at(card + "/Sliders/ScopeLookRow/Slider").getComponent<zv::Slider>();
  // This key was not stored, so the slider stands at the default.
  EXPECT_FLOAT_EQ(hip->value, 1.0f);
  EXPECT_FLOAT_EQ(scope->value, 0.5f) << "the panel opens on what is stored";
  EXPECT_EQ(text(card + "/Sliders/ScopeLookRow/Value"), "0.50x");
  auto* kill = at(card + "/Switches/KillCamera").getComponent<zv::Toggle>();
  auto* left = at(card + "/Switches/LeftHanded").getComponent<zv::Toggle>();
  auto* invert = at(card + "/Switches/InvertLook").getComponent<zv::Toggle>();
  EXPECT_TRUE(kill->isOn);
  EXPECT_FALSE(left->isOn);

  hip->setValue(2.0f);
  kill->setIsOn(false);
  left->setIsOn(true);
  invert->setIsOn(true);
  frames(1);
  EXPECT_EQ(text(card + "/Sliders/LookRow/Value"), "2.00x");
  EXPECT_FLOAT_EQ(prefs().getFloat("settings.hipSensitivity", 0.0f), 2.0f);
  // Each default passed to these reads is the opposite of what is expected, so a key that was not
  // written fails the check.
  EXPECT_EQ(prefs().getInt("settings.killCamera", 1), 0);
  EXPECT_EQ(prefs().getInt("settings.leftHanded", 0), 1);
  EXPECT_EQ(prefs().getInt("settings.invertLook", 0), 1);

  click(card + "/CloseButton");
  frames(1);
  EXPECT_FALSE(shown(kSettings));
  EXPECT_TRUE(shown(kMain));
}

}  // namespace
