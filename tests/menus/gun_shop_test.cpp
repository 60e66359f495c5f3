// The gun shop: buying rifles 2 and 3 at their prices, equipping with its
// labels, the rifle pages with their models, and the stored choice.
#include "menu_fixture.hpp"

namespace {

// Drives the gun shop inside the menu scene, mostly by pressing its buttons, and by calling the
// shop object directly where a button cannot give the input. Each step is then judged by the
// stored keys, by which objects are shown, by the label texts and by the log. Stored values have
// to be in place before openShop(), which goes in from the main panel and runs one frame. Rows
// that call fresh() start over; the other tables run on one open shop, so their later rows build
// on the earlier ones.
class GunShopTest : public MenuFixture {
 public:
  // Returns void because ASSERT_TRUE can only be used in a function that does.
  void openShop() {
    open();
    ASSERT_TRUE(click("/MenuCanvas/MainPanel/StartButton"));
    frames(1);
  }
  std::string label(int rifle) {
    return text("/MenuCanvas/GunsPanel/Stage/EquipRifle" + std::to_string(rifle) + "Button/Text");
  }
  // The models have to be in the world even while hidden, since the result is used without a null
  // test.
  bool modelShown(int rifle) { return world().findAny("RifleModel" + std::to_string(rifle))->activeSelf(); }
  static constexpr const char* kError = "/MenuCanvas/GunsPanel/ErrorPanel";
  static constexpr const char* kSuccess = "/MenuCanvas/GunsPanel/SuccessPanel";
};

TEST_F(GunShopTest, BuyingAtThePrice) {
  struct Case {
    int rifle, coins;
    bool bought;
    int after;
  };
  // Each price is tried one coin short, exact, and off the mark: 2600 - 1500 leaves 1100. The last
  // row holds the price of rifle 2 on the page of rifle 3, so swapped prices would show.
  const Case cases[] = {{2, 1499, false, 1499}, {2, 1500, true, 0},    {2, 2600, true, 1100},
                        {3, 2499, false, 2499}, {3, 2500, true, 0},    {3, 1500, false, 1500}};
  for (const Case& c : cases) {
    fresh();
    prefs().setInt("Coins", c.coins);
    openShop();
    click("/MenuCanvas/GunsPanel/ButtonsPanel/Rifle" + std::to_string(c.rifle) + "Button");
    frames(1);
    const std::string buy = "/MenuCanvas/GunsPanel/Stage/BuyRifle" + std::to_string(c.rifle) + "Button";
    ASSERT_TRUE(shown(buy)) << c.rifle << " " << c.coins;
    ASSERT_TRUE(click(buy));
    frames(1);
    // The default of -1 keeps a missing key apart from a purse spent down to 0, which is what the
    // exact-price rows expect.
    EXPECT_EQ(prefs().getInt("Coins", -1), c.after) << c.rifle << " " << c.coins;
    const char* key = c.rifle == 2 ? "guntwo" : "gunthree";
    // The key holds the rifle's own number, 2 or 3, rather than a plain 1; 0 stands for not
    // bought.
    EXPECT_EQ(prefs().getInt(key, 0), c.bought ? c.rifle : 0) << c.rifle << " " << c.coins;
    EXPECT_EQ(shown(kSuccess), c.bought);
    EXPECT_EQ(shown(kError), !c.bought);
    EXPECT_EQ(logged(c.rifle == 2 ? "2222222222" : "333"), !c.bought);
    // The picture makes way for either panel.
    EXPECT_FALSE(shown("/MenuCanvas/GunsPanel/Stage/Picture"));
    // Buying swaps the two buttons on the page: the equip button takes over from the buy button,
    // and a refusal leaves the buy button up.
    EXPECT_EQ(shown(buy), !c.bought);
    EXPECT_EQ(shown("/MenuCanvas/GunsPanel/Stage/EquipRifle" + std::to_string(c.rifle) + "Button"), c.bought);
    click(std::string(c.bought ? kSuccess : kError) + "/Card/OkButton");
    frames(1);
    EXPECT_FALSE(shown(kSuccess) || shown(kError));
    EXPECT_TRUE(shown("/MenuCanvas/GunsPanel/Stage/Picture"));
  }
}

TEST_F(GunShopTest, BuyingRifleTwoTwiceTakesThePriceTwice) {
  prefs().setInt("Coins", 3100);
  openShop();
  // Called directly because the buy button is gone after the first purchase. 3100 - 1500 - 1500
  // leaves 100, and guntwo is 2 after both.
  shop->buygun2();
  shop->buygun2();
  EXPECT_EQ(prefs().getInt("Coins", 0), 100);
  EXPECT_EQ(prefs().getInt("guntwo", 0), 2);
  // On its page the shop then offers no buy button.
  click("/MenuCanvas/GunsPanel/ButtonsPanel/Rifle2Button");
  frames(1);
  EXPECT_FALSE(shown("/MenuCanvas/GunsPanel/Stage/BuyRifle2Button"));
}

TEST_F(GunShopTest, RifleOneIsFreeWithAnyBalanceOfZeroOrMore) {
  for (int coins : {0, 40, -5}) {
    fresh();
    prefs().setInt("Coins", coins);
    openShop();
    EXPECT_TRUE(shown("/MenuCanvas/GunsPanel/ButtonsPanel/Rifle1Button/Lock"));
    click("/MenuCanvas/GunsPanel/ButtonsPanel/Rifle1Button");
    frames(1);
    // Pressing the page button is itself the purchase, with no buy step after it. With 40 coins
    // gunone becomes 1, the 40 stay and the lock goes; with -5 nothing is stored, the lock stays
    // and the refusal is logged.
    EXPECT_EQ(prefs().getInt("gunone", 0), coins >= 0 ? 1 : 0) << coins;
    EXPECT_EQ(prefs().getInt("Coins", 0), coins);
    EXPECT_EQ(shown("/MenuCanvas/GunsPanel/ButtonsPanel/Rifle1Button/Lock"), coins < 0) << coins;
    EXPECT_EQ(logged("fffff"), coins < 0);
  }
}

TEST_F(GunShopTest, EquipLabelsAndTheStoredChoice) {
  prefs().setInt("guntwo", 2);
  prefs().setInt("gunthree", 3);
  openShop();
  struct Case {
    int equip;
    const char* labels[3];
  };
  // The order of the rows matters, as they share one shop without fresh(): the row for 4 expects
  // the labels that the row for 1 left behind.
  const Case cases[] = {{2, {"Equip", "Equipped", "Equip"}},
                        {3, {"Equip", "Equip", "Equipped"}},
                        {1, {"Equipped", "Equip", "Equip"}},
                        // 4 is stored but leaves the labels as they were.
                        {4, {"Equipped", "Equip", "Equip"}}};
  for (const Case& c : cases) {
    shop->GunEquiption(c.equip);
    EXPECT_EQ(GunsSelection::equipcnt, c.equip);
    EXPECT_EQ(prefs().getInt("GunSelected", 0), c.equip);
    EXPECT_TRUE(logged("Equipped: " + std::to_string(c.equip)));
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(label(r), c.labels[r - 1]) << c.equip << " rifle " << r;
  }
  // 7 is turned down before anything is stored, so the 4 from the last row is still there.
  shop->GunEquiption(7);
  EXPECT_EQ(prefs().getInt("GunSelected", 0), 4) << "no such rifle";
}

TEST_F(GunShopTest, StartLabelsFromTheStoredChoice) {
  struct Case {
    int stored;
    const char* labels[3];
  };
  // 0 and 9 match no rifle, so no label reads Equipped. The choice is stored before the shop opens
  // because these labels come from the start, with no equip call made.
  const Case cases[] = {{0, {"Equip", "Equip", "Equip"}},
                        {2, {"Equip", "Equipped", "Equip"}},
                        {3, {"Equip", "Equip", "Equipped"}},
                        {9, {"Equip", "Equip", "Equip"}}};
  for (const Case& c : cases) {
    fresh();
    prefs().setInt("GunSelected", c.stored);
    openShop();
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(label(r), c.labels[r - 1]) << c.stored << " rifle " << r;
  }
}

TEST_F(GunShopTest, PagesShowTheirRifleAndOnlyBoughtRiflesCanBeEquipped) {
  openShop();
  // A fresh install shows no page until one is chosen.
  EXPECT_EQ(GunsSelection::gunscnt, 0);
  for (int r = 1; r <= 3; ++r) EXPECT_FALSE(modelShown(r));

  struct Case {
    int page;
    bool buy2, buy3, equip1, equip2, equip3;
  };
  // Page 1 offers its equip button at once because the press that opens it also takes the free
  // rifle. Pages 2 and 3 have only a buy button, as neither rifle is owned. Page 3 comes last, and
  // the checks after the loop rely on it.
  const Case cases[] = {{1, false, false, true, false, false},
                        {2, true, false, false, false, false},
                        {3, false, true, false, false, false}};
  for (const Case& c : cases) {
    click("/MenuCanvas/GunsPanel/ButtonsPanel/Rifle" + std::to_string(c.page) + "Button");
    frames(1);
    EXPECT_EQ(GunsSelection::gunscnt, c.page);
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(modelShown(r), r == c.page) << c.page;
    EXPECT_EQ(shown("/MenuCanvas/GunsPanel/Stage/BuyRifle2Button"), c.buy2) << c.page;
    EXPECT_EQ(shown("/MenuCanvas/GunsPanel/Stage/BuyRifle3Button"), c.buy3) << c.page;
    EXPECT_EQ(shown("/MenuCanvas/GunsPanel/Stage/EquipRifle1Button"), c.equip1) << c.page;
    EXPECT_EQ(shown("/MenuCanvas/GunsPanel/Stage/EquipRifle2Button"), c.equip2) << c.page;
    EXPECT_EQ(shown("/MenuCanvas/GunsPanel/Stage/EquipRifle3Button"), c.equip3) << c.page;
  }
  // The page shown keeps across visits.
  open();
  // No rifle page is pressed on this visit, so model 3 can only come from the page kept since the
  // loop.
  click("/MenuCanvas/MainPanel/StartButton");
  frames(1);
  EXPECT_TRUE(modelShown(3));

  // Page 4 is taken and shows nothing new.
  shop->Gunselectinput(4);
  frames(1);
  EXPECT_EQ(GunsSelection::gunscnt, 4);
  EXPECT_TRUE(modelShown(3));
  // 5 is refused outright, so gunscnt keeps the 4 from the call before.
  shop->Gunselectinput(5);
  EXPECT_EQ(GunsSelection::gunscnt, 4);
}

TEST_F(GunShopTest, ArsenalSwapsWithTheButtons) {
  openShop();
  // No frames() call stands between press and check, so the panels must have swapped by the time
  // click() returns.
  click("/MenuCanvas/GunsPanel/ButtonsPanel/ArsenalButton");
  EXPECT_TRUE(shown("/MenuCanvas/GunsPanel/ArsenalPanel"));
  EXPECT_FALSE(shown("/MenuCanvas/GunsPanel/ButtonsPanel"));
  click("/MenuCanvas/GunsPanel/ArsenalPanel/BackButton");
  EXPECT_FALSE(shown("/MenuCanvas/GunsPanel/ArsenalPanel"));
  EXPECT_TRUE(shown("/MenuCanvas/GunsPanel/ButtonsPanel"));
}

}  // namespace
