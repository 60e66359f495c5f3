// The house-ad backend of both advert services: with no ad network reachable
// (the desktop game runs offline) the maker's own adverts fill every unit, the
// way real apps fall back to house ads. It behaves as a network does: fetches
// take time and can fail, a shown interstitial or video is spent and must be
// fetched again, events and results come back on the main loop at the start
// of a later frame. What it shows is drawn over the whole game:
//   - banners and native cards at their screen positions (they take no taps);
//   - the interstitial full-screen, its close button after a few seconds;
//   - videos full-screen, a moving picture the game paints, with a countdown,
//     a skip button after a few seconds, and Finished when it plays out.
// While an interstitial or video covers the screen the game is held: its time
// stands still (the scale it set is kept) and it reads no input. One
// full-screen advert at a time: another asked for meanwhile is dropped (a
// video gets Failed). A scene load the game asks for waits until the advert
// closes; an immediate one (start-up, a script's `load`) closes it as its
// close button would (a video counts as Skipped).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/services/mobile_ads.hpp"
#include "platform/services/video_ads.hpp"
#include "platform/ui/ui_types.hpp"

namespace zv {

// How the network behaves. Offline nothing ever loads and no video is ready.
enum class AdReadiness { Online, Offline, Slow };
std::optional<AdReadiness> parseAdReadiness(std::string_view text);
const char* adReadinessName(AdReadiness r);

struct HouseAdSettings {
  AdReadiness readiness = AdReadiness::Online;
  float loadSeconds = 1.0f;       // one fetch online, real seconds [> 0]
  float slowLoadSeconds = 8.0f;   // one fetch on a slow network
  float failChance = 0.0f;        // chance that an online fetch finds no fill [0, 1]
  float interstitialCloseAfter = 3.0f;  // seconds before its close button shows
  float videoSeconds = 15.0f;     // length of a video
  float videoSkipAfter = 5.0f;    // seconds before its skip button shows
  uint64_t seed = 7;              // the fill rolls; the game's random source is not touched
};

// Drawing on a full-screen advert, in units of a 720-high screen (y from the
// top, width = 720 x the screen's aspect), so a picture scales to any screen.
class AdPainter {
 public:
  virtual ~AdPainter() = default;
  virtual Vec2 size() const = 0;
  virtual void rect(const Rect& r, const Color& c, float rounding = 0.0f) = 0;
  // Top colour to bottom colour.
  virtual void gradient(const Rect& r, const Color& top, const Color& bottom) = 0;
  virtual void circle(Vec2 centre, float radius, const Color& c, float thickness = 0.0f) = 0;  // 0: filled
  virtual void line(Vec2 a, Vec2 b, const Color& c, float thickness) = 0;
  virtual void polygon(const std::vector<Vec2>& convex, const Color& c) = 0;
  virtual void text(const Rect& r, std::string_view text, float px, const Color& c,
                    TextAnchor align = TextAnchor::MiddleCenter, bool bold = false) = 0;
};

// One house advert on a banner or a card: what it sells and its button word.
struct HouseAdCard {
  std::string title;
  std::string line;
  std::string action = "PLAY";
  Color accent = palette::accent;
  SpriteShape icon = SpriteShape::Crosshair;
};

// What the game advertises; the backend only lays it out.
struct HouseAdContent {
  std::vector<HouseAdCard> cards;      // banners and native cards take turns
  HouseAdCard interstitial;
  // Paints frame `t` seconds into a video of `length` seconds.
  std::function<void(AdPainter&, float t, float length)> paintVideo;
};
void setHouseAdContent(HouseAdContent content);
const HouseAdContent& houseAdContent();

class HouseAds final : public EngineService, public MobileAdService, public VideoAdService {
 public:
  explicit HouseAds(Engine& engine);
  ~HouseAds() override;

  HouseAdSettings& settings() { return settings_; }
  void setReadiness(AdReadiness r);

  // ---- MobileAdService ----
  std::unique_ptr<BannerView> createBanner(const std::string& adUnitId, AdSize size, AdPosition pos) override;
  std::unique_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) override;
  std::unique_ptr<NativeExpressAdView> createNativeExpress(const std::string& adUnitId, AdSize size,
                                                           AdPosition pos) override;
  RewardBasedVideoAd& rewardBasedVideo() override;

  // ---- VideoAdService ----
  bool isInitialized() const override { return initialized_; }
  void initialize(const std::string& gameId, bool testMode) override;
  bool isReady(const std::string& placementId = {}) const override;
  void show(const std::string& placementId = {}, ShowOptions options = {}) override;

  // ---- what is on screen (tests, scripts, the inspector) ----
  enum class OnTop { None, Interstitial, RewardedVideo, Video };
  OnTop onTop() const;
  const char* onTopName() const;
  // Seconds the full-screen advert has been up; its close or skip button.
  float onTopSeconds() const;
  bool closeButtonShown() const;
  // Presses the close (interstitial) or skip (video) button as a tap would;
  // false when no such button is showing.
  bool pressClose();
  // Rectangles of what shows, in screen pixels from the bottom-left; for the
  // close or skip button, the area a tap on it is taken in.
  std::optional<Rect> closeButtonRect() const;
  std::vector<Rect> visibleViewRects() const;

  // ---- EngineService ----
  void afterInput() override;
  void drawOnTop() override;
  void beforeSceneSwitch() override;

  struct Unit;  // the backend's side of one unit

 private:
  friend struct Unit;
  friend struct HouseAdsDoor;
  void addUnit(Unit* u);
  void removeUnit(Unit* u);
  void fetch(Unit& u);
  void post(Unit* owner, std::function<void()> event);
  void openOnTop(OnTop kind, Unit* unit, ShowOptions options);
  void closeOnTop(bool finished, const char* why);
  void advanceFetches();
  void handleTaps();
  double now() const;
  float fetchSeconds() const;
  bool rollFill();
  float screenScale() const;
  Rect viewRect(AdSize size, AdPosition pos) const;
  void drawCard(const Rect& r, const HouseAdCard& card, bool banner) const;
  void drawInterstitial() const;
  void drawVideo() const;

  Engine& engine_;
  HouseAdSettings settings_;
  uint64_t rng_;
  std::vector<Unit*> units_;
  struct Pending {
    Unit* owner;  // the event is dropped when this unit goes first; null: the service's own
    std::function<void()> fire;
  };
  std::vector<Pending> pending_;
  std::unique_ptr<RewardBasedVideoAd> rewardedVideoFace_;
  bool initialized_ = false;
  std::string gameId_;
  bool videoLoaded_ = false;
  bool videoFetching_ = false;
  double videoDue_ = 0.0;
  int cardTurn_ = 0;

  struct Screen {
    OnTop kind = OnTop::None;
    Unit* unit = nullptr;
    ShowOptions options;
    double openedAt = 0.0;
    bool rewarded = false;
    int card = 0;
  };
  Screen top_;
};

// The engine's house-ad backend behind both services (made on first use).
HouseAds& houseAds();
MobileAdService& mobileAds();
VideoAdService& videoAds();

}  // namespace zv
