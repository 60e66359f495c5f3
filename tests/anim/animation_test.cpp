// The clip player: cross-fades, normalised time, queues, the clock under a
// frozen time scale, clip events, and the pose it writes.
#include <gtest/gtest.h>

#include <vector>

#include "anim/anim_fixture.hpp"
#include "platform/object/register.hpp"

namespace {

using animtest::AnimFixture;
using animtest::holdAt;
using animtest::ramp;

// Counts the clip events it receives.
class EventCounter : public zv::Component {
  ZV_COMPONENT(EventCounter)
 public:
  // The tests read this directly. It grows by one for each delivered event, so a missed or doubled
  // delivery shows up as a wrong count.
  int steps = 0;
  void Step() { ++steps; }
};

}  // namespace

// Ties the string "Step" to the method. The clip event built in
// ClipEventsReachTheObjectOncePerPass names its target by this string, so the two spellings have
// to match.
ZV_REGISTER(EventCounter) { b.op("Step", &EventCounter::Step); }

namespace {

// Puts one clip player on the fixture's root object. Tests add clips to it, advance the game with
// frames() or run(), and then read either the player's own figures or armX(), the arm position the
// pose produced.
class AnimationTest : public AnimFixture {
 protected:
  // The base fixture is constructed first, so root already exists here. Automatic play is switched
  // off because several tests depend on nothing playing until they ask for it; the default-clip
  // test switches it back on.
  AnimationTest() : anim(root->addComponent<zv::Animation>()) { anim.playAutomatically = false; }
  zv::Animation& anim;
};

// The two clips hold the arm at x 0 and x 1, so the blended x equals the weight of "right". With a
// 0.5 s fade that weight is elapsed / 0.5: 0.25 s gives 0.5. The last case, 0.7 s, lies past the
// end and checks that the weight stays at 1.
TEST_F(AnimationTest, CrossFadeMovesWeightsLinearlyAndBlendsThePose) {
  anim.addClip(holdAt("left", 0.0f, 5.0f, zv::WrapMode::Loop));
  anim.addClip(holdAt("right", 1.0f, 5.0f, zv::WrapMode::Loop));
  anim.play("left");
  frames(1, 0.1f);
  ASSERT_FLOAT_EQ(armX(), 0.0f);

  anim.crossFade("right", 0.5f);
  struct Case { float after; float right; };
  const Case cases[] = {{0.1f, 0.2f}, {0.25f, 0.5f}, {0.4f, 0.8f}, {0.5f, 1.0f}, {0.7f, 1.0f}};
  float elapsed = 0.0f;
  for (const Case& c : cases) {
    // The table holds times since the fade began, so each step is the difference from the previous
    // row, taken as one frame: 0.1, 0.15, 0.15, 0.1 and 0.2 s.
    frames(1, c.after - elapsed);
    elapsed = c.after;
    SCOPED_TRACE(c.after);
    EXPECT_NEAR(anim.weight("right"), c.right, 1e-4f);
    EXPECT_NEAR(anim.weight("left"), 1.0f - c.right, 1e-4f);
    // The arm sits between the two clips by the weights.
    EXPECT_NEAR(armX(), c.right, 1e-4f);
  }
  // The clip faded out has stopped; the one faded in plays on.
  EXPECT_FALSE(anim.isPlaying("left"));
  EXPECT_TRUE(anim.isPlaying("right"));
  EXPECT_EQ(anim.currentClip(), "right");
}

TEST_F(AnimationTest, CrossFadeWithNothingPlayingShowsTheClipAtOnce) {
  anim.addClip(holdAt("right", 1.0f));
  anim.crossFade("right", 0.5f);
  frames(1, 0.05f);
  EXPECT_FLOAT_EQ(anim.weight("right"), 1.0f);
  EXPECT_FLOAT_EQ(armX(), 1.0f);
}

TEST_F(AnimationTest, OnceClipNormalisedTimePassesItsMarksAtTheRightGameTimes) {
  // The rifle's bolt cycle waits for 0.35 (case out) and 0.9 (chambered) of
  // a clip about a second long, polled from a frame step.
  anim.addClip(ramp("Bolt", 1.2f));
  frames(3);
  // The marks are measured from the moment of play, since the clock has already run for three
  // frames.
  const double started = now();
  anim.play("Bolt");
  // -1 means the mark has not been passed yet. Each mark is recorded once, and the 120-frame
  // limit, two seconds, ends the loop even if the clip never gets there.
  double passed35 = -1, passed90 = -1;
  for (int i = 0; i < 120 && passed90 < 0; ++i) {
    frames(1);
    const float n = anim.normalizedTime("Bolt");
    if (passed35 < 0 && n > 0.35f) passed35 = now() - started;
    if (passed90 < 0 && n > 0.9f) passed90 = now() - started;
  }
  // 0.35 x 1.2 s = 0.42 s and 0.9 x 1.2 s = 1.08 s: the first frame after.
  const double frame = 1.0 / 60.0;
  // At 60 frames a second, 0.42 s is 25.2 frames, so frame 26 (0.433 s) is the first one past it.
  // For 1.08 s, or 64.8 frames, it is frame 65 (1.083 s).
  EXPECT_GT(passed35, 0.42);
  EXPECT_LE(passed35, 0.42 + frame + 1e-6);
  EXPECT_GT(passed90, 1.08);
  EXPECT_LE(passed90, 1.08 + frame + 1e-6);
  // The pose shows the same clock: the ramp's arm reads clip seconds.
  EXPECT_NEAR(armX(), passed90, 0.02);

  // 65 frames have passed, so 20 more make about 1.42 s, beyond the clip's 1.2 s.
  frames(20);
  EXPECT_FALSE(anim.isPlaying("Bolt"));
  EXPECT_FLOAT_EQ(anim.normalizedTime("Bolt"), 1.0f) << "a clip that ran out reads as done, not as not started";
  // Playing a finished clip starts it from the beginning, whereas playing a running one leaves its
  // clock alone, as the next test shows.
  anim.play("Bolt");
  EXPECT_FLOAT_EQ(anim.normalizedTime("Bolt"), 0.0f);
}

// 0.3 s and 0.45 s make 0.75 s, or 1.5 passes of a 0.5 s clip. Normalised time keeps the whole
// passes, while the arm shows the wrapped time, 0.25 s. Had the second play() rewound the clip,
// the result would be 0.45 / 0.5 = 0.9.
TEST_F(AnimationTest, LoopsKeepCountingAndPlayingAgainDoesNotRewind) {
  anim.addClip(ramp("walk", 0.5f, zv::WrapMode::Loop));
  anim.play("walk");
  frames(1, 0.3f);
  anim.play("walk");  // behaviours ask for their walk every frame
  run(0.45f);
  EXPECT_NEAR(anim.normalizedTime("walk"), 1.5f, 1e-4f);
  EXPECT_NEAR(armX(), 0.25f, 0.01f);
  EXPECT_TRUE(anim.isPlaying("walk"));
}

// Each Once clip lasts 0.5 s, so "b" starts at 0.5, "c" at 1.0 and "loop" at 1.5. At 1.3 s, "c" is
// therefore 0.3 s in. At 3.0 s the loop reads 1.5 s, because time() is not wrapped to the clip's
// length.
TEST_F(AnimationTest, QueuedClipsPlayInOrderAfterTheCurrentOne) {
  anim.addClip(ramp("a", 0.5f));
  anim.addClip(ramp("b", 0.5f));
  anim.addClip(ramp("c", 0.5f));
  anim.addClip(ramp("loop", 0.5f, zv::WrapMode::Loop));
  anim.play("a");
  anim.playQueued("b");
  anim.playQueued("c");
  anim.playQueued("loop");
  // The clip that is playing is not part of the queue, so "a" is not counted.
  EXPECT_EQ(anim.queuedCount(), 3u);

  struct Case { float at; const char* clip; float clipTime; };
  const Case cases[] = {{0.2f, "a", 0.2f}, {0.7f, "b", 0.2f}, {1.3f, "c", 0.3f}, {1.6f, "loop", 0.1f},
                        {3.0f, "loop", 1.5f}};
  float elapsed = 0.0f;
  for (const Case& c : cases) {
    run(c.at - elapsed);
    elapsed = c.at;
    SCOPED_TRACE(c.at);
    EXPECT_EQ(anim.currentClip(), c.clip);
    EXPECT_NEAR(anim.time(c.clip), c.clipTime, 1e-4f) << "the next clip takes the time the last one left over";
  }
  EXPECT_EQ(anim.queuedCount(), 0u);
}

TEST_F(AnimationTest, QueueingWithNothingPlayingStartsAtOnceAndStopEmptiesTheQueue) {
  anim.addClip(ramp("Idle", 1.0f, zv::WrapMode::Loop));
  anim.addClip(ramp("Run", 1.0f, zv::WrapMode::Loop));
  anim.playQueued("Idle");
  EXPECT_TRUE(anim.isPlaying("Idle"));
  // A looping clip never runs out, so what waits behind it does not get its turn by itself.
  anim.playQueued("Run");  // held behind a loop
  frames(30);
  EXPECT_EQ(anim.currentClip(), "Idle");
  anim.stop();
  EXPECT_FALSE(anim.isPlaying());
  EXPECT_EQ(anim.queuedCount(), 0u);
  // A stopped clip reads 0, unlike one that ran out, which reads 1.
  EXPECT_FLOAT_EQ(anim.normalizedTime("Idle"), 0.0f);
}

// Half a second of a 2 s clip is 0.25 normalised. At scale 0 neither the clock nor the arm may
// change over 60 frames; at scale 0.5 the same 60 frames add 0.5 s, another 0.25.
TEST_F(AnimationTest, FrozenTimeScaleFreezesClipsAndPose) {
  anim.addClip(ramp("walk", 2.0f, zv::WrapMode::Loop));
  anim.play("walk");
  frames(30);
  const float n = anim.normalizedTime("walk");
  const float x = armX();
  engine->time().setTimeScale(0.0f);
  frames(60);
  EXPECT_FLOAT_EQ(anim.normalizedTime("walk"), n);
  EXPECT_FLOAT_EQ(armX(), x);
  engine->time().setTimeScale(0.5f);
  frames(60);  // one second of frames, half a second of game time
  EXPECT_NEAR(anim.normalizedTime("walk"), n + 0.25f, 1e-3f);
}

// The clip's speed and the player's multiply. 0.25 s at 2 gives 0.5; the next 0.25 s at 2 x 0.5 =
// 1 brings it to 0.75; the last 0.25 s makes 1.0. Counting the disabled half second would give
// 1.5.
TEST_F(AnimationTest, SpeedsAndDisabledPlayersScaleOrStopTheClock) {
  anim.addClip(ramp("walk", 10.0f, zv::WrapMode::Loop));
  anim.play("walk");
  anim.setSpeed("walk", 2.0f);
  frames(1, 0.25f);
  EXPECT_NEAR(anim.time("walk"), 0.5f, 1e-5f);
  anim.speed = 0.5f;
  frames(1, 0.25f);
  EXPECT_NEAR(anim.time("walk"), 0.75f, 1e-5f);

  anim.setEnabled(false);
  frames(1, 0.5f);
  anim.setEnabled(true);
  frames(1, 0.25f);
  EXPECT_NEAR(anim.time("walk"), 1.0f, 1e-5f) << "the disabled half second does not count";
}

// All three ways of starting a clip return false for an unknown name and leave the running clip
// alone. Asking for the normalised time of such a name gives 0.
TEST_F(AnimationTest, UnknownClipIsRefusedWithAWarning) {
  anim.addClip(holdAt("Idle", 0.5f));
  anim.play("Idle");
  EXPECT_FALSE(anim.play("Dance"));
  EXPECT_FALSE(anim.crossFade("Dance", 0.3f));
  EXPECT_FALSE(anim.playQueued("Dance"));
  EXPECT_TRUE(engine->log().contains("no clip \"Dance\""));
  EXPECT_TRUE(anim.isPlaying("Idle"));
  EXPECT_FLOAT_EQ(anim.normalizedTime("Dance"), 0.0f);
}

// The default is the clip added first: the arm has to show 0.5 from "Idle", not 2.0 from "Other".
// After stop() the automatic start does not happen again.
TEST_F(AnimationTest, PlaysItsDefaultClipByItselfAndOnlyOnce) {
  anim.playAutomatically = true;
  anim.addClip(holdAt("Idle", 0.5f, 1.0f, zv::WrapMode::Loop));
  anim.addClip(holdAt("Other", 2.0f));
  frames(1);
  EXPECT_TRUE(anim.isPlaying("Idle"));
  EXPECT_FLOAT_EQ(armX(), 0.5f);
  anim.stop();
  frames(5);
  EXPECT_FALSE(anim.isPlaying());
}

TEST_F(AnimationTest, ClipEventsReachTheObjectOncePerPass) {
  auto& counter = root->addComponent<EventCounter>();
  anim.addClip(zv::ClipBuilder("step", 0.5f, zv::WrapMode::Loop).pos("Arm", 0, {0, 0, 0}).event(0.25f, "Step").build());
  anim.play("step");
  frames(1, 0.2f);
  EXPECT_EQ(counter.steps, 0);
  frames(1, 0.1f);
  EXPECT_EQ(counter.steps, 1);
  frames(1, 1.0f / 3.0f);  // 0.633 s: the next one is at 0.75
  EXPECT_EQ(counter.steps, 1);
  frames(1, 0.2f);
  EXPECT_EQ(counter.steps, 2);
}

TEST_F(AnimationTest, BonesNoClipMovesKeepTheirPoseAndPartialWeightsLeanOnTheRest) {
  // Moves the arm away from x 0 so that the rest pose's share of the blend can be told apart from
  // no share at all.
  arm->transform().setLocalPosition({0.3f, 1.0f, 0.0f});
  anim.addClip(zv::ClipBuilder("lift", 1.0f, zv::WrapMode::Loop).pos("Arm", 0, {1.3f, 1, 0}).build());
  anim.blend("lift", 0.5f, 0.0f);
  frames(1);
  // Half of the clip's 1.3 and half of the rest pose's 0.3.
  EXPECT_NEAR(armX(), 0.8f, 1e-5f);
  // The clip has no track for the hand, so playing it must not write there.
  EXPECT_FLOAT_EQ(hand->transform().localPosition().y, -0.5f);
}

}  // namespace

namespace {

TEST_F(AnimationTest, CopyPoseHandsEveryBoneToTheBodyThatTakesOver) {
  // A ragdoll built like the live body but posed at rest.
  zv::GameObject& copy = engine->world().create("Ragdoll");
  zv::GameObject& cArm = engine->world().create("Arm", &copy);
  zv::GameObject& cHand = engine->world().create("Hand", &cArm);
  engine->world().create("Tail", &copy);  // the live body has none
  arm->transform().setLocalPosition({0.2f, 1.0f, 0.1f});
  arm->transform().setLocalEulerAngles({30, 0, 0});
  hand->transform().setLocalScale({1, 2, 1});
  // Two bones are counted, the arm and the hand. Neither the root pair nor the unmatched "Tail"
  // adds to the number.
  EXPECT_EQ(zv::copyPose(*root, copy), 2);
  EXPECT_EQ(cArm.transform().localPosition(), arm->transform().localPosition());
  EXPECT_LT(zv::angleBetween(cArm.transform().localRotation(), arm->transform().localRotation()), 1e-3f);
  EXPECT_EQ(cHand.transform().localScale(), zv::Vec3(1, 2, 1));
}

}  // namespace
