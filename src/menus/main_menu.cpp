/*
 * Answers the menu's buttons by switching panels, and hands links, quitting and ads to the
 * services. Each handler touches only the panels it names, so several can be open together. The
 * two reward buttons raise a static flag before they ask for a video, which records what was asked
 * for; awake lowers both flags on the next visit. start settles whether the rating question
 * appears, and update watches the energy flag and the back key.
 */
#include "menus/main_menu.hpp"

#include "core/ad_calls.hpp"
#include "core/game_keys.hpp"
#include "core/screen_helpers.hpp"
#include "platform/engine/engine.hpp"
#include "platform/object/register.hpp"
#include "platform/object/statics.hpp"
#include "platform/services/device_services.hpp"

zv::Ref<MainMenu> MainMenu::instance;
bool MainMenu::addcoins = false;
bool MainMenu::addenergy = false;

// A count of 3 or 6 is due and 4 is not; 0 is due as well, since 0 % 3 is 0. With a rate other
// than 1 the question never comes.
bool MainMenu::rateDue(int rate, int played) { return rate == 1 && played % 3 == 0; }

void MainMenu::awake() {
  // A fresh visit to the menu starts with no video asked for.
  addcoins = false;
  addenergy = false;
}

void MainMenu::start() {
  // On a phone this fixes the landscape 1280 x 720 layout full screen. The
  // desktop window keeps the size and the F11 full-screen choice the player
  // made; the UI scales from its 1280 x 720 reference either way.
  engine().service<zv::DeviceServices>().requestResolution(1280, 720, true);
  if (rateDue(keys::Rate.get(), keys::Played.get())) show(rateus_panel, true);
  instance = this;
  zv::gameTime().setTimeScale(1.0f);
  askAdManager("showBanner");
}

void MainMenu::update() {
  // Acts once per menu object: after an energy request with the level panel open, it keeps that
  // panel and closes the other two. once is not cleared here, so a second request does not repeat
  // this.
  if (!once && addenergy && levelpanel && levelpanel->activeSelf()) {
    show(levelpanel, true);
    show(mainpanel, false);
    show(gunspanel, false);
    once = true;
  }
  // The back key puts the quit question over whatever is open.
  if (zv::input().getKeyDown(zv::Key::Escape)) {
    // With the gun panel closed here, answering no through OnNoQuit brings back the main panel
    // without it.
    show(gunspanel, false);
    show(quitpanel, true);
  }
}

void MainMenu::openLink(const std::string& url) { engine().service<zv::DeviceServices>().openUrl(url); }

// The key goes to 0 on the press itself, whether or not the player then rates, and rateDue stays
// false for as long as it is 0.
void MainMenu::ratepressed() {
  keys::Rate.set(0);
  openLink(storeurl);
  OnBackbtn();
}

// Rate is left alone, so the question can return. The count starts over at 0, which is itself due,
// and is next due at 3.
void MainMenu::laterpressed() {
  OnBackbtn();
  keys::Played.set(0);
}

// Ends the question as ratepressed does, but opens no link.
void MainMenu::nothankspressed() {
  keys::Rate.set(0);
  OnBackbtn();
}

// The common way back to the main panel, also used by the three rating answers. The quit and coin
// panels are not touched.
void MainMenu::OnBackbtn() {
  playSound(btnsnd);
  show(mainpanel, true);
  show(levelpanel, false);
  show(gunspanel, false);
  show(muscsettpanel, false);
  show(moreappspanel, false);
  show(rateus_panel, false);
}

void MainMenu::OnStartbtn() {
  playSound(btnsnd);
  show(gunspanel, true);
  show(mainpanel, false);
}

void MainMenu::OnGunsSelectionbtn() { OnStartbtn(); }

// The main panel is left as it is; on the way through OnStartbtn it is already hidden.
void MainMenu::OnLvlSelectionbtn() {
  playSound(btnsnd);
  show(levelpanel, true);
  show(gunspanel, false);
}

void MainMenu::OnMusicSett() {
  playSound(btnsnd);
  show(muscsettpanel, true);
}

void MainMenu::OnLikebtn() {
  playSound(btnsnd);
  openLink(storeurl);
}

// Only asks the question; the application is ended by OnYesQuit.
void MainMenu::OnQuitbtn() {
  playSound(btnsnd);
  askAdManager("Levelquit");
  show(quitpanel, true);
}

void MainMenu::OnYesQuit() {
  playSound(btnsnd);
  engine().service<zv::DeviceServices>().quit();
}

void MainMenu::OnNoQuit() {
  playSound(btnsnd);
  show(quitpanel, false);
  show(mainpanel, true);
}

void MainMenu::OnMorebtn() { show(moreappspanel, true); }

void MainMenu::OnGoTo() { openLink(developerurl); }

// The flag is raised before the ad call, so it is already in place should the video's result
// arrive during that call.
void MainMenu::OnPlusCoinsbtn() {
  addcoins = true;
  askAdManager("Rewardedvideo");
}

// Raising this flag also arms the panel switch in update, which the coin request does not do.
void MainMenu::OnPlusEnergybtn() {
  addenergy = true;
  askAdManager("Rewardedvideo");
}

void MainMenu::OnPlusCoinPanel() { show(pluscoinspanel, true); }
void MainMenu::OnCrossCoinsPanel() { show(pluscoinspanel, false); }

ZV_REGISTER(MainMenu) {
  b.op("ratepressed", &MainMenu::ratepressed);
  b.op("laterpressed", &MainMenu::laterpressed);
  b.op("nothankspressed", &MainMenu::nothankspressed);
  b.op("OnBackbtn", &MainMenu::OnBackbtn);
  b.op("OnStartbtn", &MainMenu::OnStartbtn);
  b.op("OnGunsSelectionbtn", &MainMenu::OnGunsSelectionbtn);
  b.op("OnLvlSelectionbtn", &MainMenu::OnLvlSelectionbtn);
  b.op("OnMusicSett", &MainMenu::OnMusicSett);
  b.op("OnLikebtn", &MainMenu::OnLikebtn);
  b.op("OnQuitbtn", &MainMenu::OnQuitbtn);
  b.op("OnYesQuit", &MainMenu::OnYesQuit);
  b.op("OnNoQuit", &MainMenu::OnNoQuit);
  b.op("OnMorebtn", &MainMenu::OnMorebtn);
  b.op("OnGoTo", &MainMenu::OnGoTo);
  b.op("OnPlusCoinsbtn", &MainMenu::OnPlusCoinsbtn);
  b.op("OnPlusEnergybtn", &MainMenu::OnPlusEnergybtn);
  b.op("OnPlusCoinPanel", &MainMenu::OnPlusCoinPanel);
  b.op("OnCrossCoinsPanel", &MainMenu::OnCrossCoinsPanel);
  b.field("once", &MainMenu::once);
  b.field("storeurl", &MainMenu::storeurl);
  b.field("developerurl", &MainMenu::developerurl);
  b.field("mainpanel", &MainMenu::mainpanel);
  b.field("levelpanel", &MainMenu::levelpanel);
  b.field("gunspanel", &MainMenu::gunspanel);
  b.field("muscsettpanel", &MainMenu::muscsettpanel);
  b.field("quitpanel", &MainMenu::quitpanel);
  b.field("moreappspanel", &MainMenu::moreappspanel);
  b.field("pluscoinspanel", &MainMenu::pluscoinspanel);
  b.field("rateus_panel", &MainMenu::rateus_panel);
  b.staticField("instance", &MainMenu::instance);
  b.staticField("addcoins", &MainMenu::addcoins);
  b.staticField("addenergy", &MainMenu::addenergy);
}

ZV_STATIC_RESET {
  MainMenu::instance = nullptr;
  MainMenu::addcoins = false;
  MainMenu::addenergy = false;
}
