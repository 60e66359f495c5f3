// The shooting range as a player meets it: the rig, its rifles and controls
// in place, and a shot aimed at a dummy that kills it.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/save_score.hpp"
#include "menus/levels_handler.hpp"
#include "platform/scene/scene_manager.hpp"
#include "rifle/fps_controller.hpp"
#include "rifle/gun.hpp"
#include "rifle/rifle_holder.hpp"
#include "rifle/score_manager.hpp"
#include "rifle_fixture.hpp"

namespace {

class RangeTest : public RifleFixture {
 public:
  void load() {
    ASSERT_TRUE(engine->scenes().loadNow("range"));
    frames(2);
    rig = world().find("Player");
    ASSERT_NE(rig, nullptr);
    look = rig->getComponent<FPSController>();
    holder = rig->getComponent<GunHanddle>();
  }
  // Turns the look towards a point by feeding aim input over a few frames,
  // as a finger on the pad would.
  void aimAt(zv::Vec3 p) {
    aimAt([p] { return p; });
  }
  template <class F>
  void aimAt(F point, int settle = 30) {
    zv::Camera* cam = holder->FPScamera.get();
    for (int i = 0; i < 240; ++i) {
      const zv::Vec3 p = point();
      const zv::Vec3 want = zv::normalized(p - cam->transform().position());
      const zv::Vec3 f = cam->transform().forward();
      const float yaw = zv::kRad2Deg * (std::atan2(want.x, want.z) - std::atan2(f.x, f.z));
      const float pitch = zv::kRad2Deg * (std::asin(want.y) - std::asin(f.y));
      const float k = 1.0f / (look->sensitivityX * look->sensitivityXMult) * 0.3f;
      look->Aim({yaw * k, pitch * k});
      frame();
    }
    look->Aim({0.0f, 0.0f});
    frames(settle);
  }
  zv::GameObject* rig = nullptr;
  FPSController* look = nullptr;
  GunHanddle* holder = nullptr;
};

TEST_F(RangeTest, RigComesUpWithThePlainRifleAndItsControls) {
  load();
  EXPECT_EQ(rig->tag(), "Player");
  ASSERT_EQ(holder->Guns.size(), 3u);
  EXPECT_EQ(holder->CurrentGun.get(), holder->Guns[0].get());
  EXPECT_NE(world().find("ShootButton"), nullptr);
  EXPECT_NE(world().find("ZoomButton"), nullptr);
  EXPECT_NE(world().find("ZoomSliding"), nullptr);
  EXPECT_EQ(world().find("ZoomSteping"), nullptr) << "the selector shows the band slider only";
  EXPECT_EQ(world().findWithTag("Target_L1") != nullptr, true);
  EXPECT_EQ(world().findWithTag("other") != nullptr, true);
}

TEST_F(RangeTest, AShotThroughTheScopeDropsTheFarDummyAsARagdoll) {
  load();
  zv::GameObject* dummy = world().find("Dummy200");
  ASSERT_NE(dummy, nullptr);
  holder->Zoom();
  holder->zoomAdjustSlide(3);
  holder->HoldBreath(0);
  frames(60);
  aimAt(dummy->transform().position() + zv::Vec3(0, 1.2f, 0));
  holder->Shoot();
  frames(30);
  EXPECT_FALSE(dummy->activeSelf());
  EXPECT_NE(world().find("Dummy200 (dead)"), nullptr);
  EXPECT_EQ(ScoreManager::Score, 10);
  auto* sm = world().findObjectOfType<ScoreManager>();
  EXPECT_GT(sm->BestDistance, 195.0f);
  EXPECT_LT(sm->BestDistance, 205.0f);
  zv::GameObject* rag = world().find("Dummy200 (dead)");
  const float headBefore = rag->findDescendant("Head")->transform().position().y;
  seconds(2.0f);
  EXPECT_LT(rag->findDescendant("Head")->transform().position().y, headBefore - 0.8f) << "it falls";
}

TEST_F(RangeTest, TheTargetWalkerIsMarkedHitInTheFirstMission) {
  LevelsHandler::lvl = 1;
  load();
  zv::GameObject* walker = world().findWithTag("Target_L1");
  ASSERT_NE(walker, nullptr);
  holder->Zoom();
  holder->zoomAdjustSlide(1);
  frames(60);
  // Lead the walker a little: it crosses the lane at 1.4 units a second.
  aimAt([walker] { return walker->transform().position() + walker->transform().forward() * 0.3f + zv::Vec3(0, 1.1f, 0); },
        0);
  holder->Shoot();
  frames(20);
  ASSERT_NE(SaveScore::ins.get(), nullptr);
  EXPECT_TRUE(SaveScore::ins->targethited);
  EXPECT_FALSE(SaveScore::ins->wrongcarhit);
}

}  // namespace

namespace {

// Through the scope the view breathes: enough to throw a shot off a man at
// 200 units, and still once the breath is held.
TEST_F(RangeTest, ScopeSwaysVisiblyUntilTheBreathIsHeld) {
  load();
  holder->Zoom();
  holder->zoomAdjustSlide(3);  // 5 degrees
  frames(120);
  auto drift = [&](float seconds) {
    const zv::Vec3 start = holder->FPScamera->transform().forward();
    float worst = 0.0f;
    for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) {
      frame();
      worst = std::max(worst, zv::angleBetween(start, holder->FPScamera->transform().forward()));
    }
    return worst;
  };
  const float free = drift(3.0f);
  holder->HoldBreath(0);
  frames(30);
  const float held = drift(3.0f);
  // A man 200 units away is about 0.14 degrees wide.
  RecordProperty("swayFree", std::to_string(free));
  RecordProperty("swayHeld", std::to_string(held));
  EXPECT_GT(free, 0.3f);
  EXPECT_LT(held, 0.07f);
}

}  // namespace
