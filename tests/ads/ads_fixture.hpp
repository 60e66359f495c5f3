// A headless run with the house-ad backend and, on demand, the run's ad
// manager and the screens whose requests and rows a payout touches.
#pragma once

#include <string>

#include "ads/ads_manager.hpp"
#include "platform/object/world.hpp"
#include "platform/services/house_ads.hpp"
#include "platform/ui/image.hpp"
#include "support/headless_fixture.hpp"

class AdsFixture : public zvtest::HeadlessFixture {
 public:
  zv::HouseAds& ads() { return engine->service<zv::HouseAds>(); }
  zv::Log& log() { return engine->log(); }

  AdsManager& manager(const std::string& name = "AdsManager") {
    AdsManager& m = world().create(name).addComponent<AdsManager>();
    frames(1);
    return m;
  }

  // A row of ten bar images, all full.
  zv::GameObject& barRow(const std::string& name) {
    zv::GameObject& r = world().create(name);
    for (int i = 0; i < 10; ++i) world().create(std::to_string(i), &r).addComponent<zv::Image>();
    return r;
  }
  static bool barShown(zv::GameObject& row, int i) {
    return row.child(static_cast<size_t>(i))->getComponent<zv::Image>()->enabled();
  }

  // Runs frames until the full-screen advert closes, at most `limit` seconds.
  void untilClosed(double limit = 30.0) {
    for (int i = 0; i < static_cast<int>(limit * 60.0) && ads().onTop() != zv::HouseAds::OnTop::None; ++i) frames(1);
  }
};
