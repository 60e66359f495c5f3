// How long sources play, in frames of a headless run: the silent device keeps
// the timing a sound card would.
#include <gtest/gtest.h>

#include <cmath>

#include "audio_fixture.hpp"

using namespace audiotest;

struct LengthCase {
  double seconds;
  float pitch;
  int frames;  // at 1/60 s per frame
};

class SourceLength : public AudioTest, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(SourceLength, PlaysForLengthOverPitch) {
  const LengthCase c = GetParam();
  auto& s = source(levelClip(c.seconds));
  s.pitch = c.pitch;
  s.play();
  EXPECT_TRUE(s.isPlaying());
  EXPECT_EQ(framesPlaying(s), c.frames);
}

INSTANTIATE_TEST_SUITE_P(Clips, SourceLength,
                         ::testing::Values(LengthCase{1.0, 1.0f, 60}, LengthCase{0.5, 2.0f, 15},
                                           LengthCase{1.0, 0.5f, 120}, LengthCase{0.3, 1.5f, 12},
                                           // Not a whole number of frames: the frame that passes the end stops it.
                                           LengthCase{0.25, 1.0f, 15}, LengthCase{2.0, 3.0f, 40},
                                           // Above the top rate the pitch is held at 3.
                                           LengthCase{0.9, 10.0f, 18}));

TEST_F(AudioTest, ClipAtAnotherSampleRateKeepsItsLength) {
  auto& s = source(levelClip(1.0, 0.5f, 22050));
  s.play();
  EXPECT_EQ(framesPlaying(s), 60);
}

TEST_F(AudioTest, LoopKeepsPlayingAndWrapsItsTime) {
  auto& s = source(levelClip(0.2));
  s.loop = true;
  s.play();
  engine->runFrames(300);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_GE(s.time(), 0.0f);
  EXPECT_LT(s.time(), 0.2f);
  // Five seconds of frames is a whole number of turns of a 0.2 s clip.
  EXPECT_NEAR(s.time(), 0.0f, 1e-3f);
  s.loop = false;  // the current turn is the last
  EXPECT_LE(framesPlaying(s), 12);
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioTest, PauseHoldsTimeAndUnPauseGoesOn) {
  auto& s = source(levelClip(1.0));
  s.play();
  engine->runFrames(30);
  s.pause();
  const float held = s.time();
  EXPECT_NEAR(held, 0.5f, 1e-3f);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_TRUE(s.isPaused());
  engine->runFrames(200);
  EXPECT_FLOAT_EQ(s.time(), held);
  s.unPause();
  EXPECT_TRUE(s.isPlaying());
  // The rest of the clip, not a fresh start.
  EXPECT_EQ(framesPlaying(s), 30);
}

TEST_F(AudioTest, PlayAgainRestartsFromTheBeginning) {
  auto& s = source(levelClip(1.0));
  s.play();
  engine->runFrames(45);
  s.play();
  EXPECT_EQ(framesPlaying(s), 60);
}

TEST_F(AudioTest, PitchZeroHoldsTheVoice) {
  auto& s = source(levelClip(0.1));
  s.pitch = 0.0f;
  s.play();
  engine->runFrames(120);
  EXPECT_TRUE(s.isPlaying());
  s.pitch = 1.0f;
  EXPECT_EQ(framesPlaying(s), 6);
}

struct FreezeCase {
  const char* what;
  bool ignoreTimeScale;
  zv::AudioBus bus;
  bool holds;
};

class TimeScaleZero : public AudioTest, public ::testing::WithParamInterface<FreezeCase> {};

TEST_P(TimeScaleZero, HoldsSourcesThatFollowGameTime) {
  const FreezeCase c = GetParam();
  auto& s = source(levelClip(1.0));
  s.ignoreTimeScale = c.ignoreTimeScale;
  s.bus = c.bus;
  s.play();
  engine->runFrames(30);
  engine->time().setTimeScale(0.0f);
  engine->runFrames(60);
  if (c.holds) {
    EXPECT_TRUE(s.isPlaying()) << c.what;
    EXPECT_NEAR(s.time(), 0.5f, 0.02f) << c.what;
    engine->time().setTimeScale(1.0f);
    EXPECT_EQ(framesPlaying(s), 30) << c.what;
  } else {
    EXPECT_FALSE(s.isPlaying()) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Sources, TimeScaleZero,
                         ::testing::Values(FreezeCase{"effect", false, zv::AudioBus::Effects, true},
                                           FreezeCase{"interface sound", true, zv::AudioBus::Effects, false},
                                           FreezeCase{"music", false, zv::AudioBus::Music, false}));

TEST_F(AudioTest, OneShotsCountAsPlayingAndStopCutsThem) {
  auto& s = source(levelClip(0.2));
  s.playOneShot(levelClip(1.0), 0.5f);
  EXPECT_TRUE(s.isPlaying());
  s.play();  // the clip starts; the one-shot goes on
  engine->runFrames(30);
  EXPECT_TRUE(s.isPlaying());  // clip over, one-shot still sounding
  s.stop();
  EXPECT_FALSE(s.isPlaying());
  engine->runFrames(60);
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioTest, OverlappingOneShotsLastAsLongAsTheLongest) {
  auto& s = source(nullptr);
  s.playOneShot(levelClip(0.5));
  engine->runFrames(10);
  s.playOneShot(levelClip(0.5));
  EXPECT_EQ(framesPlaying(s), 30);
}

TEST_F(AudioTest, NothingPlaysOnAnInactiveOrDisabledSource) {
  auto& a = source(levelClip(1.0), "Off");
  a.gameObject().setActive(false);
  a.play();
  a.playOneShot(levelClip(1.0));
  EXPECT_FALSE(a.isPlaying());

  auto& b = source(levelClip(1.0), "Cut");
  b.play();
  engine->runFrames(5);
  b.setEnabled(false);
  EXPECT_FALSE(b.isPlaying());
  b.setEnabled(true);
  EXPECT_FALSE(b.isPlaying());  // enabling again is not a play
}

TEST_F(AudioTest, NullOrEmptyClipDoesNotPlay) {
  auto& a = source(nullptr);
  a.play();
  EXPECT_FALSE(a.isPlaying());
  auto& b = source(zv::makeClip("empty", {}, kRate), "Empty");
  b.play();
  EXPECT_FALSE(b.isPlaying());
  EXPECT_EQ(b.time(), 0.0f);
}

TEST_F(AudioTest, PlayOnAwakePlaysWhenEnabled) {
  zv::AudioSource* s = nullptr;
  {
    zv::World::BuildScope scope(world());
    s = &source(levelClip(0.5));
    s->playOnAwake = true;
  }
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(framesPlaying(*s), 30);
}

TEST_F(AudioTest, DestroyedSourceEndsItsVoices) {
  auto& s = source(levelClip(1.0));
  s.loop = true;
  s.play();
  s.playOneShot(levelClip(1.0));
  engine->runFrames(2);
  EXPECT_EQ(device().mixer().voiceCount(), 2);
  world().destroy(s.gameObject());
  engine->runFrames(2);
  EXPECT_EQ(device().mixer().voiceCount(), 0);
}

TEST_F(AudioTest, SettingTimeJumps) {
  auto& s = source(levelClip(1.0));
  s.play();
  s.setTime(0.75f);
  EXPECT_NEAR(s.time(), 0.75f, 1e-4f);
  EXPECT_EQ(framesPlaying(s), 15);
}

TEST_F(AudioTest, SourcesThatSurviveASceneLoadKeepPlaying) {
  zv::SceneRegistry::get().add({-1, "AudioTestEmpty", [](zv::World&) {}});
  auto& s = source(levelClip(2.0));
  world().dontDestroyOnLoad(s.gameObject());
  s.play();
  engine->runFrames(30);
  engine->scenes().loadNow("AudioTestEmpty");
  EXPECT_TRUE(s.isPlaying());
  EXPECT_EQ(framesPlaying(s), 90);
}

// A clip made from a recipe: headless it plays its whole length and is never
// worked out; heard (the recording device stands in for a speaker), it is
// worked out once, before its first play, at exactly its length.
TEST_F(AudioTest, ARecipeClipKeepsItsTimingAndIsWorkedOutOnlyWhenHeard) {
  int made = 0;
  auto recipe = [&made](size_t frames) {
    return [&made, frames] {
      ++made;
      return std::vector<float>(frames, 0.5f);
    };
  };
  // The recipe gives less than the clip's length: the rest is silence.
  auto clip = zv::makeClipFromRecipe("later", kRate / 2, kRate, recipe(kRate / 4));
  EXPECT_EQ(clip->frames(), kRate / 2);
  EXPECT_FLOAT_EQ(clip->length(), 0.5f);
  auto& quiet = source(clip);
  quiet.play();
  EXPECT_EQ(framesPlaying(quiet), 30);
  EXPECT_FALSE(clip->samplesMade());
  EXPECT_EQ(made, 0);

  device().startCapture();
  zv::AudioSource* built = nullptr;
  {
    zv::World::BuildScope scope(world());
    built = &source(clip, "Heard");
  }
  zv::AudioSource& heard = *built;
  EXPECT_EQ(made, 1) << "worked out when a source that can be heard comes on";
  heard.play();
  EXPECT_EQ(framesPlaying(heard), 30);
  EXPECT_EQ(made, 1);
  ASSERT_EQ(clip->samples().size(), static_cast<size_t>(kRate / 2));
  EXPECT_FLOAT_EQ(clip->samples()[kRate / 4 - 1], 0.5f);
  EXPECT_FLOAT_EQ(clip->samples()[kRate / 4], 0.0f);
  const std::vector<float> out = device().takeCapture();
  EXPECT_GT(meanLevels(out).first, 0.05);

  // One longer than the clip is cut to it.
  auto cut = zv::makeClipFromRecipe("cut", 100, kRate, recipe(1000));
  EXPECT_EQ(cut->samples().size(), 100u);
}
