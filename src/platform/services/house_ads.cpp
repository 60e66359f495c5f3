/*
 * Plays the part of an advert network inside the game: requests wait a set time, then fill or
 * fail, and the adverts are painted from the game's own cards. Units register themselves with the
 * service, which keeps raw pointers to them until they are destroyed. Each frame afterInput()
 * finishes due fetches, ends a played-out video, reads the close button and then sends the queued
 * events; handlers run only there. At most one advert is on top of the game, and while it is, game
 * time is held and input blocked.
 */
#include "platform/services/house_ads.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/input/input.hpp"
#include "platform/ui/ui_draw.hpp"

namespace zv {

const char* adPositionName(AdPosition p) {
  switch (p) {
    case AdPosition::Top: return "top";
    case AdPosition::Bottom: return "bottom";
    case AdPosition::TopLeft: return "top-left";
    case AdPosition::TopRight: return "top-right";
    case AdPosition::BottomLeft: return "bottom-left";
    case AdPosition::BottomRight: return "bottom-right";
    case AdPosition::Center: return "centre";
  }
  // Reached only by a value outside the enum; the switch has no default, so a compiler can warn
  // when a new position lacks a name.
  return "?";
}

const char* showResultName(ShowResult r) {
  switch (r) {
    case ShowResult::Failed: return "Failed";
    case ShowResult::Skipped: return "Skipped";
    case ShowResult::Finished: return "Finished";
  }
  return "?";
}

// The match is exact and case-sensitive: "Online" or an empty text gives nullopt, and the caller
// decides what that means.
std::optional<AdReadiness> parseAdReadiness(std::string_view t) {
  if (t == "online") return AdReadiness::Online;
  if (t == "offline") return AdReadiness::Offline;
  if (t == "slow") return AdReadiness::Slow;
  return std::nullopt;
}

const char* adReadinessName(AdReadiness r) {
  switch (r) {
    case AdReadiness::Online: return "online";
    case AdReadiness::Offline: return "offline";
    case AdReadiness::Slow: return "slow";
  }
  return "?";
}

namespace {
// Built on first use, so content may be set before any service exists. There is no lock.
HouseAdContent& contentStore() {
  static HouseAdContent c;
  return c;
}
}  // namespace

// Replaces the content as a whole. A reference got earlier from houseAdContent() sees the new
// content, but references to its cards do not survive the change.
void setHouseAdContent(HouseAdContent content) { contentStore() = std::move(content); }
const HouseAdContent& houseAdContent() { return contentStore(); }

// ---- units ----------------------------------------------------------------

struct HouseAds::Unit {
  enum class Kind { Banner, Interstitial, Native, Rewarded };
  // The service stores this object's address, which is why a unit cannot be copied and must stay
  // where it was built.
  Unit(HouseAds& ads, Kind k, std::string id, AdSize s, AdPosition p, AdUnitEvents& ev)
      : ads(ads), kind(k), adUnitId(std::move(id)), size(s), position(p), events(ev) {
    ads.addUnit(this);
  }
  // Takes the unit out of the service's list, drops its queued events and clears the screen if its
  // advert is up. The service must therefore still be alive here.
  ~Unit() { ads.removeUnit(this); }
  Unit(const Unit&) = delete;
  Unit& operator=(const Unit&) = delete;

  const char* kindName() const {
    switch (kind) {
      case Kind::Banner: return "banner";
      case Kind::Interstitial: return "interstitial";
      case Kind::Native: return "native view";
      case Kind::Rewarded: return "rewarded video";
    }
    return "?";
  }

  HouseAds& ads;
  Kind kind;
  std::string adUnitId;
  AdSize size;
  AdPosition position;
  // Belongs to the advert object that holds this unit. Queued events keep pointers into it, so
  // they may run only while the unit is registered.
  AdUnitEvents& events;
  bool loaded = false;
  bool fetching = false;
  bool visible = false;  // asked to show (on screen once loaded)
  // Unscaled time at which the fetch ends; it means something only while `fetching` is true.
  double due = 0.0;
  // A running turn number, not an index: drawOnTop() takes it modulo the number of cards.
  int card = 0;
  // These two stay null except for the rewarded video, and the service tests them before use.
  AdEvent<>* started = nullptr;
  AdEvent<const AdReward&>* rewarded = nullptr;
};

// The units reach the backend's private steps through these two doors.
struct HouseAdsDoor {
  static void fetch(HouseAds::Unit& u) { u.ads.fetch(u); }
  // Checks only that the advert is loaded. If another one is on screen, openOnTop() drops the
  // request before spending this one, so it stays loaded for a later try.
  static void showFullScreen(HouseAds::Unit& u, HouseAds::OnTop kind) {
    if (!u.loaded) {
      u.ads.engine_.log().info(std::string("House ads: the ") + u.kindName() + " is not loaded; nothing shown");
      return;
    }
    u.ads.openOnTop(kind, &u, {});
  }
};

namespace {

// A card that sits in the layout (a banner or a native view): shown on asking,
// on screen once loaded, hidden on asking.
template <class Face, HouseAds::Unit::Kind kKind>
class HouseCard : public Face {
 public:
  // The events live in the base class, so they exist before the unit that refers to them and
  // outlast it on destruction.
  HouseCard(HouseAds& ads, std::string id, AdSize s, AdPosition p)
      : unit_(ads, kKind, std::move(id), s, p, this->events) {}
  void loadAd(const AdRequest&) override { HouseAdsDoor::fetch(unit_); }
  // May come before the advert has loaded: the wish is remembered and the card appears once the
  // fetch fills.
  void show() override { unit_.visible = true; }
  void hide() override { unit_.visible = false; }
  bool isLoaded() const override { return unit_.loaded; }
  bool isVisible() const override { return unit_.visible && unit_.loaded; }

 protected:
  HouseAds::Unit unit_;
};

using HouseBanner = HouseCard<BannerView, HouseAds::Unit::Kind::Banner>;

class HouseNative final : public HouseCard<NativeExpressAdView, HouseAds::Unit::Kind::Native> {
 public:
  using HouseCard::HouseCard;
  AdSize size() const override { return unit_.size; }
  AdPosition position() const override { return unit_.position; }
};

class HouseInterstitial final : public InterstitialAd {
 public:
  HouseInterstitial(HouseAds& ads, std::string id)
      : unit_(ads, HouseAds::Unit::Kind::Interstitial, std::move(id), {}, AdPosition::Center, events) {}
  void loadAd(const AdRequest&) override { HouseAdsDoor::fetch(unit_); }
  bool isLoaded() const override { return unit_.loaded; }
  void show() override { HouseAdsDoor::showFullScreen(unit_, HouseAds::OnTop::Interstitial); }

 private:
  HouseAds::Unit unit_;
};

class HouseRewardedVideo final : public RewardBasedVideoAd {
 public:
  explicit HouseRewardedVideo(HouseAds& ads)
      : unit_(ads, HouseAds::Unit::Kind::Rewarded, {}, {}, AdPosition::Center, events) {
    // Lets openOnTop() and closeOnTop() raise the two events that other kinds of unit do not have.
    unit_.started = &started;
    unit_.rewarded = &rewarded;
  }
  void loadAd(const AdRequest&, const std::string& adUnitId) override {
    // The id changes at once even if a fetch is already under way; that fetch goes on and its
    // result counts for the new id.
    unit_.adUnitId = adUnitId;
    HouseAdsDoor::fetch(unit_);
  }
  bool isLoaded() const override { return unit_.loaded; }
  void show() override { HouseAdsDoor::showFullScreen(unit_, HouseAds::OnTop::RewardedVideo); }

 private:
  HouseAds::Unit unit_;
};

}  // namespace

// ---- the service ----------------------------------------------------------

HouseAds::HouseAds(Engine& engine) : engine_(engine), rng_(settings_.seed * 0x9E3779B97F4A7C15ull + 1) {}

// The rewarded video goes first because its unit calls removeUnit(), which needs the lists and the
// engine reference. If that video was on screen, removeUnit() has already released the game; the
// check below covers the other adverts.
HouseAds::~HouseAds() {
  rewardedVideoFace_.reset();
  if (top_.kind != OnTop::None) {
    engine_.time().setHeld(false);
    engine_.input().setBlocked(false);
  }
}

HouseAds& houseAds() { return Engine::current().service<HouseAds>(); }
// Both interfaces are the one service object, so they share the single place on top of the game.
MobileAdService& mobileAds() { return houseAds(); }
VideoAdService& videoAds() { return houseAds(); }

// Fetches under way keep their due time, but the network state is read when they end: one begun
// online and due after a switch to offline fails with "Network Error".
void HouseAds::setReadiness(AdReadiness r) {
  settings_.readiness = r;
  engine_.log().info(std::string("House ads: the network is ") + adReadinessName(r));
}

// Fetches and on-screen adverts are timed on the unscaled clock, since an advert's countdown has
// to run on while openOnTop() holds game time.
double HouseAds::now() const { return engine_.time().unscaledTime(); }

// Offline uses the ordinary load time, so the failure arrives after a wait, as a fill would. A
// negative setting counts as no wait.
float HouseAds::fetchSeconds() const {
  float s = settings_.readiness == AdReadiness::Slow ? settings_.slowLoadSeconds : settings_.loadSeconds;
  return std::max(s, 0.0f);
}

// Decides whether a fetch gets an advert. With a chance of 0 or less no random number is drawn, so
// the stream does not move.
bool HouseAds::rollFill() {
  if (settings_.failChance <= 0.0f) return true;
  // xorshift64*: the fill rolls keep to their own stream.
  rng_ ^= rng_ >> 12;
  rng_ ^= rng_ << 25;
  rng_ ^= rng_ >> 27;
  // The top 53 bits divided by 2^53 give a value from 0 up to, but not including, 1. With
  // failChance 0.25 a draw of 0.2 fails and 0.25 fills; with 1 every draw fails.
  double u = static_cast<double>((rng_ * 2685821657736338717ull) >> 11) / 9007199254740992.0;
  return u >= settings_.failChance;
}

void HouseAds::addUnit(Unit* u) { units_.push_back(u); }

// Queued events hold pointers into the advert object that is going away, so they must leave the
// queue with it.
void HouseAds::removeUnit(Unit* u) {
  std::erase(units_, u);
  std::erase_if(pending_, [u](const Pending& p) { return p.owner == u; });
  if (top_.unit == u) {
    // The owner let go of an advert on screen: take it down without events.
    top_ = Screen{};
    engine_.time().setHeld(false);
    engine_.input().setBlocked(false);
  }
}

// An event with an owner is dropped when that unit is gone. A null owner is for result callbacks,
// which belong to no unit and go out regardless.
void HouseAds::post(Unit* owner, std::function<void()> event) { pending_.push_back({owner, std::move(event)}); }

void HouseAds::fetch(Unit& u) {
  // A request while one is under way joins it: asking again and again never
  // puts the advert off.
  if (u.fetching) return;
  // `loaded` is left alone: an advert already in store can still be shown during a new fetch, and
  // stays in store if that fetch fails.
  u.fetching = true;
  // Even a wait of 0 ends only in the next advanceFetches(), so handlers attached just after the
  // request still hear the result.
  u.due = now() + fetchSeconds();
}

// The caller owns the banner, and destroying it is what removes it from the screen. The other
// create calls work the same way.
std::unique_ptr<BannerView> HouseAds::createBanner(const std::string& id, AdSize size, AdPosition pos) {
  auto b = std::make_unique<HouseBanner>(*this, id, size, pos);
  return b;
}

std::unique_ptr<InterstitialAd> HouseAds::createInterstitial(const std::string& id) {
  return std::make_unique<HouseInterstitial>(*this, id);
}

std::unique_ptr<NativeExpressAdView> HouseAds::createNativeExpress(const std::string& id, AdSize size,
                                                                   AdPosition pos) {
  return std::make_unique<HouseNative>(*this, id, size, pos);
}

// Made on the first call and kept until the service ends, so the reference stays good and all
// callers share one advert and its handlers.
RewardBasedVideoAd& HouseAds::rewardBasedVideo() {
  if (!rewardedVideoFace_) rewardedVideoFace_ = std::make_unique<HouseRewardedVideo>(*this);
  return *rewardedVideoFace_;
}

// Only the first call with a non-empty id takes effect. An empty id leaves the service off, so a
// later call can still start it; `testMode` changes nothing but the log line.
void HouseAds::initialize(const std::string& gameId, bool testMode) {
  if (initialized_) return;
  if (gameId.empty()) {
    engine_.log().warning("House ads: the video service needs a game id; it stays off");
    return;
  }
  initialized_ = true;
  gameId_ = gameId;
  engine_.log().info("House ads: video service started for game " + gameId + (testMode ? " (test mode)" : ""));
  // Starts the first video fetch. Later ones are started by closeOnTop(), so without this
  // isReady() would never turn true.
  videoFetching_ = true;
  videoDue_ = now() + fetchSeconds();
}

// The placement is not looked at: all placements draw on the one video in store, and none is ready
// while any advert is on screen.
bool HouseAds::isReady(const std::string&) const {
  return initialized_ && videoLoaded_ && top_.kind == OnTop::None;
}

void HouseAds::show(const std::string& placementId, ShowOptions options) {
  std::string name = placementId.empty() ? "defaultVideo" : placementId;
  if (!isReady(placementId)) {
    engine_.log().info("House ads: no video to show for placement " + name +
                       (top_.kind != OnTop::None ? " (another advert is on screen)" : ""));
    if (options.resultCallback) {
      auto cb = options.resultCallback;
      // Queued rather than called here, so the callback does not run inside the caller's own
      // show() call.
      post(nullptr, [cb] { cb(ShowResult::Failed); });
    }
    return;
  }
  // The video is spent as soon as it is shown; the fetch for the next one begins when this one
  // closes.
  videoLoaded_ = false;
  openOnTop(OnTop::Video, nullptr, std::move(options));
  engine_.log().info("House ads: video shown for placement " + name);
}

// ---- on top of the game ---------------------------------------------------

HouseAds::OnTop HouseAds::onTop() const { return top_.kind; }

const char* HouseAds::onTopName() const {
  switch (top_.kind) {
    case OnTop::None: return "none";
    case OnTop::Interstitial: return "interstitial";
    case OnTop::RewardedVideo: return "rewarded video";
    case OnTop::Video: return "video";
  }
  return "?";
}

float HouseAds::onTopSeconds() const {
  return top_.kind == OnTop::None ? 0.0f : static_cast<float>(now() - top_.openedAt);
}

// The small margin keeps rounding in the float seconds from delaying the button a frame past its
// limit. Rewarded videos use the same skip limit as plain ones.
bool HouseAds::closeButtonShown() const {
  if (top_.kind == OnTop::None) return false;
  float limit = top_.kind == OnTop::Interstitial ? settings_.interstitialCloseAfter : settings_.videoSkipAfter;
  return onTopSeconds() + 1e-6f >= limit;
}

// Puts one advert over the game. A request made while another is up is dropped, not queued.
void HouseAds::openOnTop(OnTop kind, Unit* unit, ShowOptions options) {
  if (top_.kind != OnTop::None) {
    engine_.log().info(std::string("House ads: dropped, another advert is on screen (") + onTopName() + ")");
    if (kind == OnTop::Video && options.resultCallback) {
      auto cb = options.resultCallback;
      post(nullptr, [cb] { cb(ShowResult::Failed); });
    }
    return;
  }
  top_ = Screen{};
  top_.kind = kind;
  top_.unit = unit;
  // The result callback waits here until closeOnTop() takes it out.
  top_.options = std::move(options);
  top_.openedAt = now();
  top_.card = cardTurn_++;
  // Both switches must be undone wherever the advert comes down: closeOnTop(), removeUnit() and
  // the destructor do so. A new way out that forgets them leaves the game frozen.
  engine_.time().setHeld(true);
  engine_.input().setBlocked(true);
  engine_.log().info(std::string("House ads: ") + onTopName() + " opened");
  if (unit) {
    unit->loaded = false;  // a shown advert is spent
    AdUnitEvents* ev = &unit->events;
    // Events go out in the order they are queued, so handlers hear `opening` before `started`.
    post(unit, [ev] { ev->opening.fire(); });
    if (unit->started) {
      AdEvent<>* st = unit->started;
      post(unit, [st] { st->fire(); });
    }
  }
}

// `finished` is true only when a video played to its end; it decides between Finished and Skipped,
// and whether a reward is given. `why` is only for the log.
void HouseAds::closeOnTop(bool finished, const char* why) {
  if (top_.kind == OnTop::None) return;
  // The state is moved out and cleared first. By the time the queued handlers run, the screen is
  // free and one of them may open the next advert.
  Screen s = std::move(top_);
  top_ = Screen{};
  engine_.time().setHeld(false);
  engine_.input().setBlocked(false);
  engine_.log().info(std::string("House ads: ") +
                     (s.kind == OnTop::Interstitial ? "interstitial" : s.kind == OnTop::Video ? "video" : "rewarded video") +
                     " closed (" + why + ")");
  if (s.kind == OnTop::Video) {
    if (auto cb = s.options.resultCallback) {
      ShowResult r = finished ? ShowResult::Finished : ShowResult::Skipped;
      post(nullptr, [cb, r] { cb(r); });
    }
    // The next video is fetched at once, as networks keep one in store.
    videoFetching_ = true;
    videoDue_ = now() + fetchSeconds();
    return;
  }
  if (Unit* u = s.unit) {
    if (finished && u->rewarded) {
      // Queued ahead of `closed`, so a handler of that event can already know whether the reward
      // came.
      AdEvent<const AdReward&>* rw = u->rewarded;
      post(u, [rw] { rw->fire(AdReward{"coins", 100.0}); });
    }
    AdUnitEvents* ev = &u->events;
    post(u, [ev] { ev->closed.fire(); });
  }
}

// False means nothing happened: no advert is up, or its button does not show yet.
bool HouseAds::pressClose() {
  if (!closeButtonShown()) return false;
  closeOnTop(false, top_.kind == OnTop::Interstitial ? "closed by the player" : "skipped by the player");
  return true;
}

// Closes without waiting for the button, so a video reports Skipped and a rewarded one pays
// nothing. The events are only queued here; units destroyed before the next afterInput() get none.
void HouseAds::beforeSceneSwitch() { closeOnTop(false, "the scene changed"); }

void HouseAds::advanceFetches() {
  double t = now();
  // A slow network still fills; it only takes longer.
  bool online = settings_.readiness != AdReadiness::Offline;
  // A copy: a handler run later may make or drop units, but not here.
  for (Unit* u : std::vector<Unit*>(units_)) {
    if (!u->fetching || t + 1e-9 < u->due) continue;
    u->fetching = false;
    AdUnitEvents* ev = &u->events;
    // Offline is tested first, so a failure for want of a network uses up no random draw.
    if (online && rollFill()) {
      u->loaded = true;
      // Each fill takes the next turn, so successive adverts go through the cards.
      u->card = cardTurn_++;
      post(u, [ev] { ev->loaded.fire(); });
    } else {
      AdFailure f{online ? "No fill" : "Network Error"};
      post(u, [ev, f] { ev->failedToLoad.fire(f); });
    }
  }
  // Unlike a unit, the video raises no failure event. A miss sets a new due time at least one
  // second ahead; with a load time of 0 it would otherwise be tried again every frame.
  if (videoFetching_ && t + 1e-9 >= videoDue_) {
    if (online && rollFill()) {
      videoFetching_ = false;
      videoLoaded_ = true;
      engine_.log().info("House ads: a video is ready");
    } else {
      // The video service keeps trying by itself while it has none in store.
      videoDue_ = t + std::max(fetchSeconds(), 1.0f);
    }
  }
}

void HouseAds::handleTaps() {
  if (top_.kind == OnTop::None) return;
  Input& in = engine_.input();
  // The key press is used up here even when it comes too early to close anything.
  if (in.topKeyDown(Key::Escape) || in.topKeyDown(Key::Backspace)) {
    pressClose();  // the phone's back button: only once the button shows
    return;
  }
  auto r = closeButtonRect();
  if (!r) return;
  // A touch counts where it is lifted, not where it began, so sliding off the button before
  // letting go cancels the press.
  for (const Touch& t : in.topTouches())
    if (t.phase == TouchPhase::Ended && r->contains(t.position)) {
      pressClose();
      return;
    }
  // When the mouse already acts as a touch, the loop above has covered the click.
  if (!in.mouseActsAsTouch() && in.topMouseButtonUp(0) && r->contains(in.mousePosition())) pressClose();
}

// The order matters: the end of a video is tested before taps, so a tap on the button in the very
// frame it ends still gives Finished and the reward, not Skipped.
void HouseAds::afterInput() {
  advanceFetches();
  if (top_.kind == OnTop::Video || top_.kind == OnTop::RewardedVideo) {
    if (onTopSeconds() + 1e-6f >= settings_.videoSeconds) closeOnTop(true, "played to the end");
  }
  handleTaps();
  // Events go out now, on the main loop, before any game step of this frame.
  // Handlers may cause new ones: those wait for the next frame.
  std::vector<Pending> due;
  // Swapping empties the queue first, so a handler that posts does not grow the list being walked.
  due.swap(pending_);
  for (Pending& p : due) {
    // An earlier handler in this loop may have destroyed the owner. removeUnit() clears only
    // `pending_`, not this local list, so the address is looked up here and not followed.
    if (p.owner && std::find(units_.begin(), units_.end(), p.owner) == units_.end()) continue;
    p.fire();
  }
}

// ---- layout ---------------------------------------------------------------

float HouseAds::screenScale() const {
  // The geometric mean of the width and height ratios to 1280 x 720: 1920 x 1080 gives 1.5, and
  // 2560 x 720 gives about 1.41. A size of 0 counts as 1 pixel.
  Vec2 s = engine_.input().screenSize();
  return std::sqrt(std::max(s.x, 1.0f) / 1280.0f * std::max(s.y, 1.0f) / 720.0f);
}

// Screen pixels with y from the bottom. On 1280 x 720 a 320 x 50 banner at Top gets x 480, y 670.
Rect HouseAds::viewRect(AdSize size, AdPosition pos) const {
  Vec2 s = engine_.input().screenSize();
  float k = screenScale();
  // Capped at the screen, so the margins computed below cannot go negative.
  float w = std::min(size.width * k, s.x), h = std::min(size.height * k, s.y);
  float left = 0.0f, mid = (s.x - w) * 0.5f, right = s.x - w;
  float top = s.y - h, centre = (s.y - h) * 0.5f, bottom = 0.0f;
  switch (pos) {
    case AdPosition::Top: return {mid, top, w, h};
    case AdPosition::Bottom: return {mid, bottom, w, h};
    case AdPosition::TopLeft: return {left, top, w, h};
    case AdPosition::TopRight: return {right, top, w, h};
    case AdPosition::BottomLeft: return {left, bottom, w, h};
    case AdPosition::BottomRight: return {right, bottom, w, h};
    case AdPosition::Center: return {mid, centre, w, h};
  }
  return {mid, top, w, h};
}

// Uses the same test as the drawing, except that it does not ask whether a full-screen advert is
// covering the cards.
std::vector<Rect> HouseAds::visibleViewRects() const {
  std::vector<Rect> out;
  for (const Unit* u : units_)
    if ((u->kind == Unit::Kind::Banner || u->kind == Unit::Kind::Native) && u->visible && u->loaded)
      out.push_back(viewRect(u->size, u->position));
  return out;
}

namespace {
// Full-screen layouts are made in units of a 720-high screen, y from the top.
float unitsToPixels(const Input& in) { return std::max(in.screenSize().y, 1.0f) / 720.0f; }
// The height is fixed at 720 and the width follows the shape of the screen: 1920 x 1080 gives 1280
// units, 2400 x 1080 gives 1600.
Vec2 fullScreenUnits(const Input& in) {
  Vec2 s = in.screenSize();
  return {720.0f * std::max(s.x, 1.0f) / std::max(s.y, 1.0f), 720.0f};
}
// Turns y over: a layout rect starts at its top edge, a screen rect at its bottom edge. At 1080
// rows the scale is 1.5, so a rect with y 18 and height 78 lands at 1080 - 96 * 1.5 = 936.
Rect unitsRectToScreen(const Input& in, const Rect& r) {
  float k = unitsToPixels(in);
  return {r.x * k, in.screenSize().y - (r.y + r.height) * k, r.width * k, r.height * k};
}
// Measured from the right edge, so the margin there equals the one at the top: 18 units here, 22
// for the skip button.
Rect closeRectUnits(Vec2 size) { return {size.x - 96.0f, 18.0f, 78.0f, 78.0f}; }
Rect skipRectUnits(Vec2 size) { return {size.x - 214.0f, 22.0f, 192.0f, 64.0f}; }
// A fingertip needs about 7 mm whatever the button looks like: the close and
// skip buttons take taps in at least 88 x 88 units around their middle (48 dp
// on a phone of 1080 rows at 420 dpi), a little more than their faces.
constexpr float kMinTouchUnits = 88.0f;
// Grows only the side that is too short, evenly about the middle: the 78 x 78 close button becomes
// 88 x 88, the 192 x 64 skip button 192 x 88.
Rect touchRectUnits(const Rect& face) {
  const float w = std::max(face.width, kMinTouchUnits), h = std::max(face.height, kMinTouchUnits);
  return {face.x - (w - face.width) * 0.5f, face.y - (h - face.height) * 0.5f, w, h};
}
}  // namespace

// Built from the same rects the drawing uses, so the tap area follows the button's face. Empty
// until the button shows, which makes earlier taps do nothing.
std::optional<Rect> HouseAds::closeButtonRect() const {
  if (!closeButtonShown()) return std::nullopt;
  const Input& in = engine_.input();
  Vec2 size = fullScreenUnits(in);
  return unitsRectToScreen(in, touchRectUnits(top_.kind == OnTop::Interstitial ? closeRectUnits(size)
                                                                                  : skipRectUnits(size)));
}

// ---- drawing --------------------------------------------------------------

namespace {

// Lets painting code work in 720-high units with y downwards and converts to screen pixels at the
// last step. It keeps references to the context and input, so it must not outlive the draw call.
class DrawListPainter final : public AdPainter {
 public:
  explicit DrawListPainter(UiDrawContext& ctx, const Input& in) : ctx_(ctx), in_(in), size_(fullScreenUnits(in)) {
    k_ = unitsToPixels(in);
  }
  Vec2 size() const override { return size_; }
  void rect(const Rect& r, const Color& c, float rounding) override {
    uidraw::sprite(ctx_, rounding > 0.0f ? Sprite::rounded(rounding * k_ / std::max(ctx_.unit, 0.01f))
                                         : Sprite::of(SpriteShape::Rect),
                   unitsRectToScreen(in_, r), c);
  }
  void gradient(const Rect& r, const Color& top, const Color& bottom) override {
    // Bands are enough for skies and shades.
    const int bands = 24;
    for (int i = 0; i < bands; ++i) {
      // The colour is taken at the middle of the band, so neither end colour is reached exactly.
      float f = (i + 0.5f) / bands;
      Color c{top.r + (bottom.r - top.r) * f, top.g + (bottom.g - top.g) * f, top.b + (bottom.b - top.b) * f,
              top.a + (bottom.a - top.a) * f};
      // Each band reaches 0.6 units further down, so that no gap shows between bands; the last one
      // passes the rect's bottom edge by as much.
      rect({r.x, r.y + r.height * i / bands, r.width, r.height / bands + 0.6f}, c, 0.0f);
    }
  }
  // A thickness of 0 or less fills the disc. Otherwise a ring is drawn centred on the radius, half
  // its thickness falling outside.
  void circle(Vec2 c, float radius, const Color& col, float thickness) override {
    float d = radius * 2.0f;
    Rect r{c.x - radius, c.y - radius, d, d};
    if (thickness <= 0.0f) {
      uidraw::sprite(ctx_, Sprite::of(SpriteShape::Circle), unitsRectToScreen(in_, r), col);
    } else {
      // Rings as short segments keep to the one drawing path every back-end has.
      const int n = 40;
      for (int i = 0; i < n; ++i) {
        float a0 = 6.2831853f * i / n, a1 = 6.2831853f * (i + 1) / n;
        line({c.x + std::cos(a0) * radius, c.y + std::sin(a0) * radius},
             {c.x + std::cos(a1) * radius, c.y + std::sin(a1) * radius}, col, thickness);
      }
    }
  }
  void line(Vec2 a, Vec2 b, const Color& c, float thickness) override {
    // A thin rotated quad drawn as a polygon.
    Vec2 d{b.x - a.x, b.y - a.y};
    float len = std::sqrt(d.x * d.x + d.y * d.y);
    // Too short to have a direction; going on would divide by a length near zero.
    if (len <= 1e-4f) return;
    // The line's normal, scaled to half the thickness, gives the offset to either side.
    Vec2 n{-d.y / len * thickness * 0.5f, d.x / len * thickness * 0.5f};
    polygon({{a.x + n.x, a.y + n.y}, {b.x + n.x, b.y + n.y}, {b.x - n.x, b.y - n.y}, {a.x - n.x, a.y - n.y}}, c);
  }
  // The points must form a convex shape. Turning y over also reverses their winding on screen.
  void polygon(const std::vector<Vec2>& pts, const Color& c) override {
    std::vector<Vec2> px;
    px.reserve(pts.size());
    float h = in_.screenSize().y;
    for (Vec2 p : pts) px.push_back({p.x * k_, h - p.y * k_});
    uidraw::convexPolygon(ctx_, px, c);
  }
  void text(const Rect& r, std::string_view t, float px, const Color& c, TextAnchor align, bool bold) override {
    uidraw::text(ctx_, t, unitsRectToScreen(in_, r), px * k_, bold, align, c, true, 1.0f, true, px * k_ * 0.6f);
  }

 private:
  UiDrawContext& ctx_;
  const Input& in_;
  Vec2 size_;
  float k_ = 1.0f;
};

Sprite roundedPx(float px, float unit) { return Sprite::rounded(px / std::max(unit, 0.01f)); }

}  // namespace

// Unlike the full-screen layouts this one works directly in screen pixels with y upwards, so
// adding to y moves towards the top of the card.
void HouseAds::drawCard(const Rect& r, const HouseAdCard& card, bool banner) const {
  UiDrawContext ctx = UiDrawContext::current();
  if (!ctx.list) return;
  float k = screenScale();
  uidraw::sprite(ctx, roundedPx(6.0f * k, ctx.unit), r, Color::rgb(0x0d1117, 0.96f));
  uidraw::sprite(ctx, Sprite::of(SpriteShape::Rect), {r.x, r.y, 5.0f * k, r.height}, card.accent);
  float pad = 6.0f * k;
  // A banner's icon takes the height left between the pads, 38 pixels for a 50-pixel banner at
  // scale 1; a native card's stops at 64 scaled pixels.
  float icon = std::min(r.height - 2.0f * pad, banner ? r.height : 64.0f * k);
  Rect iconRect{r.x + pad + 4.0f * k, r.y + r.height - pad - icon, icon, icon};
  uidraw::sprite(ctx, roundedPx(8.0f * k, ctx.unit), iconRect, card.accent.withAlpha(0.25f));
  uidraw::sprite(ctx, Sprite::of(card.icon), Rect{iconRect.x + icon * 0.15f, iconRect.y + icon * 0.15f, icon * 0.7f,
                                                   icon * 0.7f},
                 card.accent);
  float actW = std::min(84.0f * k, r.width * 0.28f), actH = std::min(30.0f * k, r.height - 2.0f * pad);
  // Halfway up at the right end of a banner, but in the lower right corner of a native card,
  // leaving the text above it the full width.
  Rect act{r.x + r.width - pad - actW, banner ? r.y + (r.height - actH) * 0.5f : r.y + pad, actW, actH};
  uidraw::sprite(ctx, roundedPx(actH * 0.5f, ctx.unit), act, card.accent);
  uidraw::text(ctx, card.action, act, 15.0f * k, true, TextAnchor::MiddleCenter, palette::black, false, 1.0f, false,
               9.0f * k);
  float textX = iconRect.x + icon + pad;
  // A banner's text must end before the button. For 320 x 50 at scale 1 the text starts at 54 and
  // the button at 230, which leaves 170. The floor of 10 keeps the width positive on tiny cards.
  float textW = std::max((banner ? act.x : r.x + r.width) - pad - textX, 10.0f);
  if (banner) {
    // Keeps long text from running over the icon or the button.
    uidraw::ClipScope clip(ctx, {textX, r.y, textW, r.height});
    uidraw::text(ctx, card.title, {textX, r.y + r.height * 0.48f, textW, r.height * 0.46f}, 16.0f * k, true,
                 TextAnchor::MiddleLeft, palette::text, false, 1.0f, false, 9.0f * k);
    uidraw::text(ctx, card.line, {textX, r.y + r.height * 0.06f, textW, r.height * 0.42f}, 12.0f * k, false,
                 TextAnchor::MiddleLeft, palette::textDim, false, 1.0f, false, 8.0f * k);
  } else {
    float top = r.y + r.height - pad;
    float titleH = std::min(28.0f * k, r.height * 0.4f);
    uidraw::text(ctx, card.title, {textX, top - titleH, textW, titleH}, 18.0f * k, true, TextAnchor::MiddleLeft,
                 palette::text, true, 1.0f, false, 10.0f * k);
    float lineTop = top - titleH;
    float lineBottom = act.y + act.height + pad;
    // The second line is left out when the title and the button leave it too little height.
    if (lineTop - lineBottom > 10.0f * k)
      uidraw::text(ctx, card.line, {textX, lineBottom, textW, lineTop - lineBottom}, 14.0f * k, false,
                   TextAnchor::UpperLeft, palette::textDim, true, 1.0f, false, 9.0f * k);
  }
  // The "Ad" mark real networks put on every unit.
  Rect mark{r.x + r.width - 24.0f * k, r.y + r.height - 14.0f * k, 22.0f * k, 12.0f * k};
  // Drawn last, so nothing else on the card can cover it.
  uidraw::sprite(ctx, roundedPx(3.0f * k, ctx.unit), mark, palette::gold);
  uidraw::text(ctx, "Ad", mark, 10.0f * k, true, TextAnchor::MiddleCenter, palette::black, false, 1.0f, false);
}

void HouseAds::drawInterstitial() const {
  UiDrawContext ctx = UiDrawContext::current();
  if (!ctx.list) return;
  const Input& in = engine_.input();
  DrawListPainter painter(ctx, in);
  AdPainter& p = painter;
  Vec2 size = p.size();
  const HouseAdContent& content = houseAdContent();
  const HouseAdCard& card = content.interstitial;
  p.rect({0, 0, size.x, size.y}, Color::rgb(0x06080b));
  // The artwork: a still from the video in a frame.
  float artW = std::min(size.x * 0.62f, 880.0f), artH = artW * 9.0f / 16.0f;
  // After the height is capped the width is worked out again to keep 16:9. At 1280 units wide,
  // 793.6 x 446.4 becomes about 746.7 x 420.
  artH = std::min(artH, 420.0f);
  artW = artH * 16.0f / 9.0f;
  Rect art{(size.x - artW) * 0.5f, 70.0f, artW, artH};
  if (content.paintVideo) {
    // The video painter may draw past its edges; the clip keeps that inside the frame.
    uidraw::ClipScope clip(ctx, unitsRectToScreen(in, art));
    // Shows the video painter a full 1280 x 720 canvas and shrinks what it draws into the frame.
    // Both are 16:9, so the scale is the same both ways (about 0.583 for a 420-high frame) and one
    // factor serves for radii, line widths and text.
    struct Framed final : AdPainter {
      AdPainter& inner;
      Rect at;
      Vec2 full;
      Framed(AdPainter& i, Rect a, Vec2 f) : inner(i), at(a), full(f) {}
      Vec2 size() const override { return full; }
      Vec2 map(Vec2 v) const { return {at.x + v.x * at.width / full.x, at.y + v.y * at.height / full.y}; }
      float sc() const { return at.height / full.y; }
      Rect map(const Rect& r) const { Vec2 a = map(Vec2{r.x, r.y}); return {a.x, a.y, r.width * at.width / full.x, r.height * sc()}; }
      void rect(const Rect& r, const Color& c, float rd) override { inner.rect(map(r), c, rd * sc()); }
      void gradient(const Rect& r, const Color& t, const Color& b) override { inner.gradient(map(r), t, b); }
      void circle(Vec2 c, float rad, const Color& col, float th) override { inner.circle(map(c), rad * sc(), col, th * sc()); }
      void line(Vec2 a, Vec2 b, const Color& c, float th) override { inner.line(map(a), map(b), c, th * sc()); }
      void polygon(const std::vector<Vec2>& pts, const Color& c) override {
        std::vector<Vec2> m;
        for (Vec2 v : pts) m.push_back(map(v));
        inner.polygon(m, c);
      }
      void text(const Rect& r, std::string_view t, float px, const Color& c, TextAnchor a, bool b) override {
        inner.text(map(r), t, px * sc(), c, a, b);
      }
    } framed(p, art, {1280.0f, 720.0f});
    // A fixed moment gives a still picture; drawVideo() passes the running time instead.
    content.paintVideo(framed, 6.5f, settings_.videoSeconds);
  }
  p.rect({art.x - 3, art.y - 3, art.width + 6, 3}, card.accent);
  p.text({art.x, art.y + art.height + 24.0f, art.width, 56.0f}, card.title, 40.0f, palette::text,
         TextAnchor::MiddleCenter, true);
  p.text({art.x, art.y + art.height + 82.0f, art.width, 60.0f}, card.line, 22.0f, palette::textDim,
         TextAnchor::UpperCenter, false);
  Rect act{(size.x - 300.0f) * 0.5f, art.y + art.height + 150.0f, 300.0f, 64.0f};
  p.rect(act, card.accent, 32.0f);
  p.text(act, card.action, 26.0f, palette::black, TextAnchor::MiddleCenter, true);
  Rect mark{24.0f, 24.0f, 44.0f, 24.0f};
  p.rect(mark, palette::gold, 5.0f);
  p.text(mark, "Ad", 16.0f, palette::black, TextAnchor::MiddleCenter, true);
  Rect close = closeRectUnits(size);
  Vec2 c{close.x + close.width * 0.5f, close.y + close.height * 0.5f};
  if (closeButtonShown()) {
    p.circle(c, close.width * 0.5f, Color::rgb(0x2a313b, 0.95f));
    p.circle(c, close.width * 0.5f, palette::white.withAlpha(0.5f), 2.0f);
    float a = close.width * 0.2f;
    p.line({c.x - a, c.y - a}, {c.x + a, c.y + a}, palette::white, 5.0f);
    p.line({c.x - a, c.y + a}, {c.x + a, c.y - a}, palette::white, 5.0f);
  } else {
    // Rounded up and never below 1, so no "0" shows before the button replaces the number: with a
    // limit of 5 seconds, 3.2 seconds in shows 2.
    int left = static_cast<int>(std::ceil(settings_.interstitialCloseAfter - onTopSeconds()));
    p.circle(c, close.width * 0.36f, Color::rgb(0x2a313b, 0.8f));
    p.text({c.x - 30, c.y - 20, 60, 40}, std::to_string(std::max(left, 1)), 24.0f, palette::textDim,
           TextAnchor::MiddleCenter, true);
  }
}

// Serves both the plain and the rewarded video, which look the same.
void HouseAds::drawVideo() const {
  UiDrawContext ctx = UiDrawContext::current();
  if (!ctx.list) return;
  const Input& in = engine_.input();
  DrawListPainter painter(ctx, in);
  AdPainter& p = painter;
  Vec2 size = p.size();
  // The lower bound keeps the progress division below from dividing by zero.
  float t = onTopSeconds(), len = std::max(settings_.videoSeconds, 0.1f);
  p.rect({0, 0, size.x, size.y}, palette::black);
  // The time stops at the length, so the painter is not asked for a moment past the end.
  if (const auto& paint = houseAdContent().paintVideo) paint(p, std::min(t, len), len);
  // Countdown bubble, top left.
  int left = static_cast<int>(std::ceil(len - t));
  Vec2 c{58.0f, 58.0f};
  p.circle(c, 34.0f, Color{0.0f, 0.0f, 0.0f, 0.6f});
  p.circle(c, 34.0f, palette::white.withAlpha(0.85f), 3.0f);
  p.text({c.x - 34, c.y - 34, 68, 68}, std::to_string(std::max(left, 0)), 28.0f, palette::white,
         TextAnchor::MiddleCenter, true);
  p.rect({104.0f, 42.0f, 44.0f, 24.0f}, palette::gold, 5.0f);
  p.text({104.0f, 42.0f, 44.0f, 24.0f}, "Ad", 16.0f, palette::black, TextAnchor::MiddleCenter, true);
  Rect skip = skipRectUnits(size);
  // Both states use the same rect, so the button appears exactly where the countdown stood.
  if (closeButtonShown()) {
    p.rect(skip, Color{0.0f, 0.0f, 0.0f, 0.65f}, 10.0f);
    p.text(skip, "Skip Ad  >", 26.0f, palette::white, TextAnchor::MiddleCenter, true);
  } else {
    int until = static_cast<int>(std::ceil(settings_.videoSkipAfter - t));
    p.rect(skip, Color{0.0f, 0.0f, 0.0f, 0.45f}, 10.0f);
    p.text(skip, "Skip in " + std::to_string(std::max(until, 1)), 22.0f, palette::textDim, TextAnchor::MiddleCenter,
           false);
  }
  // Progress along the bottom edge.
  p.rect({0.0f, size.y - 8.0f, size.x, 8.0f}, Color{1.0f, 1.0f, 1.0f, 0.2f});
  p.rect({0.0f, size.y - 8.0f, size.x * std::clamp(t / len, 0.0f, 1.0f), 8.0f}, palette::gold);
}

// Cards in the layout are drawn only while no full-screen advert is up. They keep their visible
// state meanwhile and come back when it closes.
void HouseAds::drawOnTop() {
  UiDrawContext ctx = UiDrawContext::current();
  if (!ctx.list) return;
  const HouseAdContent& content = houseAdContent();
  if (top_.kind == OnTop::None) {
    for (const Unit* u : units_) {
      if ((u->kind != Unit::Kind::Banner && u->kind != Unit::Kind::Native) || !u->visible || !u->loaded) continue;
      // Used when the content has no cards, where the modulo below would divide by zero. It lives
      // as long as the reference that may point to it.
      HouseAdCard fallback{"Zarvenko", "Ten missions in one city", "PLAY"};
      const HouseAdCard& card =
          content.cards.empty() ? fallback : content.cards[static_cast<size_t>(u->card) % content.cards.size()];
      drawCard(viewRect(u->size, u->position), card, u->kind == Unit::Kind::Banner);
    }
  }
  if (top_.kind == OnTop::Interstitial) drawInterstitial();
  else if (top_.kind == OnTop::Video || top_.kind == OnTop::RewardedVideo) drawVideo();
}

}  // namespace zv
