// The one ad manager of the run: banner, interstitial, native views and the
// video adverts, and the rewarded-video payout. It keeps its object across
// scene loads; a copy placed in a later scene destroys itself. The screens
// call it at their moments through `Instance`; it shows what has loaded and
// asks for the next advert itself.
#pragma once

#include <memory>
#include <string>

#include "platform/object/component.hpp"
#include "platform/services/mobile_ads.hpp"
#include "platform/services/video_ads.hpp"

class AdsManager : public zv::Component {
  ZV_COMPONENT(AdsManager)
 public:
  // The app's one rewarded video of the mobile ad service, taken on the first request.
  zv::RewardBasedVideoAd* rewardBasedVideo = nullptr;
  static zv::Ref<AdsManager> _instance;  // the ad manager of the run
  std::unique_ptr<zv::InterstitialAd> interstitial;
  std::unique_ptr<zv::BannerView> bannerView;
  static bool BannerAtLeft;  // set by the first ad hook; the banner stays top-right all the same
  std::unique_ptr<zv::NativeExpressAdView> nativeExpressAdView, nativeExpressAdViewMedium, nativeExpressAdViewLarge;
  bool showAdmobInsterstitial = false;  // show the interstitial the moment it loads
  std::string zoneId = "rewardedVideo";  // placement of the paying video
  std::string rewardedVideoID;
  std::string nativeAdID, MediumNativeAdID, largeNativeAdID;
  int Nativeheight = 0, Nativewidth = 0;
  int mediumNativeheight = 0, mediumNativewidth = 0;
  int largeNativeheight = 0, largeNativewidth = 0;
  zv::AdPosition smallADPos = zv::AdPosition::Top, mediumAdPos = zv::AdPosition::Top,
                 largeAdPos = zv::AdPosition::Top;
  bool smallAdOnce = true, mediumAdOnce = true, largeAdOnce = true;  // that view is still to be made

  // The ad manager of the run; when there is none yet (or it has gone), the
  // first one among the loaded objects, which then keeps its object across
  // loads. Null when the scene holds none.
  static AdsManager* Instance();

  void awake() override;
  void start() override;
  void onDestroy() override;

  // Banner.
  void initAdmobBanner(const std::string& admobID);
  void showBanner();
  void hideBanner();

  // Interstitial.
  void initAdmobInterstitial(const std::string& interstitialID);
  void ShowInterstitail();
  void HideAdmobInterstitial();
  void requestInterstitial();
  void admobClosed();

  // Native views; an empty id leaves that view out.
  void initSmallNativeAd(const std::string& nativeID, int width, int height, zv::AdPosition smallNativePos);
  void initMediumNativeAd(const std::string& nativeID, int width, int height, zv::AdPosition NativeAdPosition);
  void initLargeNativeAd(const std::string& nativeID, int width, int height, zv::AdPosition largeNativePos);
  void loadNativeAd(const std::string& name);
  void showNativeAds(const std::string& name);
  void hideSmallNativeAd();
  void hideMediumNativeAd();
  void hideLargeNativeAd();

  // Rewarded video of the mobile ad service (it pays nothing in the game).
  void RequestRewardBasedVideo(const std::string& rewardedID);
  zv::AdRequest createAdRequest() const { return {}; }
  void ShowRewardBasedVideo();
  void HandleRewardBasedVideoLoaded();
  void HandleRewardBasedVideoFailedToLoad(const zv::AdFailure& failure);
  void HandleRewardBasedVideoOpened();
  void HandleRewardBasedVideoStarted();
  void HandleRewardBasedVideoClosed();
  void HandleRewardBasedVideoRewarded(const zv::AdReward& reward);

  // Videos of the video-ad service.
  void InitOrvidadd(const std::string& _orvidid);
  void ShowOrvidADS();
  void showOrvidHeyzap();
  void showOrvid();
  void showOrvidAdmob();
  void Levelfail();
  void LevelComplete();
  void Levelquit();
  void Levelbackpress() {}
  void showRewardedOrvid();
  void ShowRewardedOrvidADS();
  // The paying rewarded video: 100 coins and / or one energy unit by the
  // requests the screens raised (see HandleShowResult).
  void Rewardedvideo();
  void HandleShowResult(zv::ShowResult result);

 private:
  bool isSurvivor() const;
  void showDefaultVideo();
  zv::NativeExpressAdView* nativeView(const std::string& name);
};

// Which native view a name chooses: the first of "small", "medium", "large"
// it contains; 0, 1, 2, or -1 for none.
int nativeSizeIndex(const std::string& name);
