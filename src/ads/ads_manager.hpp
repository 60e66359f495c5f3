// The one ad manager of the run: banner, interstitial, native views and the
// video adverts, and the rewarded-video payout.
#pragma once

#include "platform/object/component.hpp"

class AdsManager : public zv::Component {
  ZV_COMPONENT(AdsManager)
 public:
  static zv::Ref<AdsManager> _instance;  // the ad manager of the run
  static bool BannerAtLeft;              // set by the first ad hook; the banner stays top-right
};
