/*
 * Runs the mission's outcome, from the win and loss tests to the result screens, payout, pause and
 * leaving the scene. Other classes report through fields and static flags; update reads them each
 * frame, stops the clock and schedules CompleteLevel or GameOver after a delay. The flag `once`
 * limits the payout and the closing steps to one run per visit. The static flags and scores
 * outlive the object on a scene load, so start and the leaving buttons must clear them.
 */
#include "core/save_score.hpp"

#include <string>

#include "actors/audiences_archive.hpp"
#include "core/ad_calls.hpp"
#include "core/animate_camera.hpp"
#include "core/game_handler.hpp"
#include "core/game_keys.hpp"
#include "core/game_timer_script.hpp"
#include "core/level_check.hpp"
#include "core/missions.hpp"
#include "core/screen_helpers.hpp"
#include "enemies/eney.hpp"
#include "menus/levels_handler.hpp"
#include "platform/engine/engine.hpp"
#include "platform/object/register.hpp"
#include "platform/object/statics.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/text.hpp"
#include "rifle/score_manager.hpp"

zv::Ref<SaveScore> SaveScore::ins;
bool SaveScore::gameover = false;
bool SaveScore::completelevel = false;
bool SaveScore::nextlevel = false;
bool SaveScore::ispaused = false;
bool SaveScore::isresume = false;
bool SaveScore::restartcnt = false;
int SaveScore::carhitscore = 0;
int SaveScore::totalscore = 0;
int SaveScore::coins = 0;

namespace {

constexpr const char* kEscapeReason = "You didn't clear out the taget!";
constexpr const char* kInnocentReason = "You have shot innocent person!";
constexpr const char* kHealthReason = "Your health is down!";

}  // namespace

// A number outside the mission table pays nothing.
int SaveScore::rewardFor(int mission) {
  const Mission* m = missions::find(mission);
  return m ? m->reward : 0;
}

// A mission without a row can never be won, whatever the marks say.
bool SaveScore::winRuleHolds(int mission, bool hit, bool hit1, int shot) {
  const Mission* m = missions::find(mission);
  return m && missions::won(*m, hit, hit1, shot);
}

// Restart sets restartcnt before it loads the scene, and being static it is still set for the new
// object. It is cleared here so that only the visit following a restart gets these camera speeds.
void SaveScore::awake() {
  if (restartcnt) {
    if (AnimateCamera* cam = AnimateCamera::instance.get()) {
      cam->movespeed = 50.0f;
      cam->lerpspeed = 0.00125f;
      cam->smoothSpeed = 0.0225f;
    }
    restartcnt = false;
  }
}

// The result flags are static: without this clearing, a win or loss from the last visit would be
// acted on in the first update. The time scale is restored too, because both results leave it at
// 0.
void SaveScore::start() {
  ins = this;
  once = false;
  ispaused = isresume = completelevel = gameover = nextlevel = false;
  zv::gameTime().setTimeScale(1.0f);
  timer();
}

// Looks the clock up on first need and keeps the reference. While nothing is found, each call
// tries again, so callers must allow for null.
GameTimerScript* SaveScore::timer() {
  if (!timer_) {
    if (zv::GameObject* gm = world().find(names::GameManager)) timer_ = gm->getComponent<GameTimerScript>();
  }
  return timer_.get();
}

void SaveScore::disableTimer() {
  if (GameTimerScript* t = timer()) t->setEnabled(false);
}

void SaveScore::setReason(const char* text) { setText(onwtbasisgmovr, text); }

void SaveScore::update() {
  zv::Input& in = zv::input();
  const int mission = LevelsHandler::lvl;

  // Writes only the reason for the lost screen; this line does not raise gameover.
  if (GameHandler* zone = GameHandler::instance.get(); zone && zone->targetnotdestroy) setReason(kEscapeReason);

  // The mark stays set, so this runs every frame. Once GameOver has closed the warning panel and
  // set `once`, the test below keeps the panel from coming back over the result.
  if (wrongcarhit) {
    if (!once) {
      show(wrongcarhitpanel, true);
      setReason(kInnocentReason);
    }
    gameover = true;
  }

  // Same pattern as the innocent's case: the panel shows until the result is up, while gameover is
  // raised on every frame the health is empty.
  if (zv::Slider* health = playerhealthslider.get(); health && health->value <= 0.0f) {
    if (!once) {
      show(playerdeadpanel, true);
      setReason(kHealthReason);
    }
    gameover = true;
  }

  setText(blackhittxt, std::to_string(blackhit));
  setText(redhittxt, std::to_string(redhit));
  setText(yellowhittxt, std::to_string(yellowhit));
  setText(bluehittxt, std::to_string(bluehit));
  setText(whitehittxt, std::to_string(whitehit));
  setText(brownhittxt, std::to_string(brownhit));
  setText(greyhittxt, std::to_string(greyhit));

  // Desktop test keys mirror the on-screen buttons.
  if (in.getKeyDown(zv::Key::Space)) Pausebtn();
  if (in.getKeyDown(zv::Key::C)) Resumebtn();
  // Restart, next level and main menu throw the mission away (a restart also
  // spends a bar of energy), and R is the rifle's reload at a desk: these
  // three wait for Ctrl so that no single stray key costs progress or energy.
  if (in.getKey(zv::Key::LeftControl) || in.getKey(zv::Key::RightControl)) {
    if (in.getKeyDown(zv::Key::R)) Restart();
    if (in.getKeyDown(zv::Key::N)) NextLevel();
    if (in.getKeyDown(zv::Key::M)) MainMenu();
  }
  if (in.getKeyDown(zv::Key::I)) OnInstbtn();
  if (in.getKeyDown(zv::Key::O)) OnInstResumebtn();
  // Escape opens the pause card during play and closes it again.
  if (in.getKeyDown(zv::Key::Escape)) {
    if (pausepanel && pausepanel->activeSelf()) Resumebtn();
    else if (gameplaypanel && gameplaypanel->activeInHierarchy()) Pausebtn();
  }

  // Pausebtn sets only the flags and panels; the freeze itself happens here. It comes after the
  // key tests, so a key press pauses within the same frame.
  if (ispaused) {
    zv::gameTime().setTimeScale(0.0f);
    show(pausepanel, true);
    show(gameplaypanel, false);
    setUiLayer(map.get(), false);
  }
  if (isresume) {
    zv::gameTime().setTimeScale(1.0f);
    // The map comes back with the mission screen only, never over a result.
    setUiLayer(map.get(), gameplaypanel && gameplaypanel->activeInHierarchy());
  }

  // Both results ask again on every frame their flag holds. The scheduler
  // folds a repeated call into the one already waiting, so the screen still
  // comes the full delay after the first such frame, and a result frozen on
  // screen (time scale 0) does not pile up calls.
  if (completelevel) {
    disableTimer();
    invoke("CompleteLevel", kWonDelay);
    // Stored progress only rises: with 3 stored, winning mission 5 stores 5 and replaying mission
    // 2 leaves 3. It is written as soon as the win flag is handled, before the won screen's delay
    // has passed.
    if (mission >= keys::lvls.get()) keys::lvls.set(mission);
  }
  // Tested after the win so that a loss overrides it. The win test at the end of update may raise
  // completelevel again, so it is the gameover check in CompleteLevel that really holds back the
  // payout.
  if (gameover) {
    completelevel = false;
    disableTimer();
    invoke("GameOver", kLostDelay);
  }

  setText(carhitstxt, std::to_string(carhitscore));

  // Comes last, so a win found here is acted on in the next frame.
  if (winRuleHolds(mission, targethited, targethited1, eney::shot)) completelevel = true;
}

void SaveScore::stopCrowdCrying() {
  // The snipers' missions have no crowd, so no crying to stop.
  const Mission* m = missions::current();
  if (!m || !m->crowd) return;
  if (AudiencesArchive* crowd = AudiencesArchive::instance.get()) stopSound(crowd->audcrysnd.get());
}

void SaveScore::hideMiniMapMarker() {
  if (zv::GameObject* marker = world().find(names::MiniMapCircle)) marker->setActive(false);
}

// Can be called more than once, as update keeps asking for it while the flag holds. Repeats
// refresh the panels and texts, and `once` keeps the scores and coins from being paid again.
void SaveScore::CompleteLevel() {
  // A loss inside the grace cancels the payout; the lost screen follows instead.
  if (gameover) return;
  const int mission = LevelsHandler::lvl;
  show(gameplaypanel, false);
  show(completepanel, true);
  setText(completedlvltxt, "Completed Level:\t" + std::to_string(mission));
  setText(totalcarshittxt, "Total Cars Hit Score: " + std::to_string(carhitscore));
  setText(totalenemieshittxt, "Total Enemies Hit Score: " + std::to_string(ScoreManager::Score));
  if (!once) {
    zv::Log& log = zv::log();
    askAdManager("LevelComplete");
    stopCrowdCrying();
    playSound(msncmpltsnd);
    // Score and coins are separate sums. With 30 for cars and 50 for enemies, 80 is added to the
    // stored score, while the coins depend on the mission's reward alone.
    totalscore = carhitscore + ScoreManager::Score;
    log.info(std::to_string(totalscore));
    keys::Score.set(keys::Score.get() + totalscore);
    log.info("after: " + std::to_string(keys::Score.get()));
    coins = rewardFor(mission);
    setText(rewardstxt, std::to_string(coins));
    log.info(std::to_string(coins));
    keys::Coins.set(keys::Coins.get() + coins);
    log.info("after: " + std::to_string(keys::Coins.get()));
    hideMiniMapMarker();
    // Shared with GameOver and with the loss panels in update, so whichever result comes first
    // takes the one-time steps.
    once = true;
  }
  eney::shot = 0;
  zv::gameTime().setTimeScale(0.0f);
}

// Pays nothing and stores no score. The warning panels raised during play are closed here so that
// they do not stay over the lost screen.
void SaveScore::GameOver() {
  show(gameplaypanel, false);
  show(gameoverpanel, true);
  setText(gmovrcrshttxt, "Total Cars Hit Score: " + std::to_string(carhitscore));
  setText(gmovrenmshttxt, "Total Enemies Hit Score: " + std::to_string(ScoreManager::Score));
  eney::shot = 0;
  setText(gmovrrewardstxt, "0");
  if (!once) {
    askAdManager("Levelfail");
    stopCrowdCrying();
    playSound(msnfldsnd);
    hideMiniMapMarker();
    show(playerdeadpanel, false);
    show(wrongcarhitpanel, false);
    show(outammopanel, false);
    once = true;
  }
  zv::gameTime().setTimeScale(0.0f);
}

// Clears isresume as it sets ispaused: with both set, update would freeze the time and then start
// it again in the same frame.
void SaveScore::Pausebtn() {
  playSound(btnsnd);
  askAdManager("ShowInterstitail");
  askAdManager("hideBanner");
  isresume = false;
  ispaused = true;
  show(pausepanel, true);
  show(gameplaypanel, false);
}

void SaveScore::Resumebtn() {
  playSound(btnsnd);
  askAdManager("showBanner");
  ispaused = false;
  isresume = true;
  show(pausepanel, false);
  show(gameplaypanel, true);
}

// The stored count is of used bars, so it goes up with each restart. A count of 8 becomes 9 and
// the scene reloads; at 9 the restart is refused, and the early return leaves the mission, its
// scores and the time scale as they were.
void SaveScore::Restart() {
  const int count = keys::energycount.get();
  zv::GameObject* bars = nullptr;
  if (LevelCheck* setup = LevelCheck::instance.get()) bars = setup->energybars.get();
  if (count > 8) {
    zv::log().info("Sorry, Your Nergy is empty!");
    show(outenergypanel, true);
    hideRowImages(bars, count);
    return;
  }
  energycnt = count + 1;
  keys::energycount.set(energycnt);
  hideRowImages(bars, energycnt);
  playSound(btnsnd);
  zv::gameTime().setTimeScale(1.0f);
  carhitscore = 0;
  disableTimer();
  if (zv::Slider* health = playerhealthslider.get()) health->setValue(1.0f);
  eney::shot = 0;
  // Must be set before the load, because awake in the reloaded scene reads it.
  restartcnt = true;
  askAdManager("ShowInterstitail");
  engine().scenes().load(scenes::Gameplay);
}

// Leaves nextlevel set across the load into the menu scene; the next start of this class clears
// it.
void SaveScore::NextLevel() {
  playSound(btnsnd);
  carhitscore = 0;
  eney::shot = 0;
  nextlevel = true;
  zv::gameTime().setTimeScale(1.0f);
  askAdManager("ShowInterstitail");
  engine().scenes().load(scenes::Menu);
}

// Drops both result flags before leaving, and unlike NextLevel does not set nextlevel.
void SaveScore::MainMenu() {
  playSound(btnsnd);
  completelevel = false;
  gameover = false;
  carhitscore = 0;
  disableTimer();
  eney::shot = 0;
  askAdManager("ShowInterstitail");
  engine().scenes().load(scenes::Menu);
}

// Freezes the time directly and leaves ispaused alone, so update does not bring up the pause card
// behind the instructions.
void SaveScore::OnInstbtn() {
  playSound(btnsnd);
  show(gameplayinstpanel, true);
  showButton(Oninstbtn, false);
  showButton(Offintbtn, true);
  zv::gameTime().setTimeScale(0.0f);
}

void SaveScore::OnInstResumebtn() {
  playSound(btnsnd);
  show(gameplayinstpanel, false);
  showButton(Oninstbtn, true);
  showButton(Offintbtn, false);
  zv::gameTime().setTimeScale(1.0f);
}

// A second operation name for closing the same instructions.
void SaveScore::OnInstbtn2() { OnInstResumebtn(); }

void SaveScore::OnCrossOutEnergyPnl() { show(outenergypanel, false); }

void SaveScore::showpanel() { show(wrongcarhitpanel, true); }

// update schedules CompleteLevel and GameOver by these names, so a rename here must be made in its
// invoke calls too.
ZV_REGISTER(SaveScore) {
  b.op("CompleteLevel", &SaveScore::CompleteLevel);
  b.op("GameOver", &SaveScore::GameOver);
  b.op("Pausebtn", &SaveScore::Pausebtn);
  b.op("Resumebtn", &SaveScore::Resumebtn);
  b.op("Restart", &SaveScore::Restart);
  b.op("NextLevel", &SaveScore::NextLevel);
  b.op("MainMenu", &SaveScore::MainMenu);
  b.op("OnInstbtn", &SaveScore::OnInstbtn);
  b.op("OnInstResumebtn", &SaveScore::OnInstResumebtn);
  b.op("OnInstbtn2", &SaveScore::OnInstbtn2);
  b.op("OnCrossOutEnergyPnl", &SaveScore::OnCrossOutEnergyPnl);
  b.op("showpanel", &SaveScore::showpanel);
  b.field("blackhit", &SaveScore::blackhit);
  b.field("redhit", &SaveScore::redhit);
  b.field("yellowhit", &SaveScore::yellowhit);
  b.field("bluehit", &SaveScore::bluehit);
  b.field("whitehit", &SaveScore::whitehit);
  b.field("brownhit", &SaveScore::brownhit);
  b.field("greyhit", &SaveScore::greyhit);
  b.field("once", &SaveScore::once);
  b.field("wrongcarhit", &SaveScore::wrongcarhit);
  b.field("targethited", &SaveScore::targethited);
  b.field("targethited1", &SaveScore::targethited1);
  b.field("energycnt", &SaveScore::energycnt);
  b.field("gameplaypanel", &SaveScore::gameplaypanel);
  b.field("completepanel", &SaveScore::completepanel);
  b.field("gameoverpanel", &SaveScore::gameoverpanel);
  b.field("pausepanel", &SaveScore::pausepanel);
  b.staticField("ins", &SaveScore::ins);
  b.staticField("gameover", &SaveScore::gameover);
  b.staticField("completelevel", &SaveScore::completelevel);
  b.staticField("nextlevel", &SaveScore::nextlevel);
  b.staticField("ispaused", &SaveScore::ispaused);
  b.staticField("isresume", &SaveScore::isresume);
  b.staticField("restartcnt", &SaveScore::restartcnt);
  b.staticField("carhitscore", &SaveScore::carhitscore);
  b.staticField("totalscore", &SaveScore::totalscore);
  b.staticField("coins", &SaveScore::coins);
}

// Also clears what start leaves alone: the instance reference, restartcnt and the three score and
// coin totals.
ZV_STATIC_RESET {
  SaveScore::ins = nullptr;
  SaveScore::gameover = SaveScore::completelevel = SaveScore::nextlevel = false;
  SaveScore::ispaused = SaveScore::isresume = SaveScore::restartcnt = false;
  SaveScore::carhitscore = SaveScore::totalscore = SaveScore::coins = 0;
}
