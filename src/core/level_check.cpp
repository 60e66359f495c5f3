#include "core/level_check.hpp"

#include <string>

#include "core/ad_calls.hpp"
#include "core/game_keys.hpp"
#include "core/game_timer_script.hpp"
#include "core/missions.hpp"
#include "core/screen_helpers.hpp"
#include "enemies/eney.hpp"
#include "menus/main_menu.hpp"
#include "platform/engine/engine.hpp"
#include "platform/object/register.hpp"
#include "platform/object/statics.hpp"
#include "platform/object/world.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/text.hpp"

zv::Ref<LevelCheck> LevelCheck::instance;
bool LevelCheck::addenergy = false;
bool LevelCheck::starttime = false;
int LevelCheck::totalenemiestoshoot = 0;
int LevelCheck::energycnt = 0;

void LevelCheck::awake() {
  // The display is fixed to the phone layout by the window itself (1280 x 720
  // reference, scaled); a windowed desktop run is not forced to full screen.
  instance = this;
  addenergy = false;
  starttime = false;
  totalenemiestoshoot = 0;
  setUiLayer(map.get(), false);
  if (env) world().instantiate(env);
}

void LevelCheck::start() {
  zv::Log& log = zv::log();
  askAdManager("hideBanner");
  shownCoins_ = keys::Coins.get();
  setText(totalcoinstxt, std::to_string(shownCoins_));

  energycnt = keys::energycount.get();
  log.info(std::to_string(energycnt));
  if (auto* b = plusenrgybtn.get()) b->setInteractable(false);
  hideRowImages(energybars.get(), energycnt);
  // With no bar left the video is the only way back to a bar on this screen.
  if (energycnt > 8)
    if (auto* b = plusenrgybtn.get()) b->setInteractable(true);

  if (zv::GameObject* am = world().find(names::AudioManager)) setVolume(*am, 0.2f);

  if (const Mission* m = missions::current()) {
    if (static_cast<size_t>(m->number - 1) < level.size()) show(level[m->number - 1], true);
    keys::magazine.set(m->magazine);
    const MissionTexts& t = m->texts;
    setText(instructiontxt, t.briefing);
    setText(pauseddesctxt, t.pausedBriefing ? t.pausedBriefing : t.briefing);
    if (m->gunmenToShoot > 0) totalenemiestoshoot = m->gunmenToShoot;
    showEnemiesRow(m->gunmenToShoot > 0);
    setText(institletxt, t.title);
    setText(insttitletxt1, t.subtitle);
    setText(pausedtitletxt, kPausedTitle);
    setText(pausedtitletxt1, t.subtitle);
    setText(targettxt, t.targetCard);
  }

  const int spent = keys::magazine.get();
  log.info(std::to_string(spent));
  hideRowImages(magazine.get(), spent);

  if (zv::GameObject* gm = world().find(names::GameManager)) timer_ = gm->getComponent<GameTimerScript>();
}

// The ENEMIES count means something only where gunmen are to be shot; without
// them the tally box keeps just its CARS HIT row.
void LevelCheck::showEnemiesRow(bool on) {
  zv::Text* count = totalenemiestxt.get();
  zv::GameObject* box = count ? count->gameObject().parent() : nullptr;
  if (!box) return;
  count->gameObject().setActive(on);
  if (zv::GameObject* label = box->findChild("EnemiesLabel")) label->setActive(on);
  if (auto* rt = box->getComponent<zv::RectTransform>()) rt->sizeDelta.y = on ? kTallyHeight : kTallyHeight - 56.0f;
}

void LevelCheck::update() {
  if (eney::shot != shownShot_ || totalenemiestoshoot != shownToShoot_ || shownTally_.empty()) {
    shownShot_ = eney::shot;
    shownToShoot_ = totalenemiestoshoot;
    shownTally_ = std::to_string(eney::shot) + "/" + std::to_string(totalenemiestoshoot);
  }
  setText(totalenemiestxt, shownTally_);
  // The balance changes under this screen (the won card's reward, a video's
  // coins): the top bar follows it.
  if (const int coins = keys::Coins.get(); coins != shownCoins_) {
    shownCoins_ = coins;
    setText(totalcoinstxt, std::to_string(coins));
  }
  if (zv::GameObject* bar = upperbar.get()) {
    const bool missionScreenShown = gameplaypanel && gameplaypanel->activeSelf();
    if (bar->activeSelf() == missionScreenShown) bar->setActive(!missionScreenShown);
  }
  if (starttime)
    if (GameTimerScript* t = timer_.get()) t->setEnabled(true);

  zv::Input& in = zv::input();
  if (in.getKeyDown(zv::Key::Z)) HideInstructionPanel();
  if (in.getKeyDown(zv::Key::E)) RefOnPlusEnergybtn();
}

void LevelCheck::HideInstructionPanel() {
  playSound(btnstrtmsn);
  show(instructionpanel, false);
  show(gameplaypanel, true);
  starttime = true;
  zv::gameTime().setTimeScale(1.0f);
  setUiLayer(map.get(), true);
}

void LevelCheck::Skipbtn() {
  showButton(skipbtn, false);
  show(Player, true);
  show(instructionpanel, true);
  if (zv::GameObject* cam = refcam.get()) world().destroy(*cam);
}

void LevelCheck::RefOnPlusEnergybtn() {
  addenergy = true;
  askAdManager("Rewardedvideo");
}

void LevelCheck::RefOnPlusCoinsbtn() {
  // The main menu's own plus-coins operation when its object is still there;
  // in the gameplay scene it has gone with the menu scene, so the request is
  // raised where the menu keeps it for the ad manager, and the video is asked
  // for as the menu would.
  if (MainMenu* menu = MainMenu::instance.get()) {
    callOn(&menu->gameObject(), "OnPlusCoinsbtn");
    return;
  }
  MainMenu::addcoins = true;
  askAdManager("Rewardedvideo");
}

void LevelCheck::OnPlusCoinsPanel() { show(pluscoinpanel, true); }
void LevelCheck::OnCrossCoinsPanel() { show(pluscoinpanel, false); }

ZV_REGISTER(LevelCheck) {
  b.op("HideInstructionPanel", &LevelCheck::HideInstructionPanel);
  b.op("Skipbtn", &LevelCheck::Skipbtn);
  b.op("RefOnPlusEnergybtn", &LevelCheck::RefOnPlusEnergybtn);
  b.op("RefOnPlusCoinsbtn", &LevelCheck::RefOnPlusCoinsbtn);
  b.op("OnPlusCoinsPanel", &LevelCheck::OnPlusCoinsPanel);
  b.op("OnCrossCoinsPanel", &LevelCheck::OnCrossCoinsPanel);
  b.staticField("addenergy", &LevelCheck::addenergy);
  b.field("instructionpanel", &LevelCheck::instructionpanel);
  b.field("gameplaypanel", &LevelCheck::gameplaypanel);
  b.staticField("instance", &LevelCheck::instance);
  b.staticField("starttime", &LevelCheck::starttime);
  b.staticField("totalenemiestoshoot", &LevelCheck::totalenemiestoshoot);
  b.staticField("energycnt", &LevelCheck::energycnt);
}

ZV_STATIC_RESET {
  LevelCheck::instance = nullptr;
  LevelCheck::addenergy = false;
  LevelCheck::starttime = false;
  LevelCheck::totalenemiestoshoot = 0;
  LevelCheck::energycnt = 0;
}
