// The rifle model: its parts, the three rifles' looks, and clips that move the parts
// the firing cycle relies on.
#include <gtest/gtest.h>

#include "anim/anim_fixture.hpp"
#include "assets/rifles.hpp"
#include "platform/render/mesh_renderer.hpp"

namespace {

using animtest::AnimFixture;

// Builds rifle models in a headless world and steps their clips in game time. The tests go from
// structure, to the movement of single parts, to the timing of the bolt marks that the firing
// cycle waits for. Named parts are found by descendant name, so renaming one in the model breaks
// the lookups here.
class RifleRigTest : public AnimFixture {};

TEST_F(RifleRigTest, EveryLookHasEveryPartAndTheFourClips) {
  float lastBarrel = 0.0f;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    zv::GameObject& r = zv::rifle(i).buildModel(engine->world());
    EXPECT_EQ(r.name(), zv::rifle(i).name);
    for (const auto& name : zv::rifleRigPartNames()) EXPECT_NE(r.findDescendant(name), nullptr) << name;
    for (const char* drawn : {"Stock", "Barrel", "Scope", "BoltHandle", "Magazine"})
      EXPECT_NE(r.findDescendant(drawn)->getComponent<zv::MeshRenderer>(), nullptr) << drawn;
    auto* a = r.getComponent<zv::Animation>();
    ASSERT_NE(a, nullptr);
    // The firing cycle reads clip progress and part positions, so the clips must run whether or
    // not a camera sees the rifle.
    EXPECT_EQ(a->cullingType, zv::AnimationCulling::AlwaysAnimate);
    for (const char* clip : {"Idle", "Shoot", "Bolt", "Reload"}) EXPECT_TRUE(a->hasClip(clip)) << clip;
    EXPECT_NEAR(a->length("Bolt"), 1.0f, 0.05f);
    // The muzzle sits at the end of the barrel: the looks differ in length.
    const float muzzle = r.findDescendant("Muzzle")->transform().position().z;
    // The table must run from the shortest barrel to the longest: each muzzle has to lie further
    // forward than the one of the row before.
    EXPECT_GT(muzzle, lastBarrel);
    lastBarrel = muzzle;
  }
  // Indexes out of range are clamped to the nearest row: 7 gives the last rifle, 2, and -1 gives
  // the first, 0.
  EXPECT_EQ(zv::rifle(7).name, zv::rifle(2).name);
  EXPECT_EQ(zv::rifle(-1).name, zv::rifle(0).name);
}

TEST_F(RifleRigTest, ClipsMoveThePartsTheyAreNamedFor) {
  zv::GameObject& r = zv::rifle(0).buildModel(engine->world());
  auto* a = r.getComponent<zv::Animation>();
  zv::GameObject* bolt = r.findDescendant("BoltHandle");
  zv::GameObject* model = r.findDescendant("Model");
  zv::GameObject* mag = r.findDescendant("Magazine");
  frames(2);
  // Rest positions are read while only idle has played, before any clip that moves the bolt or the
  // magazine.
  const zv::Vec3 boltRest = bolt->transform().localPosition();
  const zv::Vec3 magRest = mag->transform().localPosition();

  a->stop();
  a->play("Shoot");
  run(0.05f);
  EXPECT_LT(model->transform().localPosition().z, -0.03f) << "recoil pushes the rifle back";

  a->play("Bolt");
  run(0.1f);
  EXPECT_GT(zv::angleBetween(bolt->transform().localRotation(), zv::kIdentity), 20.0f) << "handle going up";
  run(0.32f);  // about where the case is thrown out
  EXPECT_LT(bolt->transform().localPosition().z, boltRest.z - 0.06f) << "bolt drawn back";
  // The bolt clip has now had 0.1 + 0.32 + 0.6 = 1.02 s, just past its length of about one second,
  // so it has ended with the handle back at rest.
  run(0.6f);
  EXPECT_FALSE(a->isPlaying("Bolt"));
  EXPECT_NEAR(zv::distance(bolt->transform().localPosition(), boltRest), 0.0f, 1e-3f) << "and home again";
  EXPECT_LT(zv::angleBetween(bolt->transform().localRotation(), zv::kIdentity), 1.0f);

  a->play("Reload");
  run(0.8f);
  EXPECT_LT(mag->transform().localPosition().y, magRest.y - 0.15f) << "magazine out";
  run(1.3f);
  EXPECT_NEAR(zv::distance(mag->transform().localPosition(), magRest), 0.0f, 1e-3f) << "and back in";
}

}  // namespace

namespace {

// The firing cycle as the rifle runs it: a shot, the cooldown, a cross-fade
// into the bolt, then the case at 0.35 and the next round at 0.9.
TEST_F(RifleRigTest, BoltMarksComeAtTheirGameTimesAfterTheCrossFade) {
  zv::GameObject& r = zv::rifle(1).buildModel(engine->world());
  auto* a = r.getComponent<zv::Animation>();
  frames(1);
  a->stop();
  a->play("Shoot");
  run(0.8f);
  EXPECT_FALSE(a->isPlaying("Shoot"));
  a->crossFade("Bolt", 0.5f);
  const double start = now();
  const float len = a->length("Bolt");
  double caseOut = -1, chambered = -1;
  // The limit of 120 frames, or 2 s, keeps a clip that never reaches 0.9 from hanging the test;
  // the times then stay at -1 and fail the checks below.
  for (int i = 0; i < 120 && chambered < 0; ++i) {
    frames(1);
    const float n = a->normalizedTime("Bolt");
    if (caseOut < 0 && n > 0.35f) caseOut = now() - start;
    if (chambered < 0 && n > 0.9f) chambered = now() - start;
  }
  const double frame = 1.0 / 60.0 + 1e-6;
  EXPECT_GT(caseOut, 0.35 * len);
  // A mark can only be noticed on a frame, so it may come up to one frame late: with a length of 1
  // s, between 0.35 and about 0.367 s. The 0.5 s fade must not slow the clip's clock.
  EXPECT_LE(caseOut, 0.35 * len + frame);
  EXPECT_GT(chambered, 0.9 * len);
  EXPECT_LE(chambered, 0.9 * len + frame);
  a->crossFade("Idle", 0.3f);
  run(0.5f);
  EXPECT_EQ(a->currentClip(), "Idle");
  // The 0.3 s fade is over after 0.5 s, so idle holds the full weight.
  EXPECT_FLOAT_EQ(a->weight("Idle"), 1.0f);
}

}  // namespace
