// The main menu: the rate prompt over several runs, the music switch, the
// back key over each panel, the way to the shop, links, sharing and quitting.
#include <vector>

#include "menu_fixture.hpp"
#include "menus/music_switch.hpp"
#include "menus/share_button.hpp"
#include "menus/store_links.hpp"
#include "platform/audio/audio_manager.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/services/device_services.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/toggle.hpp"

namespace {

using MainMenuTest = MenuFixture;

// What the ad manager does once per app run: "Rate" is created with 1 and
// "Played" counts the run.
void countRun(zv::Prefs& p) {
  // A present key is left alone, so whatever value an answer stored in an earlier run is still
  // there when the next run is counted.
  if (!p.hasKey("Rate")) p.setInt("Rate", 1);
  // The default of 0 makes the first run count as 1, so "Played" reaches 3, the first count that
  // brings up the prompt, in run 3.
  p.setInt("Played", p.getInt("Played", 0) + 1);
}

// Each case plays six app runs on one store: two that must stay silent, a third that shows the
// prompt and takes the answer, a second visit to the menu within that run, and three more runs.
// countRun() marks a new run; open() without it is another visit in the same run, and that
// difference is what separates againInRun3 from runs4to6.
TEST_F(MainMenuTest, RatePromptOverRunsWithEachAnswer) {
  enum class Answer { None, Rate, NoThanks, Later };
  struct Case {
    Answer answer;               // given in run 3, the first run that shows the prompt
    bool againInRun3;            // the menu opened once more in the same run
    std::vector<bool> runs4to6;  // shown when the menu opens in runs 4, 5, 6
    bool storeOpened;
  };
  const Case cases[] = {
      {Answer::None, true, {false, false, true}, false},
      {Answer::Rate, false, {false, false, false}, true},
      {Answer::NoThanks, false, {false, false, false}, false},
      // "Played" goes to 0, a multiple of 3: back on the next visit, then three runs on.
      {Answer::Later, true, {false, false, true}, false},
  };
  for (const Case& c : cases) {
    // The counts below start from absent keys, and an answer kept from the case before would
    // silence the prompt in this one.
    fresh();
    for (int run = 1; run <= 2; ++run) {
      countRun(prefs());
      open();
      // "Played" is 1 and then 2 here, neither a multiple of 3.
      EXPECT_FALSE(shown(kRate)) << "run " << run;
    }
    countRun(prefs());
    open();
    // A fatal check, because the answers below are presses on buttons inside this panel.
    ASSERT_TRUE(shown(kRate));
    switch (c.answer) {
      case Answer::None: break;
      case Answer::Rate: click("/MenuCanvas/RateUsPanel/Card/RateButton"); break;
      case Answer::NoThanks: click("/MenuCanvas/RateUsPanel/Card/NoThanksButton"); break;
      case Answer::Later: click("/MenuCanvas/RateUsPanel/Card/LaterButton"); break;
    }
    if (c.answer != Answer::None) {
      EXPECT_FALSE(shown(kRate));
      EXPECT_TRUE(shown(kMain));
    }
    // Compared for equality, so the case that rates must have opened the store page and the other
    // three must not have.
    EXPECT_EQ(logged(std::string("Open link: ") + links::kStorePage), c.storeOpened);
    // No countRun() before this visit, so "Played" is unchanged: still 3 with no answer, and 0
    // after Later. Both are multiples of 3 and the prompt returns; the other two answers keep it
    // away.
    open();
    EXPECT_EQ(shown(kRate), c.againInRun3) << "answer " << static_cast<int>(c.answer);
    for (size_t i = 0; i < c.runs4to6.size(); ++i) {
      // With i = 0 this is run 4. Unanswered, the count goes 4, 5, 6 and the prompt is due at 6;
      // after Later it goes 1, 2, 3 and is due at 3. Both land on run 6.
      countRun(prefs());
      open();
      EXPECT_EQ(shown(kRate), c.runs4to6[i]) << "answer " << static_cast<int>(c.answer) << " run " << i + 4;
    }
  }
}

TEST_F(MainMenuTest, DamagedRateKeysShowNoPromptAndBreakNothing) {
  // In the first and last pairs the count (3 and 0) is a multiple of 3, so it is the unknown
  // "Rate" that must hold the prompt back. In the middle pair "Rate" is the usual 1 and the
  // negative count is at fault: -4 is no multiple of 3.
  for (auto [rate, played] : std::vector<std::pair<int, int>>{{7, 3}, {1, -4}, {-1, 0}}) {
    fresh();
    prefs().setInt("Rate", rate);
    prefs().setInt("Played", played);
    open();
    EXPECT_FALSE(shown(kRate)) << rate << " " << played;
    // The main panel must still come up, so a bad key costs the player nothing but the prompt.
    EXPECT_TRUE(shown(kMain));
  }
}

TEST_F(MainMenuTest, MusicSwitchByStoredValue) {
  struct Case {
    // False leaves the key absent, which must give the same result as a stored 0; `music` then
    // serves only as the label of a failure.
    bool stored;
    int music;
    // The two buttons are named for what a press does, so the "on" button shows while the music is
    // silent and the "off" button while it plays.
    bool playing, onShown, offShown;
  };
  // A value the switch does not know leaves the buttons as the scene placed them.
  const Case cases[] = {{false, 0, false, true, false}, {true, 0, false, true, false},
                        {true, 1, true, false, true},   {true, 5, false, true, false}};
  for (const Case& c : cases) {
    fresh();
    if (c.stored) prefs().setInt("Music", c.music);
    open();
    auto* music = world().findAny("MenuMusic")->getComponent<zv::AudioSource>();
    EXPECT_EQ(music->isPlaying(), c.playing) << c.music;
    EXPECT_EQ(shown("/MenuCanvas/MainPanel/MusicOnButton"), c.onShown) << c.music;
    EXPECT_EQ(shown("/MenuCanvas/MainPanel/MusicOffButton"), c.offShown) << c.music;
  }

  // From here the switch is worked by presses instead of stored values, starting from an absent
  // key: silent, with the "on" button up.
  fresh();
  open();
  auto* music = world().findAny("MenuMusic")->getComponent<zv::AudioSource>();
  ASSERT_TRUE(click("/MenuCanvas/MainPanel/MusicOnButton"));
  EXPECT_TRUE(music->isPlaying());
  // The default of -1 is a value the switch does not write here, so a key that was not stored
  // cannot pass for a 1, nor for the 0 expected after switching off.
  EXPECT_EQ(prefs().getInt("Music", -1), 1);
  EXPECT_TRUE(shown("/MenuCanvas/MainPanel/MusicOffButton"));
  EXPECT_FALSE(shown("/MenuCanvas/MainPanel/MusicOnButton"));
  open();
  // The source is looked up again because `music` points into the scene that was loaded before
  // this open().
  EXPECT_TRUE(world().findAny("MenuMusic")->getComponent<zv::AudioSource>()->isPlaying()) << "kept across visits";
  ASSERT_TRUE(click("/MenuCanvas/MainPanel/MusicOffButton"));
  EXPECT_FALSE(world().findAny("MenuMusic")->getComponent<zv::AudioSource>()->isPlaying());
  EXPECT_EQ(prefs().getInt("Music", -1), 0);
}

// Each case opens one panel, presses Escape, and checks what lies under the quit question; then it
// answers No and checks where the player is left.
TEST_F(MainMenuTest, BackKeyPutsTheQuitQuestionOverEachPanel) {
  struct Case {
    const char* name;
    const char* button;  // what opens the panel from the main panel ("" stays on it)
    const char* panel;
    // For the "main" row the panel is the main panel itself, which stays active beneath the
    // question.
    bool panelStaysUnder;  // the shop is the one panel the back key closes
  };
  const Case cases[] = {
      {"main", "", kMain, true},
      {"level selection", "/MenuCanvas/GunsPanel/LevelSelectionButton", kLevels, true},
      {"shop", "/MenuCanvas/MainPanel/StartButton", kShop, false},
      {"settings", "/MenuCanvas/MainPanel/MusicSettingsButton", kSettings, true},
      {"more apps", "/MenuCanvas/MainPanel/MoreButton", kMore, true},
  };
  for (const Case& c : cases) {
    fresh();
    open();
    // The button to the level selection sits on the shop panel, so the shop has to be opened
    // first. The test goes by the text of the path, not by the pointer.
    if (std::string(c.panel) == kLevels) click("/MenuCanvas/MainPanel/StartButton");
    // The empty string of the "main" row means there is nothing to press.
    if (*c.button) {
      ASSERT_TRUE(click(c.button)) << c.name;
    }
    ASSERT_TRUE(shown(c.panel)) << c.name;
    press(zv::Key::Escape);
    EXPECT_TRUE(shown(kQuit)) << c.name;
    // Equality checks both directions: the shop must be gone, and the other panels must still be
    // there.
    EXPECT_EQ(shown(c.panel), c.panelStaysUnder) << c.name;
    EXPECT_FALSE(shown(kShop)) << c.name;
    ASSERT_TRUE(click("/MenuCanvas/QuitPanel/Card/NoButton"));
    EXPECT_FALSE(shown(kQuit)) << c.name;
    // This holds for the shop as well: since Escape closed it, answering No leaves the player on
    // the main panel and not back in the shop.
    EXPECT_TRUE(shown(kMain)) << c.name;
    // No hides only the question: the level selection stays up over the main panel.
    if (std::string(c.panel) == kLevels) {
      EXPECT_TRUE(shown(kLevels));
    }
  }
}

// The loop proves both entrances on a new engine each time. The steps after it go on from the last
// pass, where the shop opened by the guns button is still up, and walk from there to the levels
// and back to the main panel.
TEST_F(MainMenuTest, PlayAndGunsBothOpenTheShopWhichLeadsToTheLevels) {
  for (const char* button : {"/MenuCanvas/MainPanel/StartButton", "/MenuCanvas/MainPanel/GunsButton"}) {
    fresh();
    open();
    ASSERT_TRUE(click(button));
    EXPECT_TRUE(shown(kShop)) << button;
    EXPECT_FALSE(shown(kMain)) << button;
    EXPECT_FALSE(shown(kLevels)) << button;
  }
  ASSERT_TRUE(click("/MenuCanvas/GunsPanel/LevelSelectionButton"));
  EXPECT_TRUE(shown(kLevels));
  EXPECT_FALSE(shown(kShop));
  ASSERT_TRUE(click("/MenuCanvas/LevelPanel/BackButton"));
  EXPECT_TRUE(shown(kMain));
  EXPECT_FALSE(shown(kLevels));
}

TEST_F(MainMenuTest, LinksQuitAndTheDisplayRequest) {
  open();
  auto& services = engine->service<zv::DeviceServices>();
  // The request is already recorded once the menu has opened, with no press needed.
  EXPECT_EQ(services.lastResolutionRequest().width, 1280);
  EXPECT_EQ(services.lastResolutionRequest().height, 720);
  EXPECT_TRUE(services.lastResolutionRequest().fullScreen);

  click("/MenuCanvas/MainPanel/LikeButton");
  EXPECT_TRUE(logged(std::string("Open link: ") + links::kStorePage));
  click("/MenuCanvas/MainPanel/MoreButton");
  click("/MenuCanvas/MoreAppsPanel/Card/VisitButton");
  EXPECT_TRUE(logged(std::string("Open link: ") + links::kDeveloperPage));

  // A link set with the scene goes nowhere but the web.
  menu->storeurl = "file:///etc/passwd";
  // The handler is called directly, so the changed link is put to the same check a press would
  // meet. The earlier press logged the store page, hence the search for the "file:" prefix.
  menu->OnLikebtn();
  EXPECT_FALSE(logged("Open link: file:"));
  EXPECT_TRUE(logged("only http and https links open"));

  click("/MenuCanvas/MainPanel/QuitButton");
  EXPECT_TRUE(shown(kQuit));
  // The quit button brings up the question and no more; the engine is asked to stop by Yes.
  EXPECT_FALSE(engine->quitRequested());
  click("/MenuCanvas/QuitPanel/Card/YesButton");
  EXPECT_TRUE(engine->quitRequested());
}

// isWebLink() is static and needs no engine, so this is a plain test without the fixture. A link
// passes with an http or https scheme, something after the slashes, and no space or line break
// within it.
TEST(DeviceLinks, OnlyPlainWebLinksLeaveTheGame) {
  struct Case {
    const char* url;
    bool ok;
  };
  const Case cases[] = {{"https://play.google.com/store/apps/details?id=x", true},
                        {"http://example.com/a", true},
                        {"https://", false},
                        {"file:///etc/passwd", false},
                        {"javascript:alert(1)", false},
                        {"https://example.com/a b", false},
                        {"https://example.com/\n--flag", false},
                        {"market://details?id=x", false},
                        {"", false}};
  for (const Case& c : cases) EXPECT_EQ(zv::DeviceServices::isWebLink(c.url), c.ok) << c.url;
}

TEST_F(MainMenuTest, ShareCopiesSubjectAndBodyWithANotice) {
  open();
  ASSERT_TRUE(click("/MenuCanvas/MainPanel/ShareButton"));
  // The subject is the first line and the body follows after a line break, ending in the store
  // page's address.
  const std::string expected = std::string("Zarvenko\nHere is the best Zarvenko game!\nGet it on Google Play:\n") +
                               links::kStorePage;
  EXPECT_EQ(engine->service<zv::DeviceServices>().clipboard(), expected);
  EXPECT_TRUE(shown("/MenuCanvas/ShareNotice"));
  EXPECT_EQ(text("/MenuCanvas/ShareNotice/Text"), "Copied to share");
  // The notice is checked at 60 frames and again at 130 in all, so its time must run out between
  // the two.
  frames(60);
  EXPECT_TRUE(shown("/MenuCanvas/ShareNotice"));
  frames(70);
  EXPECT_FALSE(shown("/MenuCanvas/ShareNotice"));
}

TEST_F(MainMenuTest, VideoRequestsAndTheCoinsPanel) {
  // These flags are static and outlive the scene, so opening the menu has to clear them.
  MainMenu::addcoins = MainMenu::addenergy = true;  // left from the last visit
  open();
  EXPECT_FALSE(MainMenu::addcoins);
  EXPECT_FALSE(MainMenu::addenergy);
  EXPECT_EQ(MainMenu::instance.get(), menu);

  click("/MenuCanvas/MainPanel/CoinsBox/PlusCoinsButton");
  EXPECT_TRUE(shown("/MenuCanvas/PlusCoinsPanel"));
  click("/MenuCanvas/PlusCoinsPanel/Card/WatchVideoButton");
  // The press sets the request flag, which stays set after open() cleared it above.
  EXPECT_TRUE(MainMenu::addcoins);
  click("/MenuCanvas/PlusCoinsPanel/Card/CloseButton");
  EXPECT_FALSE(shown("/MenuCanvas/PlusCoinsPanel"));
}

// Two of the keys are stored and the others left absent, so the panel must show a mix: the stored
// music volume and effects mute, beside full effects volume and unmuted music as defaults.
TEST_F(MainMenuTest, SoundSettingsShowAndChangeTheStoredSettings) {
  prefs().setFloat("BGMVol", 0.4f);
  prefs().setInt("SFXMute", 1);
  open();
  click("/MenuCanvas/MainPanel/MusicSettingsButton");
  frames(1);
  auto* music = at("/MenuCanvas/MusicSettingsPanel/Card/Sliders/MusicRow/Slider").getComponent<zv::Slider>();
  auto* sfx = at("/MenuCanvas/MusicSettingsPanel/Card/Sliders/EffectsRow/Slider").getComponent<zv::Slider>();
  auto* muteMusic = at("/MenuCanvas/MusicSettingsPanel/Card/Switches/MuteMusic").getComponent<zv::Toggle>();
  auto* muteSfx = at("/MenuCanvas/MusicSettingsPanel/Card/Switches/MuteEffects").getComponent<zv::Toggle>();
  EXPECT_FLOAT_EQ(music->value, 0.4f);
  EXPECT_FLOAT_EQ(sfx->value, 1.0f);
  EXPECT_FALSE(muteMusic->isOn);
  EXPECT_TRUE(muteSfx->isOn);

  auto* am = world().findAny("AudioManager")->getComponent<zv::AudioManager>();
  music->setValue(0.7f);
  muteMusic->setIsOn(true);
  // The audio manager is read after a frame has run, once the controls' changes have had a chance
  // to reach it.
  frames(1);
  EXPECT_FLOAT_EQ(am->musicVolume, 0.7f);
  EXPECT_TRUE(am->musicMute);
  // The keys are checked after an explicit save. The defaults of 0 given to the reads below differ
  // from the expected 0.7 and 1, so an unwritten key fails.
  am->saveSettings();
  EXPECT_FLOAT_EQ(prefs().getFloat("BGMVol", 0.0f), 0.7f);
  EXPECT_EQ(prefs().getInt("BGMMute", 0), 1);
}

}  // namespace
