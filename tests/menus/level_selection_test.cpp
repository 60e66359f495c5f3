// The level selection: unlock by "lvls", the shown card and its texts,
// paging, the energy charge and its refusal, and the background load.
#include <vector>

#include "core/save_score.hpp"
#include "menu_fixture.hpp"
#include "menus/level_counter.hpp"
#include "platform/scene/scene_manager.hpp"

namespace {

// Follows the level panel from stored progress to a started load. Stored counts go in first, then
// openLevels() reaches the panel, and the tests press cards, page through them or call the handler
// directly. The number they share is lvlcnt, the card on screen: tests write it to jump to a card
// without paging, then run frames so that the objects and texts catch up. A press on a card sets
// the mission, charges energy and either raises the loading panel or the out-of-energy panel. The
// last test pages a LevelSelection on an object of its own.
class LevelSelectionTest : public MenuFixture {
 public:
  // The way a player gets there: play, then on from the shop.
  void openLevels() {
    open();
    ASSERT_TRUE(click("/MenuCanvas/MainPanel/StartButton"));
    ASSERT_TRUE(click("/MenuCanvas/GunsPanel/LevelSelectionButton"));
    frames(1);
  }
};

constexpr const char* kCards = "/MenuCanvas/LevelPanel/Levels";

std::string card(int mission) { return std::string(kCards) + "/Level" + std::to_string(mission); }

// In these rows the cards up to lvls + 1 take a press, held within 1 to 10, and card lvls + 1 is
// shown if there is one, otherwise card 1. So 3 opens four cards and shows the fourth, while 10
// opens all ten but would show an eleventh, and falls back to 1.
TEST_F(LevelSelectionTest, WonMissionsOpenCardsAndChooseTheShownOne) {
  struct Case {
    bool stored;
    int lvls;
    int pressable;  // cards 1..pressable take a press
    int shown;
  };
  // A damaged count never locks mission 1 nor shows a card that is not there.
  const Case cases[] = {{false, 0, 1, 1}, {true, 0, 1, 1},   {true, 3, 4, 4},  {true, 9, 10, 10},
                        {true, 10, 10, 1}, {true, 57, 10, 1}, {true, -3, 1, 1}};
  for (const Case& c : cases) {
    fresh();
    // The first row leaves the key absent, which has to give the same screen as a stored 0.
    if (c.stored) prefs().setInt("lvls", c.lvls);
    openLevels();
    frames(1);
    for (int m = 1; m <= 10; ++m) {
      zv::GameObject& cardObj = at(card(m));
      EXPECT_EQ(cardObj.getComponent<zv::Button>()->interactable, m <= c.pressable) << c.lvls << " card " << m;
      EXPECT_EQ(cardObj.activeSelf(), m == c.shown) << c.lvls << " card " << m;
    }
    EXPECT_EQ(levels->lvlcnt, c.shown) << c.lvls;
    EXPECT_EQ(text("/MenuCanvas/LevelPanel/LevelCount"), std::to_string(c.shown) + "/10");
    // A card's lock goes with its first physics step on screen.
    for (int m = 1; m <= 10; ++m) {
      // Written directly so that each card comes on screen in turn, locked ones included; the two
      // frames give it time to appear and take that step.
      levels->lvlcnt = m;
      frames(2);
      // Child 1 is the lock picture. With 3 missions won it stays on for cards 5 to 10.
      EXPECT_EQ(at(card(m)).child(1)->getComponent<zv::Image>()->enabled(), m > c.pressable)
          << c.lvls << " card " << m;
    }
  }
}

TEST_F(LevelSelectionTest, EveryCardSaysItsMissionAndPaysWhatAWinPays) {
  openLevels();
  // The screen is held to these literals and the card's reward to what a win pays, so a changed
  // reward has to be changed in the card, in the payout and here.
  const char* rewards[] = {"102", "139", "150", "170", "220", "190", "249", "249", "275", "310"};
  const char* bullets[] = {"2", "3", "5", "2", "2", "6", "3", "2", "2", "7"};
  for (int m = 1; m <= 10; ++m) {
    const std::optional<LevelCard> c = LevelsHandler::cardFor(m);
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->reward, SaveScore::rewardFor(m)) << m;
    levels->lvlcnt = m;
    frames(1);
    EXPECT_EQ(text("/MenuCanvas/LevelPanel/Briefing/Description"), c->briefing);
    EXPECT_EQ(text("/MenuCanvas/LevelPanel/Briefing/Reward/Amount"), rewards[m - 1]) << m;
    EXPECT_EQ(text("/MenuCanvas/LevelPanel/Briefing/Bullets/Amount"), bullets[m - 1]) << m;
    EXPECT_EQ(std::to_string(levels->recommendbullets), bullets[m - 1]) << m;
  }
  // The loop only compares the screen with the card's own text. Here the text itself is pinned to
  // the character, blanks and line breaks included, so a new wording has to be entered here too.
  EXPECT_EQ(std::string(LevelsHandler::cardFor(1)->briefing),
            "Mobile Holder \n \nShoot the person wearing green shirt texting with someone.\n We believe he is behind "
            "the attacks of karvo_strix");
  EXPECT_EQ(std::string(LevelsHandler::cardFor(10)->briefing),
            "VIP My Foot \n \nClear out the man talking on the phone and hey, also take down all the security "
            "gaurds of him");
  EXPECT_FALSE(LevelsHandler::cardFor(0).has_value());
  EXPECT_FALSE(LevelsHandler::cardFor(11).has_value());
}

TEST_F(LevelSelectionTest, PagingStopsAtBothEndsAndStoresTheShownCard) {
  prefs().setInt("showlvl", -99);  // nothing reads it back
  openLevels();
  EXPECT_EQ(levels->lvlcnt, 1);
  click("/MenuCanvas/LevelPanel/PreviousButton");
  EXPECT_EQ(levels->lvlcnt, 1);
  // Still the marker from the start: a press that cannot page stores nothing.
  EXPECT_EQ(prefs().getInt("showlvl", 0), -99);
  EXPECT_TRUE(at(card(1)).activeSelf());

  click("/MenuCanvas/LevelPanel/NextButton");
  frames(1);
  EXPECT_EQ(levels->lvlcnt, 2);
  EXPECT_EQ(prefs().getInt("showlvl", 0), 2);
  EXPECT_FALSE(at(card(1)).activeSelf());
  EXPECT_TRUE(at(card(2)).activeSelf());

  // From card 2, eight calls reach card 10 and the other four must change nothing.
  for (int i = 0; i < 12; ++i) levels->Next();
  frames(1);
  EXPECT_EQ(levels->lvlcnt, 10);
  EXPECT_EQ(prefs().getInt("showlvl", 0), 10);
  levels->lvlcnt = 0;  // out of range: paging leaves it, the screen shows no card
  levels->Next();
  levels->previous();
  EXPECT_EQ(levels->lvlcnt, 0);
}

TEST_F(LevelSelectionTest, EnergyChargeAndRefusal) {
  struct Case {
    int stored;
    bool starts;
    int after;
    int hiddenAtStart, hiddenAfter;  // bars 0..n-1 hidden
  };
  // The count is energy spent, from -1 for a full meter to 9 for an empty one, and bars 0 up to
  // the count are hidden. A start adds one: 8 becomes 9 and hides the tenth bar. At 9 or more the
  // press is refused and the count stays. -40 is first raised to -1, so it ends at 0.
  const Case cases[] = {
      {-1, true, 0, 0, 1},   {0, true, 1, 1, 2},     {8, true, 9, 9, 10},
      {9, false, 9, 10, 10}, {12, false, 12, 10, 10},
      // A count below the full meter is spent from the full meter.
      {-40, true, 0, 0, 1},
  };
  for (const Case& c : cases) {
    fresh();
    prefs().setInt("energycount", c.stored);
    // Four wins open cards 1 to 5, so card 3 can only be refused for want of energy.
    prefs().setInt("lvls", 4);
    openLevels();
    zv::GameObject& bars = at("/MenuCanvas/LevelPanel/EnergyBox/EnergyBars");
    auto hidden = [&] {
      int n = 0;
      // A spent bar has its image switched off while its object stays among the children, so the
      // images are counted.
      for (zv::GameObject* b : bars.children()) n += b->getComponent<zv::Image>()->enabled() ? 0 : 1;
      return n;
    };
    EXPECT_EQ(hidden(), c.hiddenAtStart) << c.stored;
    auto* plus = at("/MenuCanvas/OutOfEnergyPanel/Card/PlusEnergyButton").getComponent<zv::Button>();
    EXPECT_EQ(plus->interactable, c.stored > 8) << c.stored;

    // With 4 wins the panel opens on card 5, so card 3 has to be brought up before it is pressed.
    levels->lvlcnt = 3;
    frames(1);
    ASSERT_TRUE(click(card(3))) << c.stored;
    EXPECT_EQ(LevelsHandler::lvl, 3) << "set even when refused";
    EXPECT_EQ(prefs().getInt("energycount", 0), c.after) << c.stored;
    EXPECT_EQ(hidden(), c.hiddenAfter) << c.stored;
    EXPECT_EQ(levels->loadScene, c.starts) << c.stored;
    EXPECT_EQ(shown("/MenuCanvas/LoadingPanel"), c.starts) << c.stored;
    EXPECT_EQ(shown("/MenuCanvas/OutOfEnergyPanel"), !c.starts) << c.stored;
    EXPECT_EQ(logged("Sorry, Your Nergy is empty!"), !c.starts) << c.stored;
    if (!c.starts) {
      EXPECT_TRUE(plus->interactable);
      click("/MenuCanvas/OutOfEnergyPanel/Card/PlusEnergyButton");
      EXPECT_TRUE(MainMenu::addenergy);
      click("/MenuCanvas/OutOfEnergyPanel/Card/CloseButton");
      EXPECT_FALSE(shown("/MenuCanvas/OutOfEnergyPanel"));
    }
  }
}

TEST_F(LevelSelectionTest, CardLoadsInTheBackgroundAndASecondPressPaysButLoadsNothingMore) {
  openLevels();
  // The start scene stands in for the gameplay scene: the load is what counts here.
  levels->scene = 0;
  ASSERT_TRUE(click(card(1)));
  EXPECT_EQ(text("/MenuCanvas/LoadingPanel/LoadingText"), "Loading...");
  EXPECT_EQ(levels->pendingLoad(), nullptr) << "not on the frame of the press";
  frames(2);
  ASSERT_NE(levels->pendingLoad(), nullptr);
  // Kept in a local because isDone is read again after scene 0 has replaced the menu.
  auto load = levels->pendingLoad();
  EXPECT_FALSE(load->isDone);
  EXPECT_EQ(engine->scenes().currentIndex(), 1);

  ASSERT_TRUE(click(card(1)));
  // The count went from 0 to 1 on the first press and to 2 on this one.
  EXPECT_EQ(prefs().getInt("energycount", 0), 2);
  frames(1);
  EXPECT_EQ(levels->pendingLoad(), load);

  // The wait is capped at 30 frames, so a load that never finishes fails the checks below instead
  // of hanging the run.
  for (int i = 0; i < 30 && engine->scenes().currentIndex() == 1; ++i) frames(1);
  EXPECT_TRUE(load->isDone);
  EXPECT_EQ(engine->scenes().currentIndex(), 0);
  EXPECT_EQ(LevelsHandler::lvl, 1);
}

TEST_F(LevelSelectionTest, LoadingTextPulsesOnceALoadBegins) {
  openLevels();
  levels->scene = 99;  // no such scene: the overlay stays up
  click(card(1));
  std::vector<float> alphas;
  for (int i = 0; i < 120; ++i) {
    frames(1);
    alphas.push_back(at("/MenuCanvas/LoadingPanel/LoadingText").getComponent<zv::Text>()->alpha());
  }
  // The bounds start the wrong way round so that the first sample sets both. Within 120 frames the
  // text has to come close to both fully clear and fully opaque.
  float lo = 1.0f, hi = 0.0f;
  for (float a : alphas) lo = std::min(lo, a), hi = std::max(hi, a);
  EXPECT_LT(lo, 0.05f);
  EXPECT_GT(hi, 0.95f);
  EXPECT_TRUE(shown("/MenuCanvas/LoadingPanel"));
}

TEST_F(LevelSelectionTest, NextLevelFromAMissionOpensOnTheNextCard) {
  prefs().setInt("lvls", 1);
  // Set before open(), because the menu acts on it while starting. With one win the next card is
  // 2.
  SaveScore::nextlevel = true;
  open();
  EXPECT_TRUE(shown(kLevels));
  EXPECT_FALSE(shown(kMain));
  EXPECT_EQ(levels->lvlcnt, 2);
  EXPECT_TRUE(at(card(2)).activeSelf());
  // Once only: the back button stays back on the main panel.
  click("/MenuCanvas/LevelPanel/BackButton");
  // Two frames, so that a flag still standing would have time to bring the level panel back.
  frames(2);
  EXPECT_TRUE(shown(kMain));
  EXPECT_FALSE(shown(kLevels));
}

TEST_F(LevelSelectionTest, OnlyTheTenCardNumbersStartAnything) {
  open();
  // Called directly, since no card carries these numbers. They are turned down before lvl is set,
  // unlike a refusal for energy, which comes after.
  for (int l : {0, 11, -1}) levels->LevelsInput(l);
  EXPECT_EQ(LevelsHandler::lvl, 0);
  EXPECT_EQ(prefs().getInt("energycount", 0), 0);
  EXPECT_FALSE(levels->loadScene);
}

TEST_F(LevelSelectionTest, CounterPagesBetweenOneAndTen) {
  open();
  zv::GameObject& g = world().create("Counter");
  LevelSelection& ls = g.addComponent<LevelSelection>();
  frames(1);
  EXPECT_EQ(LevelSelection::instance.get(), &ls);
  ls.previous();
  EXPECT_EQ(ls.lvlcnt, 1);
  // From 1, nine calls reach 10 and the other six must leave it there.
  for (int i = 0; i < 15; ++i) ls.Next();
  EXPECT_EQ(ls.lvlcnt, 10);
}

}  // namespace
