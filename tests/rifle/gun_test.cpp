// The rifle holder and the rifle: the equipped rifle at start, the firing
// cycle and the mission's cartridges, zoom levels and the field of view.
#include <string>
#include <vector>

#include "core/game_keys.hpp"
#include "core/save_score.hpp"
#include "menus/levels_handler.hpp"
#include "platform/audio/audio_source.hpp"
#include "assets/game_sounds.hpp"
#include "platform/object/class_info.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/text.hpp"
#include "rifle/as_bullet.hpp"
#include "rifle/fps_controller.hpp"
#include "rifle/gun.hpp"
#include "rifle/rifle_holder.hpp"
#include "rifle_fixture.hpp"
#include "scenes/player_rig.hpp"

namespace {

// Builds a player with a look controller, a rifle holder and a camera that carries the rifles,
// then drives it through the holder as the game's buttons would. The holder's choice of rifle is
// read after the first frame.
class GunTest : public RifleFixture {
 public:
  struct Rig {
    GunHanddle* holder;
    FPSController* look;
    zv::Camera* cam;
    std::vector<Gun*> guns;
  };

  // The rifles are children of the camera and are listed in index order, so guns[i] matches the
  // holder's index i. The pointers belong to the current world and must not be used after fresh().
  Rig build(int rifles = 3, std::vector<float> zoom = {20, 10, 5}) {
    zv::World::BuildScope s(world());
    Rig r{};
    zv::GameObject& g = world().create("Player");
    zv::GameObject& eye = world().create("Main Camera", &g);
    r.cam = &eye.addComponent<zv::Camera>();
    r.look = &g.addComponent<FPSController>();
    r.holder = &g.addComponent<GunHanddle>();
    r.holder->FPScamera = r.cam;
    for (int i = 0; i < rifles; ++i) {
      zv::GameObject& m = zv::rifle(i).buildModel(world(), &eye);
      m.addComponent<zv::AudioSource>();
      Gun& gun = m.addComponent<Gun>();
      gun.Bullets = bulletPrefab(i);
      gun.Shell = shellPrefab();
      gun.ShellSpawn = m.findDescendant("ShellSpawn");
      gun.ZoomFOVLists = zoom;
      gun.SoundGunFire = zv::SynthClips::get("RifleShot");
      r.guns.push_back(&gun);
    }
    return r;
  }

  // A mission controller with the pieces the rifle writes to.
  SaveScore& controller() {
    // The panel starts switched off so that a test can tell when running out of ammunition
    // switches it on. The button and the text are there for the same sequence to write to.
    zv::World::BuildScope s(world());
    auto& ctl = world().create("Controller").addComponent<SaveScore>();
    ctl.shootbtn = &world().create("ShootButton").addComponent<zv::Button>();
    ctl.onwtbasisgmovr = &world().create("Reason").addComponent<zv::Text>();
    zv::GameObject& panel = world().create("OutAmmoPanel");
    panel.setActive(false);
    ctl.outammopanel = &panel;
    return ctl;
  }

  int bullets() { return static_cast<int>(world().findObjectsOfType<AS_Bullet>().size()); }
  int shells() {
    int n = 0;
    // Shells are counted by object name, so the shell prefab must keep the name Shell. Destroyed
    // objects may still be in the list and are skipped.
    for (auto& o : world().objects())
      if (!o->destroyed() && o->name() == "Shell") ++n;
    return n;
  }
};

TEST_F(GunTest, StoredChoiceSwitchesOnItsRifle) {
  struct Case {
    int stored, index;  // -1: none switched on
  };
  // A choice no shop page makes still arms the player with the first rifle.
  for (const Case& c : std::vector<Case>{{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 0}, {9, 0}, {-3, 0}}) {
    fresh();
    // The choice is stored before the rig is built, because the holder picks its rifle from it at
    // the start. The stored value counts from one: 2 means guns[1], while 0, 4, 9 and -3 fall back
    // to guns[0].
    keys::GunSelected.set(c.stored);
    Rig r = build();
    frame();
    Gun* current = r.holder->CurrentGun.get();
    if (c.index < 0) {
      EXPECT_EQ(current, nullptr) << c.stored;
      r.holder->Shoot();
      r.holder->Zoom();
      EXPECT_EQ(bullets(), 0);
      continue;
    }
    ASSERT_EQ(current, r.guns[static_cast<size_t>(c.index)]) << c.stored;
    // Checks the other rifles too: exactly one may be active, both in its own flag and as an
    // object.
    for (size_t i = 0; i < r.guns.size(); ++i) {
      EXPECT_EQ(r.guns[i]->Active, static_cast<int>(i) == c.index);
      EXPECT_EQ(r.guns[i]->gameObject().activeSelf(), static_cast<int>(i) == c.index);
    }
  }
}

// Follows one firing cycle by the clock: the shot, a cooldown still running after 0.4 s, the bolt
// at 0.9 s and ready again by 1.9 s. AmmoIn is the chambered cartridge and Clip the magazine,
// which drops when the bolt works, not when the shot is fired.
TEST_F(GunTest, MissionOneGivesTwoShotsThenOutOfAmmo) {
  LevelsHandler::lvl = 1;
  SaveScore& ctl = controller();
  Rig r = build();
  frame();
  Gun& gun = *r.holder->CurrentGun.get();
  ASSERT_EQ(gun.Clip, 2);
  seconds(0.3f);

  r.holder->Shoot();
  EXPECT_EQ(bullets(), 1) << "the chambered cartridge";
  EXPECT_EQ(gun.state(), GunState::Cooldown);
  EXPECT_EQ(gun.AmmoIn, 0);
  EXPECT_EQ(zv::prefs().getInt("magazine"), 1);
  EXPECT_FLOAT_EQ(r.look->stun(), 10.0f) << "the kick";
  seconds(0.4f);
  r.holder->Shoot();
  EXPECT_EQ(bullets(), 1) << "a shot in the cooldown is ignored, not queued";
  seconds(0.5f);
  EXPECT_EQ(gun.state(), GunState::Bolting);
  EXPECT_EQ(gun.Clip, 1) << "the bolt takes the magazine from 2 to 1";
  r.holder->Shoot();
  EXPECT_EQ(bullets(), 1) << "nor during the bolt";
  seconds(1.0f);
  EXPECT_EQ(gun.state(), GunState::Ready);
  EXPECT_EQ(gun.AmmoIn, 1);
  EXPECT_EQ(shells(), 1) << "the case of the first shot";

  r.holder->Shoot();
  EXPECT_EQ(bullets(), 2);
  // This wait reaches the second bolt, which takes the magazine from 1 to 0. It is the empty
  // magazine that ends the mission, so the message is due on the next frame.
  seconds(0.9f);
  EXPECT_EQ(gun.Clip, 0);
  frame();
  EXPECT_EQ(ctl.onwtbasisgmovr->text, "Out of Ammo!") << "at once";
  EXPECT_FALSE(ctl.shootbtn->interactable);
  EXPECT_TRUE(SaveScore::gameover);
  EXPECT_FALSE(ctl.outammopanel->activeSelf());
  seconds(1.05f);
  EXPECT_TRUE(ctl.outammopanel->activeSelf()) << "the panel a second later";
}

// Both cartridges are fired as in a lost mission, but the level is marked complete after the first
// shot, before the magazine runs empty. The last wait is longer than the one-second delay of the
// panel, so a late loss would show as well.
TEST_F(GunTest, ACompletedMissionIsNotLostToTheEmptyMagazine) {
  LevelsHandler::lvl = 1;
  SaveScore& ctl = controller();
  Rig r = build();
  frame();
  for (int shot = 0; shot < 2; ++shot) {
    seconds(0.3f);
    r.holder->Shoot();
    seconds(2.0f);
    if (shot == 0) SaveScore::completelevel = true;
  }
  ASSERT_EQ(r.holder->CurrentGun->Clip, 0);
  seconds(1.5f);
  EXPECT_FALSE(SaveScore::gameover);
  EXPECT_TRUE(ctl.shootbtn->interactable);
  EXPECT_FALSE(ctl.outammopanel->activeSelf());
}

// Scripts and the inspector see the firing state as its number and may set it.
TEST_F(GunTest, FiringStateReadsAndWritesAsItsNumber) {
  Rig r = build();
  frame();
  ASSERT_TRUE(r.holder->CurrentGun);
  Gun& gun = *r.holder->CurrentGun.get();
  const zv::ClassInfo* info = zv::ClassRegistry::get().find("Gun");
  ASSERT_NE(info, nullptr);
  const zv::FieldInfo* f = info->findField("gunState");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->kind, zv::ValueKind::Int);
  // The state is set in code and read through the field, then written through the field and read
  // in code, so both directions are covered: Bolting is 2, ReloadRequested 3 and Reloading 4. The
  // float 4.0 must be accepted by the integer field too.
  gun.gunState = GunState::Bolting;
  EXPECT_EQ(f->get(gun), zv::Value{2});
  EXPECT_TRUE(f->set(gun, zv::Value{3}));
  EXPECT_EQ(gun.state(), GunState::ReloadRequested);
  EXPECT_TRUE(f->set(gun, zv::Value{4.0f}));
  EXPECT_EQ(gun.state(), GunState::Reloading);
}

TEST_F(GunTest, CartridgesPerMission) {
  // Indexed by mission number. Missions 1 to 10 have their own counts; 0 and 11 lie outside that
  // range and get 30.
  const int want[] = {30, 2, 3, 5, 2, 2, 6, 3, 2, 2, 7, 30};
  for (int m = 0; m <= 11; ++m) EXPECT_EQ(Gun::clipForMission(m), want[m]) << m;
}

TEST_F(GunTest, RifleWithoutShotSoundFiresButCountsNothing) {
  Rig r = build();
  // The sound is cleared before the first frame, on the rifle the default choice selects. The
  // bullet must still leave, but the stored "magazine" value, which is 1 after a normal first
  // shot, stays at 0.
  r.guns[0]->SoundGunFire = nullptr;
  frame();
  seconds(0.3f);
  r.holder->Shoot();
  EXPECT_EQ(bullets(), 1);
  EXPECT_EQ(zv::prefs().getInt("magazine"), 0);
}

TEST_F(GunTest, ReloadWhenReadyEmptiesTheMagazineAndRefillsFromTheClip) {
  Rig r = build();
  frame();
  Gun& gun = *r.holder->CurrentGun.get();
  // A reload asked for while ready throws away the chambered cartridge as well as the magazine.
  // Both stay at zero until the refill, which is why the next frame already sees the rifle as out
  // of ammunition.
  r.holder->Reload();
  EXPECT_EQ(gun.Clip, 0);
  EXPECT_EQ(gun.AmmoIn, 0);
  EXPECT_EQ(gun.state(), GunState::ReloadRequested);
  frame();
  EXPECT_TRUE(SaveScore::gameover) << "an empty magazine counts as out of ammunition";
  seconds(2.5f);
  EXPECT_EQ(gun.Clip, 29) << "refilled, and the bolt chambers one";
}

TEST_F(GunTest, ZoomToggleCyclesThroughThreeLevelsThenLowersTheScope) {
  Rig r = build();
  frame();
  Gun& gun = *r.holder->CurrentGun.get();
  struct Step {
    bool zooming;
    int level;
  };
  // Zooming and IndexZoom change together: from the hip the first toggle raises the scope at level
  // 1, the second goes to 2, and the third lowers it and returns the level to 0, ready to start
  // over.
  for (const Step& s : std::vector<Step>{{true, 1}, {true, 2}, {false, 0}, {true, 1}}) {
    r.holder->ZoomToggle();
    EXPECT_EQ(gun.Zooming, s.zooming);
    EXPECT_EQ(gun.IndexZoom, s.level);
  }
}

TEST_F(GunTest, ZoomLevelsBoundsAndFieldOfView) {
  Rig r = build();
  frame();
  Gun& gun = *r.holder->CurrentGun.get();
  r.holder->ZoomAdjust(-1);
  EXPECT_EQ(gun.IndexZoom, 0);
  r.holder->ZoomAdjust(1);
  r.holder->ZoomAdjust(1);
  r.holder->ZoomAdjust(1);
  EXPECT_EQ(gun.IndexZoom, 2) << "stops at the last level";
  EXPECT_FALSE(gun.Zooming) << "stepping the level does not raise the scope";
  // An index outside the list is ignored, not clamped: -1 would otherwise move the level to 0, but
  // it stays at 2.
  for (int bad : {-1, 3, 7}) {
    r.holder->zoomAdjustSlide(bad);
    EXPECT_EQ(gun.IndexZoom, 2) << bad;
  }
  r.holder->zoomAdjustSlide(1);
  EXPECT_EQ(gun.IndexZoom, 1);

  r.holder->Zoom();
  // The second gives the view time to settle at 10, the entry at level 1 of the list. The expected
  // look factor is 0.16, and the tolerance is tight enough to reject the plain ratio 10 / 60 =
  // 0.1667.
  seconds(1.0f);
  EXPECT_NEAR(r.cam->fieldOfView, 10.0f, 0.1f);
  EXPECT_NEAR(gun.zoomSensitivity(), 0.16f, 1e-5f) << "slower look in proportion to the view";
  EXPECT_NEAR(r.look->sensitivityXMult, 0.16f, 1e-5f);
  EXPECT_TRUE(r.look->Noise) << "the scope brings the breathing sway";
  r.holder->Zoom();
  seconds(1.0f);
  EXPECT_NEAR(r.cam->fieldOfView, 60.0f, 0.1f);
  EXPECT_FALSE(r.look->Noise);
  EXPECT_FLOAT_EQ(r.look->sensitivityXMult, 1.0f);

  // Raises the level above 0 first, so that the reset by the switch can be seen. SwitchGun() steps
  // to the next rifle, while SwitchGun(2) goes straight to the last, from where the next step
  // wraps to 0.
  r.holder->ZoomAdjust(1);
  r.holder->SwitchGun();
  EXPECT_EQ(r.holder->GunIndex, 1);
  EXPECT_EQ(gun.IndexZoom, 0) << "switching resets the zoom of the rifles switched";
  r.holder->SwitchGun(2);
  r.holder->SwitchGun();
  EXPECT_EQ(r.holder->GunIndex, 0) << "past the last comes the first";
}

TEST_F(GunTest, EmptyZoomListKeepsTheFieldOfView) {
  Rig r = build(1, {});
  frame();
  // 45 differs from the usual 60 at the hip, so the test fails if the empty list leads to a zoom
  // or to a return to the default view.
  r.cam->fieldOfView = 45.0f;
  r.holder->Zoom();
  seconds(0.5f);
  EXPECT_FLOAT_EQ(r.cam->fieldOfView, 45.0f);
}

// The holder only passes these on: the breath value arrives at the look controller as its target,
// and the offset lands on the rifle currently held.
TEST_F(GunTest, HoldBreathReachesTheLookController) {
  Rig r = build();
  frame();
  r.holder->HoldBreath(0);
  EXPECT_FLOAT_EQ(r.look->breathTarget(), 0.0f);
  r.holder->HoldBreath(1);
  EXPECT_FLOAT_EQ(r.look->breathTarget(), 1.0f);
  r.holder->OffsetAdjust({1.0f, -1.0f});
  EXPECT_EQ(r.holder->CurrentGun->Offset, zv::Vec2(1.0f, -1.0f));
}

// The player's scope multiplier rides on the rifle's own field-of-view
// scaling, and the hip multiplier takes over when the scope comes down.
TEST_F(GunTest, PlayersLookMultipliersRideOnTheScopesScaling) {
  Rig r = build();
  r.look->playerHipMult = 0.5f;
  r.look->playerScopeMult = 2.0f;
  frame();
  r.holder->zoomAdjustSlide(1);  // 10 degrees: the rifle's own factor is 0.16
  r.holder->Zoom();
  seconds(1.0f);
  ASSERT_NEAR(r.look->sensitivityXMult, 0.16f, 1e-5f) << "the rifle's scaling is left as it is";
  // Measures the turn of one frame as the change in the wanted angle, so earlier turning does not
  // matter. The drag is set back to zero before returning, ready for the next measurement.
  auto turnOf = [&](float drag) {
    const float before = r.look->wantedX();
    r.look->Aim({drag, 0.0f});
    frame();
    r.look->Aim({0.0f, 0.0f});
    return r.look->wantedX() - before;
  };
  // Without sway (the scope brings it) the wanted turn is the drag's alone.
  r.look->Noise = false;
  // Switching the sway off is not enough, as what it has already built up would still be in the
  // angle, so both parts are cleared.
  r.look->noiseX = r.look->noiseY = 0.0f;
  // With the scope up the drag of 1 turns by 15 x 0.16 x 2 = 4.8; at the hip, below, it is 15 x 1
  // x 0.5 = 7.5. The two player multipliers differ, so using the wrong one shows.
  EXPECT_NEAR(turnOf(1.0f), 15.0f * r.look->sensitivityXMult * 2.0f, 1e-4f);
  r.holder->Zoom();
  seconds(1.0f);
  r.look->noiseX = r.look->noiseY = 0.0f;
  EXPECT_NEAR(turnOf(1.0f), 15.0f * 1.0f * 0.5f, 1e-4f);
}

}  // namespace
