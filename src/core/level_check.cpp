#include "core/level_check.hpp"

#include <string>

#include "core/ad_calls.hpp"
#include "core/game_keys.hpp"
#include "core/game_timer_script.hpp"
#include "core/screen_helpers.hpp"
#include "enemies/eney.hpp"
#include "menus/levels_handler.hpp"
#include "menus/main_menu.hpp"
#include "platform/app/engine.hpp"
#include "platform/object/register.hpp"
#include "platform/object/statics.hpp"
#include "platform/object/world.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/text.hpp"

zv::Ref<LevelCheck> LevelCheck::instance;
bool LevelCheck::addenergy = false;
bool LevelCheck::starttime = false;
int LevelCheck::totalenemiestoshoot = 0;
int LevelCheck::energycnt = 0;

namespace {

const MissionSetup kMissions[10] = {
    {4, 2, 0, "Mobile Holder", "The man texting on mobile phone.", "Target: Mobile Holder",
     "Shoot the person wearing green shirt texting with someone.\n We believe he is behind the attacks of karvo_strix.",
     "Shoot the person texting with someone.\n We believe he is behind the attacks of karvo_strix."},
    {3, 3, 0, "The Meeting", "Two men meeting.", "Target: Two Men Meeting",
     "Kill two men arguing with each other, \n they are discussing about smuggling n bargaining.", nullptr},
    {1, 5, 4, "The Sniper", "Sniper Shooters on the Buildings roof.", "Target: The Sniper",
     "Clear out all the snipers! They are taking the city to odds, they are responsible for the collapse of city.",
     nullptr},
    {4, 2, 0, "The Green Shirt", "Knock off the man wearing green shirt.", "Target: The Green Shirt",
     "Kill the man wearing green shirt which is coming towards you. He is a double agent, knock him down.", nullptr},
    {4, 2, 0, "The Red Bag", "Confidential files are missing.", "Target: The Red Bag",
     "Shoot out the man wearing red bag pack. We believe this man stolen the confidential files which is a threat "
     "to our security.",
     nullptr},
    {0, 6, 5, "The Sniper Holders", "Stop the bargaining.", "Target: The Sniper Holders",
     "Kill all the four snipers, don't let them see you. The are bargainig the most precious amount of drugs.",
     nullptr},
    {3, 3, 0, "Suicide Bomber", "Kill the Suicide Bomber.", "Target: Suicide Bomber",
     "Slowly and silently kill the suicide bomber, the suicide attacker is heading towards the gathering to kill "
     "dozens of people. Clear out him before he attacks.",
     nullptr},
    {4, 2, 0, "The Runner", "Shoot the person running.", "Target: The Runner",
     "Shoot the man running. Last night he broke out from prison, he is the asset of their gang.", nullptr},
    {4, 2, 0, "The Breifcase Holder", "Take down the brown breifcase holder.", "Target: The Breifcase Holder",
     "Kill the man holding brown breifcase and towards its meeting. We believe there is confidential files in it "
     "which are very important for the security of the company.",
     nullptr},
    {-1, 7, 5, "VIP", "These VIP's are the dirt of the city.", "Target: VIP",
     "Clear out the man talking on the phone and hey, also take down all the security gaurds of him", nullptr},
};

}  // namespace

const MissionSetup* LevelCheck::setupFor(int mission) {
  return mission >= 1 && mission <= 10 ? &kMissions[mission - 1] : nullptr;
}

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
  setText(totalcoinstxt, std::to_string(keys::Coins.get()));

  energycnt = keys::energycount.get();
  log.info(std::to_string(energycnt));
  if (auto* b = plusenrgybtn.get()) b->setInteractable(false);
  hideRowImages(energybars.get(), energycnt);
  // With no bar left the video is the only way back to a bar on this screen.
  if (energycnt > 8)
    if (auto* b = plusenrgybtn.get()) b->setInteractable(true);

  if (zv::GameObject* am = world().find(names::AudioManager)) setVolume(*am, 0.2f);

  const int mission = LevelsHandler::lvl;
  if (const MissionSetup* m = setupFor(mission)) {
    if (static_cast<size_t>(mission - 1) < level.size()) show(level[mission - 1], true);
    keys::magazine.set(m->magazine);
    setText(instructiontxt, m->briefing);
    setText(pauseddesctxt, m->pausedBriefing ? m->pausedBriefing : m->briefing);
    if (m->enemiesToShoot > 0) totalenemiestoshoot = m->enemiesToShoot;
    setText(institletxt, m->title);
    setText(insttitletxt1, m->subtitle);
    setText(pausedtitletxt, kPausedTitle);
    setText(pausedtitletxt1, m->subtitle);
    setText(targettxt, m->targetCard);
  }

  const int spent = keys::magazine.get();
  log.info(std::to_string(spent));
  hideRowImages(magazine.get(), spent);

  if (zv::GameObject* gm = world().find(names::GameManager)) timer_ = gm->getComponent<GameTimerScript>();
}

void LevelCheck::update() {
  setText(totalenemiestxt, std::to_string(eney::shot) + "/" + std::to_string(totalenemiestoshoot));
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
