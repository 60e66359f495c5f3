// The main menu of the menu scene: switches between its panels (main, level
// selection, gun shop, music settings, quit, more apps, plus coins, rate
// prompt), opens the store and developer pages, asks the ad manager for the
// coin and energy videos, and answers the back key (Escape).
#pragma once

#include <string>

#include "menus/store_links.hpp"
#include "platform/object/component.hpp"

namespace zv {
class AudioSource;
}

class MainMenu : public zv::Component {
  ZV_COMPONENT(MainMenu)
 public:
  // The main menu that started last; reads as empty once the menu scene has
  // gone, so nothing may reach the menu's requests through it.
  static zv::Ref<MainMenu> instance;

  // The menu's rewarded-video requests (coins, energy). They must outlive the
  // menu object: the gameplay scene's plus-coins button asks for coins through
  // the menu after the menu scene is gone, and the ad manager's payout still
  // reads them then. So they live for the run; a fresh menu clears them when
  // it opens, which is when the menu object of a visit would have been made.
  static bool addcoins;
  static bool addenergy;

  zv::Ref<zv::GameObject> mainpanel;
  zv::Ref<zv::GameObject> startbtn, gunsbtn;
  zv::Ref<zv::GameObject> levelpanel;
  zv::Ref<zv::GameObject> gunspanel;
  zv::Ref<zv::GameObject> muscsettpanel;
  zv::Ref<zv::GameObject> quitpanel;
  zv::Ref<zv::GameObject> moreappspanel;
  zv::Ref<zv::GameObject> pluscoinspanel;
  zv::Ref<zv::GameObject> rateus_panel;
  zv::Ref<zv::AudioSource> btnsnd;
  bool once = false;
  // Where the rate and like buttons and the more-apps link lead (scene settings).
  std::string storeurl = links::kStorePage;
  std::string developerurl = links::kDeveloperPage;

  // The rate prompt opens at the menu's start when "Rate" is 1 and "Played"
  // is a multiple of 3 (0 counts, and so does a negative count).
  static bool rateDue(int rate, int played);

  void awake() override;
  void start() override;
  void update() override;

  void ratepressed();
  void laterpressed();
  void nothankspressed();
  void OnBackbtn();
  void OnStartbtn();
  void OnGunsSelectionbtn();
  void OnLvlSelectionbtn();
  void OnMusicSett();
  void OnLikebtn();
  void OnQuitbtn();
  void OnYesQuit();
  void OnNoQuit();
  void OnMorebtn();
  void OnGoTo();
  void OnPlusCoinsbtn();
  void OnPlusEnergybtn();
  void OnPlusCoinPanel();
  void OnCrossCoinsPanel();

 private:
  void openLink(const std::string& url);
};
