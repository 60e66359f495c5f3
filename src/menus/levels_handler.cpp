/*
 * Drives the mission pages and starts missions. start reads the store, enables the cards up to the
 * one after the highest win and picks the page; Next and previous move lvlcnt and hide the cards,
 * and update then shows the current card and fills in its texts. LevelsInput sets lvl, spends one
 * energy, asks for an ad and starts LoadNewScene, or opens a refusal panel when the energy is
 * gone. The energy count runs backwards: it grows as energy is spent, from -1 for full to 9 for
 * empty.
 */
#include "menus/levels_handler.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/ad_calls.hpp"
#include "core/game_keys.hpp"
#include "core/missions.hpp"
#include "core/save_score.hpp"
#include "core/screen_helpers.hpp"
#include "platform/engine/engine.hpp"
#include "platform/object/register.hpp"
#include "platform/object/statics.hpp"
#include "platform/schedule/task.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"

zv::Ref<LevelsHandler> LevelsHandler::instance;
// Static, so the chosen mission outlives this object when the menu scene is left.
int LevelsHandler::lvl = 0;
int LevelsHandler::energycnt = 0;
int LevelsHandler::levelcnt = 0;

namespace {

// The briefing of each mission's card, missions 1 to 10.
const char* const kCardBriefings[10] = {
    "Mobile Holder \n \nShoot the person wearing green shirt texting with someone.\n We believe he is behind the "
    "attacks of karvo_strix",
    "The Meeting \n \nKill two men arguing with each other, they are discussing about smuggling n bargaining.",
    "Clear Enemies \n \nClear out all the snipers!",
    "The Green T-shirt \n \nKill the man wearing green shirt which is coming towards you.",
    "The Red Bag \n \nShoot out the man wearing red bag pack.",
    "The Sniper \n \nKill all the four snipers. Don't let them see you.",
    "Suicide Bomber \n \nSlowly and silently kill the suicide bomber, the suicide attacker is heading towards the "
    "gathering to kill dozens of people. Clear out him before he attacks.",
    "The Runner \n \nShoot the man running. Last night he broke out from prison, he is the asset of their gang.",
    "The Breifcase \n \nKill the man holding brown breifcase and towards its meeting. We believe there is "
    "confidential files in it which are very important for the security of the company.",
    "VIP My Foot \n \nClear out the man talking on the phone and hey, also take down all the security gaurds of him",
};

// The used-energy count as the bars can show it: -1 (all full) to 9 (all
// empty). A stored value outside that range is shown as the nearer end.
int shownEnergy(int stored) { return std::clamp(stored, -1, 9); }

}  // namespace

// Missions count from 1 and the briefings from 0. The test against 10 keeps the array index in
// range even if the mission table holds more rows; the lower end rests on missions::find giving
// null below 1.
std::optional<LevelCard> LevelsHandler::cardFor(int mission) {
  const Mission* m = missions::find(mission);
  if (!m || mission > 10) return std::nullopt;
  return LevelCard{kCardBriefings[mission - 1], m->reward, m->bullets};
}

void LevelsHandler::start() {
  zv::Log& log = zv::log();
  instance = this;
  totalscore = keys::Score.get();
  totalcoins = keys::Coins.get();
  // Lets update open the level panel once during this visit if SaveScore::nextlevel is set.
  once = false;
  loadScene = false;

  energycnt = keys::energycount.get();
  log.info(std::to_string(energycnt));
  const int won = keys::lvls.get();
  log.info(std::to_string(won));

  if (zv::Button* b = plusenergybtn.get()) b->setInteractable(false);
  // The clamp affects only what is drawn; energycnt keeps the stored value.
  hideRowImages(energybars.get(), shownEnergy(energycnt));
  if (energycnt > 8)
    if (zv::Button* b = plusenergybtn.get()) b->setInteractable(true);

  // Mission 1 is always open, whatever the store says: a damaged "lvls"
  // must not lock the player out of the game.
  const int highest = std::clamp(won, 0, 10);
  // Card i belongs to mission i + 1, so with 3 missions won cards 0 to 3 become pressable, which
  // are missions 1 to 4.
  if (zv::GameObject* cards = levels.get())
    for (int i = 0; i <= highest && i <= 9; ++i)
      if (zv::GameObject* card = cards->child(static_cast<size_t>(i)))
        if (zv::Button* b = card->getComponent<zv::Button>()) b->setInteractable(true);
  // With 3 won the page opens on mission 4. With all 10 won lvlcnt keeps the value it had, and the
  // clamp brings that into 1 to 10.
  if (highest < 10) lvlcnt = highest + 1;
  lvlcnt = std::clamp(lvlcnt, 1, 10);
  log.info(std::to_string(lvlcnt));
}

void LevelsHandler::update() {
  setText(lvlcnttxt, std::to_string(lvlcnt) + "/10");
  setText(totalscoretxt, std::to_string(keys::Score.get()));
  setText(totalcoinstxt, std::to_string(keys::Coins.get()));

  // Nothing here clears nextlevel, so without once the panel would be forced open every frame and
  // the player could not go back.
  if (!once && SaveScore::nextlevel) {
    show(mainpanel, false);
    show(levelpanel, true);
    once = true;
  }

  if (loadScene)
    if (zv::Text* t = loadingText.get()) {
      // Rises from 0 to 1 and back every 2 s.
      const double g = std::fmod(zv::gameTime().time(), 2.0);
      // 0.25 s into the cycle gives an alpha of 0.25, and 1.5 s gives 0.5 on the way down.
      t->setAlpha(static_cast<float>(g <= 1.0 ? g : 2.0 - g));
    }

  // A lvlcnt outside 1 to 10 yields no card, and the texts keep their last content.
  if (const std::optional<LevelCard> c = cardFor(lvlcnt)) {
    setText(desctagtxt, c->briefing);
    setText(rewardtxt, std::to_string(c->reward));
    setText(recommendedbulletstxt, std::to_string(c->bullets));
    recommendbullets = c->bullets;
    // This only turns the current card on. Hiding the one before it is left to hideAllCards, which
    // every page change has to call.
    if (zv::GameObject* cards = levels.get())
      if (zv::GameObject* card = cards->child(static_cast<size_t>(lvlcnt - 1)))
        if (!card->activeSelf()) card->setActive(true);
  }
}

void LevelsHandler::LevelsInput(int l) {
  if (l < 1 || l > 10) return;
  playSound(btnsnd);
  // From here to lvlclicked everything runs before the energy check, so a refused press also
  // resets the time scale and changes lvl.
  zv::gameTime().setTimeScale(1.0f);
  lvl = l;
  lvlclicked = true;

  const int stored = keys::energycount.get();
  // A stored 8 still passes and becomes 9, which is the last start; 9 is refused.
  if (stored > 8) {
    zv::log().info(kOutOfEnergy);
    show(outenergypanel, true);
    if (zv::Button* b = plusenergybtn.get()) b->setInteractable(true);
    hideRowImages(energybars.get(), shownEnergy(stored));
    return;
  }
  // A count below -1 is damage, not extra energy: the meter is full, and the
  // start spends its first bar.
  energycnt = std::max(stored, -1) + 1;
  // Stored before the load begins, so the charge stands whatever happens to the load. From a full
  // meter at -1 the first start writes 0.
  keys::energycount.set(energycnt);
  hideRowImages(energybars.get(), energycnt);
  askAdManager("ShowInterstitail");
  // A second press while the mission loads pays again but loads nothing more.
  if (!loadScene) {
    // Set before the coroutine starts: it blocks a second load and also makes update fade the
    // loading text.
    loadScene = true;
    show(loadingimg, true);
    setText(loadingText, kLoading);
    startCoroutine(LoadNewScene());
  }
}

// Paging does not depend on wins, so a locked card can be looked at; its button simply stays off.
// The page is stored under showlvl on each step.
void LevelsHandler::Next() {
  if (lvlcnt < 1 || lvlcnt > 9) return;
  ++lvlcnt;
  keys::showlvl.set(lvlcnt);
  // Leaves no card visible until the next update shows the new one.
  hideAllCards();
}

void LevelsHandler::previous() {
  if (lvlcnt < 2) return;
  --lvlcnt;
  keys::showlvl.set(lvlcnt);
  hideAllCards();
}

void LevelsHandler::OnCrossOutEnergyPnl() {
  show(outenergypanel, false);
  show(videoskippanel, false);
  show(videonetworkerrorpanel, false);
}

// Turns bars back on from the stored count without changing it: a count of 4 enables bars 0 to 4,
// and -1 enables none.
void LevelsHandler::innup() {
  zv::GameObject* row = energybars.get();
  if (!row) return;
  // The child count is cast before the subtraction, so an empty row gives -1 and the loop does not
  // run. A count past the row's end is cut to the last bar.
  const int last = std::min(keys::energycount.get(), static_cast<int>(row->childCount()) - 1);
  for (int i = 0; i <= last; ++i)
    if (zv::GameObject* bar = row->child(static_cast<size_t>(i)))
      if (zv::Image* img = bar->getComponent<zv::Image>()) img->setEnabled(true);
}

zv::Task LevelsHandler::LoadNewScene() {
  // Gives the overlay set up by LevelsInput a frame to appear before the load starts.
  co_await zv::nextFrame();
  // Kept in a member so that pendingLoad can hand it out while the load runs.
  load_ = engine().scenes().loadAsync(scene);
  // The scene manager switches once the load is done; this object goes with
  // the menu scene then, and the sequence with it.
  while (!load_->isDone) co_await zv::nextFrame();
}

void LevelsHandler::hideAllCards() {
  if (zv::GameObject* cards = levels.get())
    for (zv::GameObject* card : cards->children()) card->setActive(false);
}

ZV_REGISTER(LevelsHandler) {
  b.op("LevelsInput", &LevelsHandler::LevelsInput);
  b.op("Next", &LevelsHandler::Next);
  b.op("previous", &LevelsHandler::previous);
  b.op("OnCrossOutEnergyPnl", &LevelsHandler::OnCrossOutEnergyPnl);
  b.op("innup", &LevelsHandler::innup);
  b.field("totalscore", &LevelsHandler::totalscore);
  b.field("totalcoins", &LevelsHandler::totalcoins);
  b.field("loadScene", &LevelsHandler::loadScene);
  b.field("scene", &LevelsHandler::scene);
  b.field("once", &LevelsHandler::once);
  b.field("lvlcnt", &LevelsHandler::lvlcnt);
  b.field("recommendbullets", &LevelsHandler::recommendbullets);
  b.field("lvlclicked", &LevelsHandler::lvlclicked);
  b.field("mainpanel", &LevelsHandler::mainpanel);
  b.field("levelpanel", &LevelsHandler::levelpanel);
  b.field("levels", &LevelsHandler::levels);
  b.field("loadingimg", &LevelsHandler::loadingimg);
  b.field("outenergypanel", &LevelsHandler::outenergypanel);
  b.field("videoskippanel", &LevelsHandler::videoskippanel);
  b.field("videonetworkerrorpanel", &LevelsHandler::videonetworkerrorpanel);
  b.field("energybars", &LevelsHandler::energybars);
  b.field("plusenergybtn", &LevelsHandler::plusenergybtn);
  b.staticField("lvl", &LevelsHandler::lvl);
  b.staticField("energycnt", &LevelsHandler::energycnt);
  b.staticField("levelcnt", &LevelsHandler::levelcnt);
  b.staticField("instance", &LevelsHandler::instance);
}

ZV_STATIC_RESET {
  LevelsHandler::lvl = 0;
  LevelsHandler::energycnt = 0;
  LevelsHandler::levelcnt = 0;
  LevelsHandler::instance = nullptr;
}
