// What the mixer writes: levels, panning, buses, resampling, and its voice handles.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio_fixture.hpp"
#include "platform/audio/mixer.hpp"

using namespace audiotest;

namespace {

// Drives the mixer directly, with no engine or device, and inspects the samples it writes. Each
// call advances the mixer by a number of frames and returns interleaved stereo, so frame n has its
// left sample at 2 * n and its right one at 2 * n + 1. Voices are started with a clip and settings
// and then addressed through the returned handle. At 48000 frames a second a 0.1 s clip is exactly
// 4800 frames, which lets tests stop one frame short of an end.
std::vector<float> render(zv::Mixer& m, int frames, bool frozen = false) {
  std::vector<float> out(static_cast<size_t>(frames) * 2);
  m.advance(frames, frozen, out.data());
  return out;
}

// Stepping by two and looking back by two compares a channel with itself, not with its neighbour.
// Zero counts as positive, so a sample that lands exactly on it is not counted twice.
int signChanges(const std::vector<float>& stereo, int channel) {
  int n = 0;
  for (size_t i = 2 + channel; i < stereo.size(); i += 2)
    if ((stereo[i] >= 0.0f) != (stereo[i - 2] >= 0.0f)) ++n;
  return n;
}

}  // namespace

// Gain, pan and bus state go in, and left and right are the steady output levels expected for a
// clip of level 0.5.
struct LevelCase {
  const char* what;
  float gain, pan, busVolume;
  bool busMute;
  float left, right;
};

class MixerLevels : public ::testing::TestWithParam<LevelCase> {};

TEST_P(MixerLevels, SteadyClipComesOutAtGainPanAndBus) {
  const LevelCase c = GetParam();
  zv::Mixer m(kRate);
  m.bus(zv::AudioBus::Effects) = {c.busVolume, c.busMute};
  zv::VoiceSettings s;
  s.gain = c.gain;
  s.pan = c.pan;
  m.play(levelClip(1.0, 0.5f), s);
  auto out = render(m, 4800);
  // Well past the first block's glide.
  EXPECT_NEAR(out[2 * 4000], c.left, 1e-4f) << c.what;
  EXPECT_NEAR(out[2 * 4000 + 1], c.right, 1e-4f) << c.what;
}

// Pan lowers the far side and leaves the near one whole: at 0.5 to the right, left is 0.5 * (1 -
// 0.5) = 0.25 and right stays at 0.5. Gain and bus volume are each held at 1, so 4.0 and 7.0 make
// nothing louder.
INSTANTIATE_TEST_SUITE_P(
    Cases, MixerLevels,
    ::testing::Values(LevelCase{"flat", 1.0f, 0.0f, 1.0f, false, 0.5f, 0.5f},
                      LevelCase{"half gain", 0.5f, 0.0f, 1.0f, false, 0.25f, 0.25f},
                      LevelCase{"hard left", 1.0f, -1.0f, 1.0f, false, 0.5f, 0.0f},
                      LevelCase{"half right", 1.0f, 0.5f, 1.0f, false, 0.25f, 0.5f},
                      LevelCase{"bus at 0.2", 1.0f, 0.0f, 0.2f, false, 0.1f, 0.1f},
                      LevelCase{"bus muted", 1.0f, 0.0f, 1.0f, true, 0.0f, 0.0f},
                      LevelCase{"gain above 1 is 1", 4.0f, 0.0f, 1.0f, false, 0.5f, 0.5f},
                      LevelCase{"bus above 1 is 1", 1.0f, 0.0f, 7.0f, false, 0.5f, 0.5f}));

TEST(Mixer, MutedBusKeepsTimeRunning) {
  zv::Mixer m(kRate);
  m.bus(zv::AudioBus::Music).mute = true;
  zv::VoiceSettings s;
  s.bus = zv::AudioBus::Music;
  auto id = m.play(levelClip(0.1), s);
  // This leaves one frame of the clip's 4800. The single frame rendered next must end the voice,
  // muted or not.
  render(m, 4799);
  EXPECT_TRUE(m.playing(id));
  render(m, 1);
  EXPECT_FALSE(m.playing(id));
}

TEST(Mixer, PitchResamplesTheTone) {
  zv::Mixer m(kRate);
  zv::VoiceSettings s;
  s.pitch = 2.0f;
  m.play(sineClip(2.0, 500.0f), s);
  // At pitch 2 this half second uses up one second of the clip, which is two seconds long and so
  // cannot run out during the count.
  auto out = render(m, kRate / 2);  // half a second
  // 500 Hz played twice as fast: 1000 Hz, two sign changes per period.
  EXPECT_NEAR(signChanges(out, 0), 1000, 4);
}

TEST(Mixer, LowRateClipIsInterpolatedNotStepped) {
  zv::Mixer m(kRate);
  // The clip has a quarter of the output rate, so three of every four output samples fall between
  // clip samples. Repeating samples instead would give jumps of up to about 0.115, far over the
  // limit below.
  m.play(sineClip(1.0, 440.0f, 12000), {});
  auto out = render(m, 4800);
  float largestStep = 0.0f;
  for (size_t i = 2; i < out.size(); i += 2) largestStep = std::max(largestStep, std::fabs(out[i] - out[i - 2]));
  // A 440 Hz sine of 0.5 never moves more than 2*pi*440*0.5/48000 per output sample.
  EXPECT_LT(largestStep, 0.03f);
  // 440 Hz for 0.1 s is 44 periods, with two sign changes in each.
  EXPECT_NEAR(signChanges(out, 0), 88, 2);
}

TEST(Mixer, LoudSumsBendInsteadOfClipping) {
  zv::Mixer m(kRate);
  // Six voices of 0.9 add up to 5.4. The output must stay within 1 yet remain close to it, so
  // turning everything down heavily would fail as well.
  for (int i = 0; i < 6; ++i) m.play(levelClip(1.0, 0.9f), {});
  auto out = render(m, 2000);
  for (float x : out) {
    EXPECT_LE(x, 1.0f);
    EXPECT_GE(x, -1.0f);
  }
  EXPECT_GT(out[3000], 0.95f);
}

TEST(Mixer, VolumeChangeGlidesAcrossTheBlock) {
  zv::Mixer m(kRate);
  auto id = m.play(levelClip(1.0, 0.5f), {});
  // Lets the voice settle at full gain first, so that the glide measured below comes from the
  // change alone.
  render(m, 480);
  m.settings(id)->gain = 0.0f;
  auto out = render(m, 480);
  EXPECT_GT(out[0], 0.49f);
  // The gain runs in a straight line over the block of 480 frames, so halfway through it the level
  // is half of 0.5.
  EXPECT_NEAR(out[2 * 240], 0.25f, 0.01f);
  EXPECT_NEAR(out[2 * 479], 0.0f, 0.01f);
}

// Both clips last exactly as long as the frozen stretch. The voice that ignores the time scale
// plays to its end, while the default one does not move at all.
TEST(Mixer, FrozenStretchHoldsFollowersOnly) {
  zv::Mixer m(kRate);
  zv::VoiceSettings follower, free;
  free.followsTimeScale = false;
  auto a = m.play(levelClip(0.1), follower);
  auto b = m.play(levelClip(0.1), free);
  auto out = render(m, 4800, true);
  EXPECT_TRUE(m.playing(a));
  EXPECT_FALSE(m.playing(b));
  EXPECT_NEAR(m.position(a), 0.0, 1e-9);
}

// A handle must stand for one voice and not for a place in the mixer, because a later voice may
// take over the place of an ended one. A default handle stands for no voice.
TEST(Mixer, HandlesOfEndedVoicesStayEnded) {
  zv::Mixer m(kRate);
  auto first = m.play(levelClip(1.0), {});
  m.stop(first);
  auto second = m.play(levelClip(1.0), {});
  EXPECT_FALSE(m.playing(first));
  EXPECT_TRUE(m.playing(second));
  EXPECT_EQ(m.settings(first), nullptr);
  m.stop(first);  // a stale handle cannot touch the new voice
  EXPECT_TRUE(m.playing(second));
  EXPECT_FALSE(m.playing(zv::VoiceId{}));
}

TEST(Mixer, FullMixerCutsTheOldestOneOffEffect) {
  zv::Mixer m(kRate);
  zv::VoiceSettings music, crowd;
  music.bus = zv::AudioBus::Music;
  music.loop = crowd.loop = true;
  auto tune = m.play(levelClip(1.0), music);
  auto cry = m.play(levelClip(1.0), crowd);
  std::vector<zv::VoiceId> ids;
  while (m.voiceCount() < zv::Mixer::kMaxVoices) ids.push_back(m.play(levelClip(1.0), {}));
  // The mixer is full, so this play must push out another voice. The tune and the crowd are older
  // than every one-off but are spared because they loop, so the first one-off goes.
  auto extra = m.play(levelClip(1.0), {});
  EXPECT_EQ(m.voiceCount(), zv::Mixer::kMaxVoices);
  EXPECT_TRUE(m.playing(tune));
  EXPECT_TRUE(m.playing(cry));
  EXPECT_FALSE(m.playing(ids.front()));
  EXPECT_TRUE(m.playing(ids[1]));
  EXPECT_TRUE(m.playing(extra));

  // Nothing but loops left: then the oldest of them goes.
  zv::Mixer full(kRate);
  std::vector<zv::VoiceId> loops;
  for (int i = 0; i < zv::Mixer::kMaxVoices; ++i) loops.push_back(full.play(levelClip(1.0), crowd));
  full.play(levelClip(1.0), crowd);
  EXPECT_FALSE(full.playing(loops.front()));
  EXPECT_TRUE(full.playing(loops.back()));
}

// A looping start wraps round the clip, so 2.25 s in a one-second clip becomes 0.25. Without a
// loop, a negative start or NaN begins at 0.
TEST(Mixer, StartPositionOutsideTheClipIsKeptInside) {
  zv::Mixer m(kRate);
  zv::VoiceSettings looping;
  looping.loop = true;
  auto a = m.play(levelClip(1.0), looping, 2.25);
  EXPECT_NEAR(m.position(a), 0.25, 1e-6);
  auto b = m.play(levelClip(1.0), {}, -3.0);
  EXPECT_NEAR(m.position(b), 0.0, 1e-9);
  auto c = m.play(levelClip(1.0), {}, std::nan(""));
  EXPECT_NEAR(m.position(c), 0.0, 1e-9);
}
