// The mobile ad service: banner, interstitial, rewarded video and native
// express units. A unit is made from its ad unit id, loaded by a request and
// shown or hidden; what happens to it comes back as events. Events are always
// handed out on the main loop, at the start of a frame, never from inside the
// call that caused them, and each connected handler gets each event once.
//
// The desktop build runs the house-ad backend (house_ads.hpp); a phone build
// can put an ad network's own glue behind the same classes.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zv {

// Where a view sits on the screen; the values 0 to 6 are the ad networks' own.
enum class AdPosition { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };
const char* adPositionName(AdPosition p);

// Density-independent pixels (the 1280 x 720 reference screen's pixels).
struct AdSize {
  int width = 320;
  int height = 50;
  static constexpr AdSize banner() { return {320, 50}; }
};

// A request for an advert. The game sends empty ones; targeting is the network's business.
struct AdRequest {
  std::vector<std::string> keywords;
};

struct AdFailure {
  std::string message;  // the network's own text ("No fill", "Network Error" ...)
};

struct AdReward {
  std::string type;
  double amount = 0.0;
};

// Handlers of one event. Connecting again under the same key replaces the
// handler, so a caller that connects on every request still runs once per event.
template <class... Args>
class AdEvent {
 public:
  using Handler = std::function<void(Args...)>;
  void connect(const void* key, Handler h) {
    for (auto& [k, f] : handlers_)
      if (k == key) { f = std::move(h); return; }
    handlers_.emplace_back(key, std::move(h));
  }
  void disconnect(const void* key) {
    std::erase_if(handlers_, [key](const auto& e) { return e.first == key; });
  }
  size_t handlerCount() const { return handlers_.size(); }
  void fire(Args... args) const {
    // A handler may connect or disconnect others: run a copy.
    auto copy = handlers_;
    for (auto& [k, f] : copy)
      if (f) f(args...);
  }

 private:
  std::vector<std::pair<const void*, Handler>> handlers_;
};

// Events every unit reports.
struct AdUnitEvents {
  AdEvent<> loaded;
  AdEvent<const AdFailure&> failedToLoad;
  AdEvent<> opening;  // a full-screen advert covers the game
  AdEvent<> closed;   // ... and is gone again
};

class BannerView {
 public:
  virtual ~BannerView() = default;
  virtual void loadAd(const AdRequest& request) = 0;
  // A shown banner that has not loaded yet appears when it loads.
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual bool isLoaded() const = 0;
  virtual bool isVisible() const = 0;  // shown and loaded: on screen
  AdUnitEvents events;
};

class NativeExpressAdView {
 public:
  virtual ~NativeExpressAdView() = default;
  virtual void loadAd(const AdRequest& request) = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual bool isLoaded() const = 0;
  virtual bool isVisible() const = 0;
  virtual AdSize size() const = 0;
  virtual AdPosition position() const = 0;
  AdUnitEvents events;
};

class InterstitialAd {
 public:
  virtual ~InterstitialAd() = default;
  // Loading again after a show is the caller's job; a shown interstitial is spent.
  virtual void loadAd(const AdRequest& request) = 0;
  virtual bool isLoaded() const = 0;
  // Shows it full-screen when it has loaded; nothing otherwise.
  virtual void show() = 0;
  AdUnitEvents events;
};

// The rewarded video is one object shared by the whole app.
class RewardBasedVideoAd {
 public:
  virtual ~RewardBasedVideoAd() = default;
  virtual void loadAd(const AdRequest& request, const std::string& adUnitId) = 0;
  virtual bool isLoaded() const = 0;
  virtual void show() = 0;
  AdUnitEvents events;
  AdEvent<> started;                 // the video began to play
  AdEvent<const AdReward&> rewarded; // it was watched far enough to earn the reward
};

class MobileAdService {
 public:
  virtual ~MobileAdService() = default;
  virtual std::unique_ptr<BannerView> createBanner(const std::string& adUnitId, AdSize size, AdPosition pos) = 0;
  virtual std::unique_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) = 0;
  virtual std::unique_ptr<NativeExpressAdView> createNativeExpress(const std::string& adUnitId, AdSize size,
                                                                   AdPosition pos) = 0;
  virtual RewardBasedVideoAd& rewardBasedVideo() = 0;
};

}  // namespace zv
