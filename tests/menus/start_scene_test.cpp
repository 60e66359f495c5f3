// The start scene: the title's bar runs and the ad hook moves on to the menu
// six seconds later; the game started with no scene or mission opens it.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "menu_fixture.hpp"
#include "ads/ads_manager.hpp"
#include "platform/services/house_ads.hpp"
#include "platform/ui/slider.hpp"

namespace {

using StartScene = MenuFixture;

TEST_F(StartScene, TitleBarRunsAndTheAdHookOpensTheMenuAfterSixSeconds) {
  // No advert network: no interstitial holds the game at 4 s.
  engine->service<zv::HouseAds>().setReadiness(zv::AdReadiness::Offline);
  ASSERT_TRUE(engine->scenes().loadNow("0"));
  engine->runFrames(30);
  auto* bar = world().findPath("/StartCanvas/LoadingBar")->getComponent<zv::Slider>();
  EXPECT_FLOAT_EQ(bar->value, 30.0f);
  EXPECT_EQ(text("/StartCanvas/LoadingValue"), "29");
  engine->runFrames(328);
  EXPECT_EQ(engine->scenes().currentIndex(), 0);
  engine->runFrames(4);
  EXPECT_EQ(engine->scenes().currentIndex(), 1);
  // The ad manager came along.
  EXPECT_NE(world().findObjectOfType<AdsManager>(true), nullptr);
}

TEST(StartRun, NoSceneOrMissionOptionOpensTheStartSceneThenTheMenu) {
  const char* bin = std::getenv("ZV_BINARY");
  if (!bin) GTEST_SKIP() << "ZV_BINARY not set";
  const auto dir = std::filesystem::temp_directory_path() / ("zv_start_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string out = (dir / "out.txt").string();
  const std::string cmd = std::string(bin) + " --headless --ads offline --frames 400 --data-dir " + dir.string() + " > " + out + " 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream f(out);
  std::stringstream s;
  s << f.rdbuf();
  const std::string log = s.str();
  const auto start = log.find("Scene 'Start' loaded"), menu = log.find("Scene 'Menu' loaded");
  ASSERT_NE(start, std::string::npos) << log;
  ASSERT_NE(menu, std::string::npos) << log;
  EXPECT_LT(start, menu);
  EXPECT_EQ(log.find("Scene 'Gameplay'"), std::string::npos);
  std::filesystem::remove_all(dir);
}

}  // namespace
