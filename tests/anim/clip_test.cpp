// Clips on their own: wrapping, key order and the rotation path.
#include <gtest/gtest.h>

#include "platform/anim/anim_clip.hpp"

namespace {

TEST(ClipTest, WrapModesMapPlayTimeIntoTheClip) {
  struct Case { zv::WrapMode mode; float t; float local; };
  // Every clip is 2 s long. Once and ClampForever hold at the ends, so 3.0 gives 2.0 and -1.0
  // gives 0. Loop takes the remainder, which puts 4.0 back at 0. PingPong runs backwards on its
  // second pass: 2.5 becomes 4 - 2.5 = 1.5, and 4.5 is 0.5 into the third.
  const Case cases[] = {
      {zv::WrapMode::Once, 0.5f, 0.5f},          {zv::WrapMode::Once, 3.0f, 2.0f},
      {zv::WrapMode::Once, -1.0f, 0.0f},         {zv::WrapMode::ClampForever, 9.0f, 2.0f},
      {zv::WrapMode::Loop, 2.5f, 0.5f},          {zv::WrapMode::Loop, 4.0f, 0.0f},
      {zv::WrapMode::PingPong, 2.5f, 1.5f},      {zv::WrapMode::PingPong, 4.5f, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    SCOPED_TRACE(c.t);
    auto clip = zv::ClipBuilder("c", 2.0f, c.mode).pos("A", 0, {0, 0, 0}).build();
    EXPECT_NEAR(clip->localTime(c.t), c.local, 1e-5f);
  }
}

TEST(ClipTest, KeysInAnyOrderSampleInTimeOrderAndLaterOnesReplace) {
  auto clip = zv::ClipBuilder("c", 1.0f)
                  .pos("A", 1.0f, {2, 0, 0})
                  .pos("A", 0.0f, {5, 0, 0})
                  .pos("A", 0.0f, {0, 0, 0})  // replaces the key at 0
                  .scale("A", 0.0f, {1, 1, 1})
                  .build();
  const int t = clip->findTrack("A");
  ASSERT_EQ(t, 0);
  EXPECT_EQ(clip->findTrack("B"), -1);
  // Three position keys were given, but the two at time 0 count as one.
  EXPECT_EQ(clip->tracks[0].position.size(), 2u);
  EXPECT_FLOAT_EQ(clip->sample(0, 0.0f).position.x, 0.0f);
  // Halfway between x 0 and x 2. If the replaced key had survived, this would be 3.5.
  EXPECT_FLOAT_EQ(clip->sample(0, 0.5f).position.x, 1.0f);
  EXPECT_FLOAT_EQ(clip->sample(0, 1.0f).position.x, 2.0f);
  EXPECT_FLOAT_EQ(clip->sample(0, 7.0f).position.x, 2.0f) << "held past the last key";
  zv::BoneSample s = clip->sample(0, 0.2f);
  EXPECT_TRUE(s.hasPosition);
  EXPECT_TRUE(s.hasScale);
  EXPECT_FALSE(s.hasRotation) << "a curve the clip lacks leaves the bone alone";
}

TEST(ClipTest, RotationsTurnTheShortWayRound) {
  // 170 to -170 degrees of yaw is 20 degrees through 180, not 340 through 0.
  auto clip = zv::ClipBuilder("c", 1.0f).rot("A", 0.0f, {0, 170, 0}).rot("A", 1.0f, {0, -170, 0}).build();
  // The middle of the short way is yaw 180; the long way round would pass through 0 here.
  const zv::Quat mid = clip->sample(0, 0.5f).rotation;
  EXPECT_LT(zv::angleBetween(mid, zv::fromEuler(0, 180, 0)), 0.5f);
}

}  // namespace
