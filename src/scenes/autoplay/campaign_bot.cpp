#include "scenes/autoplay/campaign_bot.hpp"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/game_keys.hpp"
#include "core/save_score.hpp"
#include "menus/guns_selection.hpp"
#include "menus/levels_handler.hpp"
#include "platform/engine/engine.hpp"
#include "platform/input/input.hpp"
#include "platform/object/register.hpp"
#include "platform/object/world.hpp"
#include "platform/services/house_ads.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/selectable.hpp"
#include "scenes/autoplay/autoplay_bot.hpp"

namespace {

// The menu scene.
constexpr const char* kLoading = "/MenuCanvas/LoadingPanel";
constexpr const char* kRatePanel = "/MenuCanvas/RateUsPanel";
constexpr const char* kRateNoThanks = "/MenuCanvas/RateUsPanel/Card/NoThanksButton";
constexpr const char* kQuitPanel = "/MenuCanvas/QuitPanel";
constexpr const char* kQuitNo = "/MenuCanvas/QuitPanel/Card/NoButton";
constexpr const char* kNoVideoPanel = "/MenuCanvas/VideoNetworkErrorPanel";
constexpr const char* kNoVideoClose = "/MenuCanvas/VideoNetworkErrorPanel/Card/CloseButton";
constexpr const char* kSkippedPanel = "/MenuCanvas/VideoSkipPanel";
constexpr const char* kSkippedClose = "/MenuCanvas/VideoSkipPanel/Card/CloseButton";
constexpr const char* kNoEnergyPanel = "/MenuCanvas/OutOfEnergyPanel";
constexpr const char* kNoEnergyVideo = "/MenuCanvas/OutOfEnergyPanel/Card/PlusEnergyButton";
constexpr const char* kNoEnergyClose = "/MenuCanvas/OutOfEnergyPanel/Card/CloseButton";
constexpr const char* kCoinsPanel = "/MenuCanvas/PlusCoinsPanel";
constexpr const char* kCoinsClose = "/MenuCanvas/PlusCoinsPanel/Card/CloseButton";
constexpr const char* kMainPanel = "/MenuCanvas/MainPanel";
constexpr const char* kPlay = "/MenuCanvas/MainPanel/StartButton";
constexpr const char* kShop = "/MenuCanvas/GunsPanel";
constexpr const char* kShopDone = "/MenuCanvas/GunsPanel/SuccessPanel";
constexpr const char* kShopDoneOk = "/MenuCanvas/GunsPanel/SuccessPanel/Card/OkButton";
constexpr const char* kShopError = "/MenuCanvas/GunsPanel/ErrorPanel";
constexpr const char* kShopErrorOk = "/MenuCanvas/GunsPanel/ErrorPanel/Card/OkButton";
constexpr const char* kShopToLevels = "/MenuCanvas/GunsPanel/LevelSelectionButton";
constexpr const char* kLevels = "/MenuCanvas/LevelPanel";
constexpr const char* kLevelsBack = "/MenuCanvas/LevelPanel/BackButton";
constexpr const char* kNextCard = "/MenuCanvas/LevelPanel/NextButton";
constexpr const char* kPreviousCard = "/MenuCanvas/LevelPanel/PreviousButton";

// The gameplay scene.
constexpr const char* kWon = "/MissionCanvas/CompletePanel";
constexpr const char* kNextLevel = "/MissionCanvas/CompletePanel/Card/NextLevelButton";
constexpr const char* kLost = "/MissionCanvas/GameOverPanel";
constexpr const char* kRestart = "/MissionCanvas/GameOverPanel/Card/RestartButton";
constexpr const char* kToMenu = "/MissionCanvas/GameOverPanel/Card/MainMenuButton";
constexpr const char* kMissionNoEnergy = "/MissionCanvas/OutOfEnergyPanel";
constexpr const char* kMissionNoEnergyVideo = "/MissionCanvas/OutOfEnergyPanel/Card/WatchVideoButton";
constexpr const char* kMissionNoEnergyClose = "/MissionCanvas/OutOfEnergyPanel/Card/CloseButton";
constexpr const char* kPause = "/MissionCanvas/GameplayPanel/PauseButton";
constexpr const char* kPausedRestart = "/MissionCanvas/PausePanel/Card/RestartButton";

// A finger of its own, apart from the mission bot's aim pad and taps.
constexpr int kMenuFinger = 3;
// A start is refused above this used-energy count.
constexpr int kLastStartCount = 8;

// The better rifle the coins now buy: 0 when none.
int rifleToBuy() {
  const int coins = keys::Coins.get();
  const int owned = keys::gunthree.get() == 3 ? 3 : keys::guntwo.get() >= 2 ? 2 : 1;
  if (owned < 3 && coins >= GunsSelection::kRifle3Price) return 3;
  if (owned < 2 && coins >= GunsSelection::kRifle2Price) return 2;
  return 0;
}

std::string card(int mission) { return "/MenuCanvas/LevelPanel/Levels/Level" + std::to_string(mission); }
std::string rifleButton(const char* what, int rifle) {
  return std::string("/MenuCanvas/GunsPanel/") + what + std::to_string(rifle) + "Button";
}

}  // namespace

std::string CampaignBot::formatSummary(int w, double seconds, int s, int v, int coins, int rifle) {
  char buf[200];
  std::snprintf(buf, sizeof buf, "Campaign: %d/10 won in %.1f s (game time), %d starts, %d videos, %d coins, rifle %d",
                w, seconds, s, v, coins, rifle);
  return buf;
}

void CampaignBot::start() {
  // Headless, a run is played far faster than the wall clock goes: the device
  // clock keeps step with the game instead, so waiting for energy takes as long
  // in game time as a player would wait.
  if (engine().headless()) engine().setClockFollowsGameTime(true);
}

void CampaignBot::say(const std::string& line) {
  if (!quitAtEnd) return;
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

bool CampaignBot::shown(const std::string& path) const {
  const zv::GameObject* g = world().findPath(path);
  return g && g->activeInHierarchy();
}

bool CampaignBot::pressable(const std::string& path) const {
  const zv::GameObject* g = world().findPath(path);
  if (!g || !g->activeInHierarchy()) return false;
  const zv::Selectable* s = g->getComponent<zv::Selectable>();
  return s && s->interactable;
}

void CampaignBot::pressAt(zv::Vec2 at) {
  tapAt_ = at;
  zv::input().touchDown(kMenuFinger, tapAt_);
  tapFinger_ = kMenuFinger;
  nextPress_ = zv::gameTime().unscaledTime() + pressEvery;
}

void CampaignBot::press(const std::string& path) {
  const zv::GameObject* g = world().findPath(path);
  if (!g) {
    zv::log().warning("Campaign bot: no button " + path);
    nextPress_ = zv::gameTime().unscaledTime() + pressEvery;
    return;
  }
  pressAt(zv::uiScreenRect(*g).center());
}

bool CampaignBot::onAdvert() {
  zv::HouseAds* ads = engine().findService<zv::HouseAds>();
  const zv::HouseAds::OnTop top = ads ? ads->onTop() : zv::HouseAds::OnTop::None;
  if (top == zv::HouseAds::OnTop::None) {
    // The video asked for has just closed: watched to the end or not.
    if (ads && videoAsked_ && videoSeen_ >= 0.0f) {
      if (videoSeen_ + 0.5f >= ads->settings().videoSeconds) ++videos;
      videoAsked_ = false;
      videoSeen_ = -1.0f;
    }
    return false;
  }
  if (top != zv::HouseAds::OnTop::Interstitial && videoAsked_) {
    // The rewarded video pays only when it plays to its end: watch it.
    videoSeen_ = ads->onTopSeconds();
    return true;
  }
  // An interstitial, or a video nobody asked for: closed or skipped as soon
  // as its button shows, as players do.
  if (ads->closeButtonShown() && zv::gameTime().unscaledTime() >= nextPress_)
    if (auto r = ads->closeButtonRect()) pressAt(r->center());
  return true;
}

void CampaignBot::update() {
  if (tapFinger_ >= 0) {
    zv::input().touchUp(tapFinger_, tapAt_);
    tapFinger_ = -1;
    return;  // the release has a frame of its own
  }
  if (finished) return;
  if (zv::gameTime().unscaledTime() > giveUpAfter) {
    say("Campaign bot: gave up after " + std::to_string(static_cast<long>(giveUpAfter)) + " s");
    return finish();
  }
  if (onAdvert()) return;
  const int scene = world().buildIndex();
  if (scene == scenes::Gameplay) return onMission();
  if (scene == scenes::Menu && !menu_.get()) {
    // A menu just opened: a moment to look at it before the first press.
    menu_ = world().findPath("/MenuCanvas");
    nextPress_ = zv::gameTime().unscaledTime() + pressEvery;
  }
  if (zv::gameTime().unscaledTime() < nextPress_) return;
  if (scene == scenes::Menu) return onMenu();
  // The title moves on to the menu by itself.
}

void CampaignBot::onMenu() {
  mission_ = nullptr;
  missionTold_ = false;
  if (shown(kLoading)) return;
  if (shown(kRatePanel)) return press(kRateNoThanks);
  if (shown(kQuitPanel)) return press(kQuitNo);
  if (shown(kNoVideoPanel)) {
    // No video to be had now: try again a little later.
    videoAsked_ = false;
    press(kNoVideoClose);
    nextPress_ = zv::gameTime().unscaledTime() + 3.0;
    return;
  }
  if (shown(kSkippedPanel)) return press(kSkippedClose);
  if (shown(kCoinsPanel)) return press(kCoinsClose);
  if (shown(kNoEnergyPanel)) {
    zv::HouseAds* ads = engine().findService<zv::HouseAds>();
    const bool offline = !ads || ads->settings().readiness == zv::AdReadiness::Offline;
    if (!offline && keys::energycount.get() > kLastStartCount && pressable(kNoEnergyVideo)) {
      videoAsked_ = true;
      return press(kNoEnergyVideo);
    }
    // Paid, or no network: back to the cards (and the clock's refill).
    return press(kNoEnergyClose);
  }
  if (shown(kLevels)) return onLevels();
  if (shown(kShop)) return onShop();
  if (shown(kMainPanel)) return press(kPlay);
}

void CampaignBot::onShop() {
  if (shown(kShopDone)) return press(kShopDoneOk);
  if (shown(kShopError)) return press(kShopErrorOk);
  const int owned = keys::gunthree.get() == 3 ? 3 : keys::guntwo.get() >= 2 ? 2 : 1;
  const int buy = rifleToBuy();
  const int rifle = buy ? buy : owned;
  if (buy || (rifle > 1 && keys::GunSelected.get() != rifle)) {
    // The rifle's page first, then its buy button, then its equip button.
    if (GunsSelection::gunscnt != rifle) return press(rifleButton("ButtonsPanel/Rifle", rifle));
    if (buy && pressable(rifleButton("Stage/BuyRifle", rifle))) return press(rifleButton("Stage/BuyRifle", rifle));
    if (!buy && pressable(rifleButton("Stage/EquipRifle", rifle))) return press(rifleButton("Stage/EquipRifle", rifle));
  }
  press(kShopToLevels);
}

void CampaignBot::onLevels() {
  const int done = std::clamp(keys::lvls.get(), 0, 10);
  if (done >= 10) return finish();
  // Coins enough for a better rifle: to the shop first (back, then PLAY).
  if (rifleToBuy()) return press(kLevelsBack);
  const int next = done + 1;
  const LevelsHandler* levels = LevelsHandler::instance.get();
  const int onCard = levels ? levels->lvlcnt : next;
  if (onCard < next) return press(kNextCard);
  if (onCard > next) return press(kPreviousCard);
  if (!pressable(card(next))) return;
  const int count = keys::energycount.get();
  if (count > kLastStartCount) {
    // Empty. With a network the card's out-of-energy panel offers a video;
    // without one the bar comes back with the clock while the cards show.
    zv::HouseAds* ads = engine().findService<zv::HouseAds>();
    if (!ads || ads->settings().readiness == zv::AdReadiness::Offline) return;
  } else {
    ++starts;
  }
  press(card(next));
}

void CampaignBot::onMission() {
  AutoplayBot* bot = mission_.get();
  if (!bot) {
    // Every load of the mission gets its own mission bot, which goes with it.
    zv::World::BuildScope scope(world());
    zv::GameObject& g = world().create("AutoplayBot");
    bot = &g.addComponent<AutoplayBot>();
    bot->quitAtResult = false;
    mission_ = bot;
    missionTold_ = false;
    return;
  }
  if (!bot->finished) return;
  if (!missionTold_) {
    missionTold_ = true;
    ++played;
    if (bot->won) won.insert(LevelsHandler::lvl);
    say(bot->resultLine);
    nextPress_ = zv::gameTime().unscaledTime() + pressEvery;
  }
  if (zv::gameTime().unscaledTime() < nextPress_) return;
  if (bot->won) {
    if (std::clamp(keys::lvls.get(), 0, 10) >= 10 && shown(kWon)) return finish();
    return press(kNextLevel);
  }
  if (shown(kMissionNoEnergy)) {
    zv::HouseAds* ads = engine().findService<zv::HouseAds>();
    const bool offline = !ads || ads->settings().readiness == zv::AdReadiness::Offline;
    if (!offline && keys::energycount.get() > kLastStartCount) {
      videoAsked_ = true;
      return press(kMissionNoEnergyVideo);
    }
    press(kMissionNoEnergyClose);
    // Without a network the refill comes on the level selection.
    if (offline && keys::energycount.get() > kLastStartCount) nextPress_ += pressEvery;
    return;
  }
  if (shown(kLost)) {
    if (keys::energycount.get() > kLastStartCount) {
      zv::HouseAds* ads = engine().findService<zv::HouseAds>();
      if (!ads || ads->settings().readiness == zv::AdReadiness::Offline) return press(kToMenu);
    } else {
      ++starts;
    }
    return press(kRestart);
  }
  // The mission bot gave up on a mission still running: start it over.
  if (shown(kPausedRestart)) {
    if (keys::energycount.get() <= kLastStartCount) ++starts;
    return press(kPausedRestart);
  }
  press(kPause);
}

void CampaignBot::finish() {
  if (finished) return;
  finished = true;
  const int w = std::clamp(keys::lvls.get(), 0, 10);
  summary = formatSummary(w, zv::gameTime().unscaledTime(), starts, videos, keys::Coins.get(),
                          std::max(1, keys::GunSelected.get()));
  say(summary);
  if (quitAtEnd) engine().requestQuit(w >= 10 ? 0 : 1);
}

ZV_REGISTER(CampaignBot) {
  b.field("starts", &CampaignBot::starts);
  b.field("videos", &CampaignBot::videos);
  b.field("played", &CampaignBot::played);
  b.field("finished", &CampaignBot::finished);
  b.field("pressEvery", &CampaignBot::pressEvery);
  b.field("quitAtEnd", &CampaignBot::quitAtEnd);
}

CampaignBot& startCampaignBot(zv::Engine& engine) {
  zv::World& w = engine.world();
  zv::World::BuildScope scope(w);
  zv::GameObject& g = w.create("CampaignBot");
  w.dontDestroyOnLoad(g);
  return g.addComponent<CampaignBot>();
}
