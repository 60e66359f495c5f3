/*
 * Holds the game's adverts behind one manager that stays alive across scene changes. Units are
 * first set up with their ids; show calls then work on what exists, and hide calls on a missing
 * unit do nothing. An interstitial that is not loaded is shown later by its load event, while a
 * rewarded video that is not ready is only requested again. Rewards end up in saved keys: the
 * mobile service's video sets GetReward, and the video service's result pays coins or energy
 * according to flags held by the menu and level screens.
 */
#include "ads/ads_manager.hpp"

#include <cstdio>

#include "ads/reward_screens.hpp"
#include "core/game_keys.hpp"
#include "core/level_check.hpp"
#include "menus/main_menu.hpp"
#include "platform/engine/engine.hpp"
#include "platform/object/register.hpp"
#include "platform/object/statics.hpp"
#include "platform/services/house_ads.hpp"

// Read through get() and tested for null each time, because the manager's object can be destroyed
// while this reference remains.
zv::Ref<AdsManager> AdsManager::_instance;
bool AdsManager::BannerAtLeft = false;

// Matches by substring, case-sensitively, and the first size in the table wins: "smallNative"
// gives 0, "Small" gives -1, and a name holding both "small" and "large" gives 0.
int nativeSizeIndex(const std::string& name) {
  static const char* const kSizes[] = {"small", "medium", "large"};
  for (int i = 0; i < 3; ++i)
    if (name.find(kSizes[i]) != std::string::npos) return i;
  return -1;
}

// Returns the known manager or searches the world for one, so a caller that runs before the
// manager's awake still gets it. The one found is recorded and kept across scenes here; its own
// awake then sees itself as the first and carries on. The result is null without an engine or a
// manager, so callers must test it.
AdsManager* AdsManager::Instance() {
  if (AdsManager* ads = _instance.get()) return ads;
  zv::Engine* engine = zv::Engine::currentOrNull();
  if (!engine) return nullptr;
  AdsManager* found = engine->world().findObjectOfType<AdsManager>(true);
  if (found) {
    _instance = found;
    found->world().dontDestroyOnLoad(found->gameObject());
  }
  return found;
}

bool AdsManager::isSurvivor() const { return _instance.get() == this; }

void AdsManager::awake() {
  // The first manager wins. Coming back to a scene that contains another one destroys the
  // newcomer's whole object, so the units already set up stay in use.
  if (AdsManager* first = _instance.get(); first && first != this) {
    world().destroy(gameObject());
    return;
  }
  _instance = this;
  world().dontDestroyOnLoad(gameObject());
}

void AdsManager::start() {
  // A copy on its way out starts in the frame it was made: it counts no run.
  if (!isSurvivor()) return;
  // Written only when the key is missing, so a value stored in an earlier run is kept.
  if (!keys::Rate.exists()) keys::Rate.set(1);
  // The survivor starts once, so the count grows per run and not per scene: 4 becomes 5 however
  // many scenes follow.
  keys::Played.set(keys::Played.get() + 1);
}

void AdsManager::onDestroy() {
  // The video object belongs to the ad service and outlives this manager, so the handlers must be
  // taken off it. The list mirrors the connections made in RequestRewardBasedVideo; a handler
  // added there needs its line here. The pointer is null if no video was ever requested.
  if (rewardBasedVideo) {
    zv::AdUnitEvents& ev = rewardBasedVideo->events;
    ev.loaded.disconnect(this);
    ev.failedToLoad.disconnect(this);
    ev.opening.disconnect(this);
    ev.closed.disconnect(this);
    rewardBasedVideo->started.disconnect(this);
    rewardBasedVideo->rewarded.disconnect(this);
  }
}

// ---- banner -----------------------------------------------------------------

void AdsManager::initAdmobBanner(const std::string& admobID) {
  if (admobID.empty()) {
    zv::log().info("No banner id: the banner is left out");
    return;
  }
  bannerView = zv::mobileAds().createBanner(admobID, zv::AdSize::banner(), zv::AdPosition::TopRight);
  bannerView->loadAd(createAdRequest());
  // Loading starts now but the view stays hidden, so that showBanner decides when it appears.
  bannerView->hide();
}

void AdsManager::showBanner() {
  if (bannerView) bannerView->show();
}

void AdsManager::hideBanner() {
  if (bannerView) bannerView->hide();
}

// ---- interstitial -------------------------------------------------------------

void AdsManager::initAdmobInterstitial(const std::string& interstitialID) {
  if (interstitialID.empty()) {
    zv::log().info("No interstitial id: the interstitial is left out");
    return;
  }
  interstitial = zv::mobileAds().createInterstitial(interstitialID);
  zv::Ref<AdsManager> self(this);
  // Both handlers are connected before loadAd is called, so an event that comes quickly is not
  // missed.
  interstitial->events.closed.connect(this, [self] {
    if (AdsManager* a = self.get()) a->admobClosed();
  });
  interstitial->events.loaded.connect(this, [self] {
    AdsManager* a = self.get();
    if (a && a->showAdmobInsterstitial) {
      // Cleared before showing, so one waiting request leads to one show. Without this, the reload
      // after closing would open the next interstitial unasked.
      a->showAdmobInsterstitial = false;
      a->interstitial->show();
    }
  });
  interstitial->loadAd(createAdRequest());
}

// Shows a loaded interstitial at once. Otherwise it leaves a waiting flag and starts a load, and
// the loaded handler does the showing: asked for at 4 s and loaded at 5 s, it appears at 5 s.
void AdsManager::ShowInterstitail() {
  if (!interstitial) return;
  if (interstitial->isLoaded()) {
    interstitial->show();
    return;
  }
  // Set before the request, so the flag is already there if the loaded event arrives during the
  // call.
  showAdmobInsterstitial = true;
  requestInterstitial();
}

// Cancels only the waiting show. The load goes on, and its result stays available for the next
// ShowInterstitail.
void AdsManager::HideAdmobInterstitial() { showAdmobInsterstitial = false; }

void AdsManager::requestInterstitial() {
  if (interstitial) interstitial->loadAd(createAdRequest());
}

void AdsManager::admobClosed() {
  zv::log().info("interstitial closed.");
  // A shown interstitial is used up, so the next one is requested as soon as this one closes.
  requestInterstitial();
}

// ---- native views -------------------------------------------------------------

void AdsManager::initSmallNativeAd(const std::string& nativeID, int width, int height, zv::AdPosition pos) {
  if (nativeID.empty()) return;
  // The settings go into the fields first because loadNativeAd is given only a size name and reads
  // the rest from them. An empty id leaves the earlier settings untouched.
  nativeAdID = nativeID;
  Nativewidth = width;
  Nativeheight = height;
  smallADPos = pos;
  loadNativeAd("small");
}

void AdsManager::initMediumNativeAd(const std::string& nativeID, int width, int height, zv::AdPosition pos) {
  if (nativeID.empty()) return;
  MediumNativeAdID = nativeID;
  mediumNativewidth = width;
  mediumNativeheight = height;
  mediumAdPos = pos;
  loadNativeAd("medium");
}

void AdsManager::initLargeNativeAd(const std::string& nativeID, int width, int height, zv::AdPosition pos) {
  if (nativeID.empty()) return;
  largeNativeAdID = nativeID;
  largeNativewidth = width;
  largeNativeheight = height;
  largeAdPos = pos;
  loadNativeAd("large");
}

// Null both for an unknown name and for a size whose view has not been created yet.
zv::NativeExpressAdView* AdsManager::nativeView(const std::string& name) {
  switch (nativeSizeIndex(name)) {
    case 0: return nativeExpressAdView.get();
    case 1: return nativeExpressAdViewMedium.get();
    case 2: return nativeExpressAdViewLarge.get();
    default: return nullptr;
  }
}

void AdsManager::loadNativeAd(const std::string& name) {
  // Gathers one size's fields so that a single path serves all three. The view and the flag are
  // pointers because the code below writes them back to the manager; size and position are only
  // read.
  struct Slot {
    std::unique_ptr<zv::NativeExpressAdView>* view;
    bool* once;
    const std::string* id;
    int width, height;
    zv::AdPosition pos;
  };
  Slot slot;
  switch (nativeSizeIndex(name)) {
    case 0: slot = {&nativeExpressAdView, &smallAdOnce, &nativeAdID, Nativewidth, Nativeheight, smallADPos}; break;
    case 1:
      slot = {&nativeExpressAdViewMedium, &mediumAdOnce, &MediumNativeAdID, mediumNativewidth, mediumNativeheight,
              mediumAdPos};
      break;
    case 2:
      slot = {&nativeExpressAdViewLarge, &largeAdOnce, &largeNativeAdID, largeNativewidth, largeNativeheight,
              largeAdPos};
      break;
    default: return;
  }
  // The flag is true until the view is created. Id, size and position therefore count only at
  // creation, and later calls load a new advert into the same view.
  if (*slot.once) {
    // A view asked for by a button before its unit was set up has no id: left out.
    if (slot.id->empty()) return;
    *slot.view = zv::mobileAds().createNativeExpress(*slot.id, {slot.width, slot.height}, slot.pos);
    *slot.once = false;
  }
  if (zv::NativeExpressAdView* v = slot.view->get()) {
    v->loadAd(createAdRequest());
    // Hidden after every load, including a reload of a view that was on screen. A caller that
    // wants it visible must call show afterwards, as showNativeAds does.
    v->hide();
  }
}

// Each show also requests a fresh advert. The order matters, since loadNativeAd ends by hiding the
// view.
void AdsManager::showNativeAds(const std::string& name) {
  loadNativeAd(name);
  if (zv::NativeExpressAdView* v = nativeView(name)) v->show();
}

void AdsManager::hideSmallNativeAd() {
  if (nativeExpressAdView) nativeExpressAdView->hide();
}
void AdsManager::hideMediumNativeAd() {
  if (nativeExpressAdViewMedium) nativeExpressAdViewMedium->hide();
}
void AdsManager::hideLargeNativeAd() {
  if (nativeExpressAdViewLarge) nativeExpressAdViewLarge->hide();
}

// ---- rewarded video of the mobile ad service ----------------------------------

void AdsManager::RequestRewardBasedVideo(const std::string& rewardedID) {
  // Stored ahead of the empty check, because ShowRewardBasedVideo and the closed handler repeat
  // the request with this id.
  rewardedVideoID = rewardedID;
  if (rewardedID.empty()) {
    zv::log().info("No rewarded video id: the rewarded video is left out");
    return;
  }
  // A borrowed pointer to the service's own object; this manager must not delete it.
  rewardBasedVideo = &zv::mobileAds().rewardBasedVideo();
  // The video object is the app's one; connecting under this manager's key
  // replaces the earlier handlers, so every event reaches each handler once
  // however often the video is asked for again.
  zv::Ref<AdsManager> self(this);
  zv::AdUnitEvents& ev = rewardBasedVideo->events;
  ev.loaded.connect(this, [self] {
    if (AdsManager* a = self.get()) a->HandleRewardBasedVideoLoaded();
  });
  ev.failedToLoad.connect(this, [self](const zv::AdFailure& f) {
    if (AdsManager* a = self.get()) a->HandleRewardBasedVideoFailedToLoad(f);
  });
  ev.opening.connect(this, [self] {
    if (AdsManager* a = self.get()) a->HandleRewardBasedVideoOpened();
  });
  rewardBasedVideo->started.connect(this, [self] {
    if (AdsManager* a = self.get()) a->HandleRewardBasedVideoStarted();
  });
  rewardBasedVideo->rewarded.connect(this, [self](const zv::AdReward& r) {
    if (AdsManager* a = self.get()) a->HandleRewardBasedVideoRewarded(r);
  });
  ev.closed.connect(this, [self] {
    if (AdsManager* a = self.get()) a->HandleRewardBasedVideoClosed();
  });
  // Comes last, so the handlers are in place before the load can report anything.
  rewardBasedVideo->loadAd(createAdRequest(), rewardedID);
}

// Shows the video only if it is loaded. If not, it starts a request and returns; nothing is shown
// when that load finishes, so the player has to ask again.
void AdsManager::ShowRewardBasedVideo() {
  if (rewardBasedVideo && rewardBasedVideo->isLoaded()) {
    rewardBasedVideo->show();
    return;
  }
  RequestRewardBasedVideo(rewardedVideoID);
  zv::log().info("Reward based video ad is not ready yet.");
}

void AdsManager::HandleRewardBasedVideoLoaded() { zv::log().info("HandleRewardBasedVideoLoaded event received."); }

void AdsManager::HandleRewardBasedVideoFailedToLoad(const zv::AdFailure& failure) {
  // A failure is logged and not retried here; the next ShowRewardBasedVideo makes a new request.
  zv::log().info("HandleRewardBasedVideoFailedToLoad event received with message: " + failure.message);
}

void AdsManager::HandleRewardBasedVideoOpened() { zv::log().info("HandleRewardBasedVideoOpened event received"); }

void AdsManager::HandleRewardBasedVideoStarted() { zv::log().info("HandleRewardBasedVideoStarted event received"); }

void AdsManager::HandleRewardBasedVideoClosed() {
  zv::log().info("HandleRewardBasedVideoClosed event received");
  // Requests the next video right away, whether or not this one was watched to the end.
  RequestRewardBasedVideo(rewardedVideoID);
}

void AdsManager::HandleRewardBasedVideoRewarded(const zv::AdReward& reward) {
  char amount[32];
  // %g drops trailing zeros, so 10.0 is logged as "10" and 0.5 as "0.5". With its six significant
  // digits the text fits well within the buffer.
  std::snprintf(amount, sizeof amount, "%g", reward.amount);
  zv::log().info(std::string("HandleRewardBasedVideoRewarded event received for ") + amount + " " + reward.type);
  // The value is the text "true", not a number, so readers must compare strings. Saving at once
  // keeps the reward if the app is closed straight afterwards.
  keys::GetReward.set("true");
  zv::prefs().save();
}

// ---- videos of the video-ad service -------------------------------------------

void AdsManager::InitOrvidadd(const std::string& _orvidid) {
  if (_orvidid.empty()) {
    zv::log().info("No video game id: the videos are left out");
    return;
  }
  // The service is initialized once; a later call with another id changes nothing.
  if (!zv::videoAds().isInitialized()) zv::videoAds().initialize(_orvidid, false);
}

// Plays a video if one is ready and otherwise does nothing, so the level-end calls that use it
// never hold up the game waiting for a load.
void AdsManager::showDefaultVideo() {
  if (zv::videoAds().isReady()) zv::videoAds().show();
}

void AdsManager::ShowOrvidADS() { showDefaultVideo(); }
void AdsManager::showOrvidHeyzap() { showDefaultVideo(); }
void AdsManager::showOrvid() { showDefaultVideo(); }

void AdsManager::showOrvidAdmob() {
  if (zv::videoAds().isReady()) zv::videoAds().show();
  else ShowInterstitail();
}

void AdsManager::Levelfail() { showDefaultVideo(); }
void AdsManager::LevelComplete() { showDefaultVideo(); }
void AdsManager::Levelquit() { showDefaultVideo(); }

void AdsManager::showRewardedOrvid() {
  // Tested here as well, so this entry stays silent when no video is ready, whereas
  // ShowRewardedOrvidADS logs a message.
  if (zv::videoAds().isReady()) ShowRewardedOrvidADS();
}

void AdsManager::ShowRewardedOrvidADS() {
  if (!zv::videoAds().isReady()) {
    zv::log().info("OrvidAD Failed to Fetch");
    return;
  }
  zv::ShowOptions options;
  // Reports the result in the log and pays nothing. It captures no manager, so it needs no check
  // that one still exists.
  options.resultCallback = [](zv::ShowResult r) {
    std::string name = zv::showResultName(r);
    zv::log().info(name);
    if (r == zv::ShowResult::Finished) zv::log().info("Watched full Video . Result was :: " + name);
    else zv::log().info("No award given. Result was :: " + name);
  };
  zv::videoAds().show({}, std::move(options));
}

// The paying variant: the result goes to HandleShowResult. With no video ready it calls
// showVideoNetworkError and returns without a payout.
void AdsManager::Rewardedvideo() {
  zv::log().info("hjk");
  if (!zv::videoAds().isReady()) {
    showVideoNetworkError();
    return;
  }
  zv::ShowOptions options;
  zv::Ref<AdsManager> self(this);
  // The manager may go before the result comes (a test, a quit): the result
  // is then dropped, as a callback into a gone object would be.
  options.resultCallback = [self](zv::ShowResult r) {
    if (AdsManager* a = self.get()) a->HandleShowResult(r);
  };
  zv::videoAds().show(zoneId, std::move(options));
}

void AdsManager::HandleShowResult(zv::ShowResult result) {
  // Only a video watched to the end pays; every other result leaves the keys as they are.
  if (result != zv::ShowResult::Finished) return;
  // The requests are the screens' run-long flags (see MainMenu and
  // LevelCheck): never cleared by a payout, so a later finished video pays
  // them again, and coins asked for after energy pay both.
  if (MainMenu::addcoins) keys::Coins.set(keys::Coins.get() + 100);
  if (MainMenu::addenergy) {
    // Paying energy lowers the stored count by one.
    int count = keys::energycount.get() - 1;
    keys::energycount.set(count);
    zv::log().info(std::to_string(count));
    // A count of 9 becomes 8 and the level selection is told; 10 becomes 9 and it is not.
    if (count <= 8) showEnergyPaidInLevelSelection(count);
  }
  if (LevelCheck::addenergy) {
    // Reads the key again, so with both energy flags set the second payout builds on the first: 7
    // becomes 6, then 5.
    int count = keys::energycount.get() - 1;
    keys::energycount.set(count);
    zv::log().info(std::to_string(count));
    if (count <= 8) showEnergyPaidInLevelSetup(count);
  }
}

// The strings are the names under which the object system knows these members, so a renamed C++
// member can keep its string. The three native setup methods are not bound; adInitialize calls
// them directly.
ZV_REGISTER(AdsManager) {
  b.staticField("_instance", &AdsManager::_instance);
  b.staticField("BannerAtLeft", &AdsManager::BannerAtLeft);
  b.field("showAdmobInsterstitial", &AdsManager::showAdmobInsterstitial);
  b.field("zoneId", &AdsManager::zoneId);
  b.field("rewardedVideoID", &AdsManager::rewardedVideoID);
  b.field("nativeAdID", &AdsManager::nativeAdID);
  b.field("MediumNativeAdID", &AdsManager::MediumNativeAdID);
  b.field("largeNativeAdID", &AdsManager::largeNativeAdID);
  b.field("Nativeheight", &AdsManager::Nativeheight);
  b.field("Nativewidth", &AdsManager::Nativewidth);
  b.field("mediumNativeheight", &AdsManager::mediumNativeheight);
  b.field("mediumNativewidth", &AdsManager::mediumNativewidth);
  b.field("largeNativeheight", &AdsManager::largeNativeheight);
  b.field("largeNativewidth", &AdsManager::largeNativewidth);
  b.field("smallADPos", &AdsManager::smallADPos);
  b.field("mediumAdPos", &AdsManager::mediumAdPos);
  b.field("largeAdPos", &AdsManager::largeAdPos);
  b.field("smallAdOnce", &AdsManager::smallAdOnce);
  b.field("mediumAdOnce", &AdsManager::mediumAdOnce);
  b.field("largeAdOnce", &AdsManager::largeAdOnce);
  b.op("initAdmobBanner", &AdsManager::initAdmobBanner);
  b.op("showBanner", &AdsManager::showBanner);
  b.op("hideBanner", &AdsManager::hideBanner);
  b.op("initAdmobInterstitial", &AdsManager::initAdmobInterstitial);
  b.op("ShowInterstitail", &AdsManager::ShowInterstitail);
  b.op("HideAdmobInterstitial", &AdsManager::HideAdmobInterstitial);
  b.op("requestInterstitial", &AdsManager::requestInterstitial);
  b.op("admobClosed", &AdsManager::admobClosed);
  b.op("loadNativeAd", &AdsManager::loadNativeAd);
  b.op("showNativeAds", &AdsManager::showNativeAds);
  b.op("hideSmallNativeAd", &AdsManager::hideSmallNativeAd);
  b.op("hideMediumNativeAd", &AdsManager::hideMediumNativeAd);
  b.op("hideLargeNativeAd", &AdsManager::hideLargeNativeAd);
  b.op("RequestRewardBasedVideo", &AdsManager::RequestRewardBasedVideo);
  b.op("ShowRewardBasedVideo", &AdsManager::ShowRewardBasedVideo);
  b.op("InitOrvidadd", &AdsManager::InitOrvidadd);
  b.op("ShowOrvidADS", &AdsManager::ShowOrvidADS);
  b.op("showOrvidHeyzap", &AdsManager::showOrvidHeyzap);
  b.op("showOrvid", &AdsManager::showOrvid);
  b.op("showOrvidAdmob", &AdsManager::showOrvidAdmob);
  b.op("Levelfail", &AdsManager::Levelfail);
  b.op("LevelComplete", &AdsManager::LevelComplete);
  b.op("Levelquit", &AdsManager::Levelquit);
  b.op("Levelbackpress", &AdsManager::Levelbackpress);
  b.op("showRewardedOrvid", &AdsManager::showRewardedOrvid);
  b.op("ShowRewardedOrvidADS", &AdsManager::ShowRewardedOrvidADS);
  b.op("Rewardedvideo", &AdsManager::Rewardedvideo);
  b.op("HandleShowResult", &AdsManager::HandleShowResult);
}

// Clears what outlives a manager, so that the first one of the next run can become the survivor.
// The units and their flags are members and start anew with each manager.
ZV_STATIC_RESET {
  AdsManager::_instance = nullptr;
  AdsManager::BannerAtLeft = false;
}
