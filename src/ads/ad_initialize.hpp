// The ad hook of a scene: carries the advert settings placed with the scene
// (unit ids, the video game id, native sizes and positions, a loading time)
// and hands them to the ad manager. Only the first hook of the run sets the
// adverts up: it makes every unit, keeps the screen awake, shows the banner,
// asks for an interstitial two seconds before its loading time is up and then
// moves on to the next scene. Every hook forwards its buttons' operations.
#pragma once

#include <string>

#include "platform/object/component.hpp"
#include "platform/services/mobile_ads.hpp"

class adInitialize : public zv::Component {
  ZV_COMPONENT(adInitialize)
 public:
  std::string BannerId;
  std::string InterstitialId;
  std::string orvidid;
  std::string heyzappid;  // kept with the scene's settings; nothing reads it
  std::string admobRewardedVideo;
  float loadingtime = 6.0f;  // seconds from creation to the scene change
  std::string smallNativeID;
  int smallheight = 80, smallwidth = 280;
  std::string mediumNativeID;
  int mediumheight = 132, mediumwidth = 280;
  std::string largeNativeID;
  int largeheight = 250, largewidth = 280;
  // True until the first hook of the run has set the adverts up.
  static bool initializeOnce;
  zv::AdPosition smallNativePosition = zv::AdPosition::Top;
  zv::AdPosition mediumNativePosition = zv::AdPosition::Top;
  zv::AdPosition largeNativePosition = zv::AdPosition::Top;

  void awake() override;

  void ShowNextLevel();
  void ShowInterstitial();
  void showAdmobInterstitial();
  void hideInterstitial();
  void requestAdmobRewarded();
  void showAdmobBanner();
  void hideMediumNativeAd();
  void hideLargeNativeAd();
  void showlargeNativeAd() {}
  void hideSmallNativeAd() {}
  void hideAdmobBanner() {}
};
