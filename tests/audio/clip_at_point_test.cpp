// One-shots at a point: a temporary object that goes when its clip ends.
#include <gtest/gtest.h>

#include "audio_fixture.hpp"

using namespace audiotest;

// Follows sounds placed in the world, from the temporary object that plays a clip to what the
// listener hears. Each one-shot object carries its own audio source and is destroyed when the clip
// ends, so the tests hold a Ref, which turns false once its object is gone, where a raw pointer
// would dangle. Lifetimes are counted in frames of 1/60 s: a 0.5 s clip is alive after 29 frames
// and gone after 30. The last test leaves the one-shots and places ordinary sources around a
// listener.
TEST_F(AudioTest, ClipAtPointLivesAsLongAsItsClip) {
  zv::GameObject* g = zv::playClipAtPoint(world(), levelClip(0.5), {3.0f, 1.0f, -2.0f}, 0.7f);
  ASSERT_NE(g, nullptr);
  zv::Ref<zv::GameObject> ref(g);
  EXPECT_EQ(g->name(), "ClipAtPoint");
  EXPECT_EQ(g->transform().position(), zv::Vec3(3.0f, 1.0f, -2.0f));
  auto* s = g->getComponent<zv::AudioSource>();
  ASSERT_NE(s, nullptr);
  EXPECT_FLOAT_EQ(s->volume, 0.7f);
  EXPECT_FLOAT_EQ(s->spatialBlend, 1.0f);
  EXPECT_TRUE(s->isPlaying());
  engine->runFrames(29);
  EXPECT_TRUE(ref);
  engine->runFrames(1);  // the clip ends in this frame; the object goes at its end
  EXPECT_FALSE(ref);
}

TEST_F(AudioTest, ClipAtPointWithoutAClipMakesNothing) {
  const size_t before = world().objects().size();
  EXPECT_EQ(zv::playClipAtPoint(world(), nullptr, {}), nullptr);
  EXPECT_EQ(world().objects().size(), before);
}

TEST_F(AudioTest, EmptyClipAtPointDoesNotLinger) {
  // Unlike a null clip, an empty one may still get an object, but that object must be gone after a
  // single frame.
  zv::Ref<zv::GameObject> ref(zv::playClipAtPoint(world(), zv::makeClip("empty", {}, kRate), {}));
  engine->runFrames(1);
  EXPECT_FALSE(ref);
}

// The 300 frozen frames must not count towards the clip: 10 frames before the freeze and 20 after
// it make up the 30 of a 0.5 s clip.
TEST_F(AudioTest, ClipAtPointHoldsThroughAFreeze) {
  zv::Ref<zv::GameObject> ref(zv::playClipAtPoint(world(), levelClip(0.5), {}));
  engine->runFrames(10);
  engine->time().setTimeScale(0.0f);
  engine->runFrames(300);
  EXPECT_TRUE(ref);
  engine->time().setTimeScale(1.0f);
  engine->runFrames(20);
  EXPECT_FALSE(ref);
}

TEST_F(AudioTest, ManyClipsAtPointsAllGo) {
  std::vector<zv::Ref<zv::GameObject>> refs;
  for (int i = 0; i < 40; ++i)
    refs.emplace_back(zv::playClipAtPoint(world(), levelClip(0.1 + 0.01 * i), {float(i), 0.0f, 0.0f}));
  // The longest clip lasts 0.1 + 0.01 * 39 = 0.49 s, just under 30 frames, so 40 frames outlast
  // every one.
  engine->runFrames(40);
  for (auto& r : refs) EXPECT_FALSE(r);
  EXPECT_EQ(device().mixer().voiceCount(), 0);
}

TEST_F(AudioTest, PlacedSoundIsPannedAndFadedFromTheListener) {
  zv::GameObject& ear = world().create("Ear");
  ear.addComponent<zv::AudioListener>();  // at the origin, facing +z: +x is right
  auto& near = source(levelClip(1.0), "Near");
  near.spatialBlend = 1.0f;
  near.minDistance = 1.0f;
  // Half a unit away is inside the minimum distance of 1, so distance takes nothing off and the
  // right channel keeps the full 0.5.
  near.transform().setPosition({0.5f, 0.0f, 0.0f});
  device().startCapture();
  near.play();
  engine->runFrames(6);
  auto [l1, r1] = meanLevels(device().takeCapture(), 1000);
  EXPECT_LT(l1, r1 * 0.7);  // heard on the right
  EXPECT_NEAR(r1, 0.5, 0.02);
  // Stopped so that the next recording holds the far source alone.
  near.stop();

  auto& far = source(levelClip(1.0), "Far");
  far.spatialBlend = 1.0f;
  far.minDistance = 1.0f;
  far.transform().setPosition({0.0f, 0.0f, 10.0f});  // straight ahead, ten times the near distance
  far.play();
  engine->runFrames(6);
  auto [l2, r2] = meanLevels(device().takeCapture(), 1000);
  // Beyond the minimum distance the level falls as minimum over actual distance: 0.5 * 1 / 10 =
  // 0.05, the same in both ears for a source straight ahead.
  EXPECT_NEAR(l2, 0.05, 0.005);
  EXPECT_NEAR(r2, 0.05, 0.005);
}
