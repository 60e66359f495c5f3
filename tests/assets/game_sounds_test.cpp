// The synthesised sounds: their promised lengths, real content, sameness
// from run to run, and the shapes that make each one what it is.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "assets/game_sounds.hpp"
#include "audio/audio_fixture.hpp"
#include "platform/audio/wav_file.hpp"

using namespace audiotest;

namespace {

// Root mean square over [from, to) seconds of a clip.
double rmsBetween(const zv::AudioClip& c, double from, double to) {
  // Seconds become sample indices by the rate alone, which fits clips with one sample per frame.
  // The end is cut to the clip's length.
  const auto& s = c.samples();
  const size_t a = static_cast<size_t>(from * c.sampleRate());
  const size_t b = std::min(s.size(), static_cast<size_t>(to * c.sampleRate()));
  double sum = 0.0;
  for (size_t i = a; i < b; ++i) sum += double(s[i]) * s[i];
  // An empty range, or one starting past the end, gives 0 and so avoids a division by zero.
  return b > a ? std::sqrt(sum / double(b - a)) : 0.0;
}

// Sign changes per second: a rough brightness of the sound.
double crossingsPerSecond(const zv::AudioClip& c, double from, double to) {
  const auto& s = c.samples();
  // Starts one sample later because the loop looks back at s[i - 1]. A pure tone crosses zero
  // twice per cycle, so the result is about twice its frequency.
  const size_t a = static_cast<size_t>(from * c.sampleRate()) + 1;
  const size_t b = std::min(s.size(), static_cast<size_t>(to * c.sampleRate()));
  int n = 0;
  for (size_t i = a; i < b; ++i)
    if ((s[i] >= 0.0f) != (s[i - 1] >= 0.0f)) ++n;
  // Divides by the span that was asked for, not by the part that was found, so `to` should lie
  // within the clip.
  return n / (to - from);
}

}  // namespace

TEST(SynthClips, EveryClipHasItsLengthAndRealSound) {
  ASSERT_FALSE(zv::SynthClips::names().empty());
  for (const std::string& name : zv::SynthClips::names()) {
    SCOPED_TRACE(name);
    zv::AudioClipRef c = zv::SynthClips::get(name);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->name(), name);
    EXPECT_EQ(c->sampleRate(), zv::SynthClips::kSampleRate);
    const double want = zv::SynthClips::documentedLength(name);
    EXPECT_GT(want, 0.0);
    // The frame count must be exactly the documented length times the rate, rounded to the nearest
    // whole frame.
    EXPECT_EQ(c->frames(), std::lround(want * c->sampleRate()));
    EXPECT_NEAR(c->length(), want, 1e-4);
    // The lower bounds rule out clips that are silent or nearly so; the upper bound on the peak
    // keeps samples within full scale.
    EXPECT_GT(c->rms(), 0.02f);
    EXPECT_GT(c->peak(), 0.3f);
    EXPECT_LE(c->peak(), 1.0f);
    // ASSERT stops at the first bad sample, where EXPECT would report every one of them.
    for (float x : c->samples()) ASSERT_TRUE(std::isfinite(x));
  }
}

TEST(SynthClips, SameSamplesEveryTimeAndOneCopyPerRun) {
  for (const char* name : {"RifleShot", "CrowdCrying", "MenuMusic"}) {
    SCOPED_TRACE(name);
    auto kept = zv::SynthClips::get(name);
    // get() hands out the same object on every call, while make() builds a new one. Comparing the
    // two sample by sample shows that the synthesis repeats exactly, with no tolerance.
    EXPECT_EQ(zv::SynthClips::get(name), kept);
    auto fresh = zv::SynthClips::make(name);
    EXPECT_NE(fresh, kept);
    EXPECT_EQ(fresh->samples(), kept->samples());
  }
}

TEST(SynthClips, UnknownNameIsNullAndSaidSo) {
  // The engine is created first because the message about the unknown name is looked for in its
  // log.
  zv::Engine e(zvtest::quietOptions());
  EXPECT_EQ(zv::SynthClips::get("Kazoo"), nullptr);
  EXPECT_TRUE(e.log().contains("No sound named 'Kazoo'"));
  EXPECT_EQ(zv::SynthClips::documentedLength("Kazoo"), 0.0);
}

TEST(SynthClips, LoopsJoinWithoutASeam) {
  for (const char* name : {"CrowdCrying", "MenuMusic", "CityAmbience"}) {
    SCOPED_TRACE(name);
    auto c = zv::SynthClips::get(name);
    const auto& s = c->samples();
    // The step from the last sample back to the first is no bigger than the
    // steps the sound takes anywhere else.
    float typical = 0.0f;
    // Despite its name, this ends up as the largest step between neighbouring samples, which is
    // the limit the seam is held to.
    for (size_t i = 1; i < s.size(); ++i) typical = std::max(typical, std::fabs(s[i] - s[i - 1]));
    const float seam = std::fabs(s.front() - s.back());
    EXPECT_LE(seam, typical);
    EXPECT_GT(rmsBetween(*c, 0.0, 0.05), 0.01);  // sound runs across the join
  }
}

struct ShapeCase {
  const char* name;
  double attackWithin;  // the loudest moment comes this early (s)
  double tailFrom;      // from here on the sound is much quieter than its start
};

// Each ShapeCase below runs as a test of its own. The sound's name is added to the messages so a
// failure tells which one it was.
class ImpactShape : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ImpactShape, BurstsStartLoudAndDieAway) {
  const ShapeCase c = GetParam();
  auto clip = zv::SynthClips::get(c.name);
  const auto& s = clip->samples();
  // Finds the sample furthest from zero in either direction. Of equal peaks the earliest wins,
  // because only a strictly larger one replaces it.
  size_t loudest = 0;
  for (size_t i = 0; i < s.size(); ++i)
    if (std::fabs(s[i]) > std::fabs(s[loudest])) loudest = i;
  EXPECT_LT(double(loudest) / clip->sampleRate(), c.attackWithin) << c.name;
  // The level after tailFrom must be under 30% of the level before it. For "RifleShot" that
  // compares everything from 0.3 s on with the first 0.3 s.
  EXPECT_LT(rmsBetween(*clip, c.tailFrom, clip->length()), 0.3 * rmsBetween(*clip, 0.0, c.tailFrom)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Sounds, ImpactShape,
                         ::testing::Values(ShapeCase{"RifleShot", 0.02, 0.3}, ShapeCase{"CarExplosion", 0.1, 1.5},
                                           ShapeCase{"BulletHit", 0.02, 0.1}, ShapeCase{"ButtonClick", 0.01, 0.04}));

TEST(SynthClips, EnemyGunfireIsABurstOfThreeShots) {
  auto c = zv::SynthClips::get("EnemyGunfire");
  // Three loud onsets about 0.2 s apart, in the first half second.
  int onsets = 0;
  // Far enough back that the first onset passes the 0.1 s spacing check.
  double last = -1.0;
  for (double t = 0.0; t < 0.6; t += 0.005) {
    const double now = rmsBetween(*c, t, t + 0.005);
    // The window compared against ends 10 ms before t, so a shot's own rise does not hide it. At t
    // = 0 both windows are the first 5 ms, so no onset can be counted there.
    const double before = rmsBetween(*c, std::max(0.0, t - 0.03), std::max(0.005, t - 0.01));
    // An onset has to be loud in itself, at least twice as loud as just before, and more than 0.1
    // s after the last one. The spacing keeps one shot from counting twice while still letting
    // through shots 0.2 s apart.
    if (now > 0.15 && now > 2.0 * before && t - last > 0.1) {
      ++onsets;
      last = t;
    }
  }
  EXPECT_EQ(onsets, 3);
}

TEST(SynthClips, ExplosionRumblesLowerThanTheRifleCracks) {
  auto boom = zv::SynthClips::get("CarExplosion");
  auto shot = zv::SynthClips::get("RifleShot");
  // The explosion is measured from 0.5 s on, after its opening blast, and the rifle in its first
  // 10 ms, where the crack is.
  EXPECT_LT(crossingsPerSecond(*boom, 0.5, 2.5), crossingsPerSecond(*shot, 0.0, 0.01));
  // The crowd is voices: far more sign changes than a rumble, far fewer than noise.
  auto crowd = zv::SynthClips::get("CrowdCrying");
  const double voices = crossingsPerSecond(*crowd, 0.0, 4.0);
  EXPECT_GT(voices, 400.0);
  EXPECT_LT(voices, 6000.0);
}

// Crossings per second stand in for pitch here: a later slice of each phrase is compared with an
// early one. The result is a rate, so slices of different lengths could be compared too.
TEST(SynthClips, MissionJingleRisesAndTheFailurePhraseFalls) {
  auto up = zv::SynthClips::get("MissionComplete");
  auto down = zv::SynthClips::get("MissionFailed");
  EXPECT_GT(crossingsPerSecond(*up, 0.36, 0.46), crossingsPerSecond(*up, 0.0, 0.1));
  EXPECT_LT(crossingsPerSecond(*down, 1.3, 1.6), crossingsPerSecond(*down, 0.05, 0.35));
}

TEST(WavFile, RoundTripKeepsTheSamples) {
  const auto dir = std::filesystem::temp_directory_path() / "zv_audio_wav";
  std::filesystem::create_directories(dir);
  // Set ZV_AUDIO_DUMP_DIR to keep every clip as a WAV file for listening.
  const char* keep = std::getenv("ZV_AUDIO_DUMP_DIR");
  for (const std::string& name : zv::SynthClips::names()) {
    SCOPED_TRACE(name);
    auto clip = zv::SynthClips::get(name);
    const auto file = dir / (name + ".wav");
    std::string why;
    ASSERT_TRUE(zv::writeWav(file, *clip, &why)) << why;
    // A 44-byte header followed by one 16-bit sample, two bytes, for each frame.
    EXPECT_EQ(std::filesystem::file_size(file), 44u + 2u * clip->frames());
    auto back = zv::readWav(file, &why);
    ASSERT_NE(back, nullptr) << why;
    EXPECT_EQ(back->sampleRate(), clip->sampleRate());
    ASSERT_EQ(back->frames(), clip->frames());
    float worst = 0.0f;
    for (int i = 0; i < clip->frames(); ++i)
      worst = std::max(worst, std::fabs(back->samples()[i] - clip->samples()[i]));
    // Storing samples as 16-bit integers rounds them, so the values may differ by up to one step,
    // 1/32767.
    EXPECT_LE(worst, 1.0f / 32767.0f);
    if (keep) {
      zv::writeWav(std::filesystem::path(keep) / (name + ".wav"), *clip);
      std::printf("%-16s %5.2f s  peak %.3f  rms %.3f  crossings/s %6.0f\n", name.c_str(), clip->length(),
                  clip->peak(), clip->rms(), crossingsPerSecond(*clip, 0.0, clip->length()));
    }
  }
  std::filesystem::remove_all(dir);
}

TEST(WavFile, DamagedFilesAreRefusedWithAReason) {
  const auto dir = std::filesystem::temp_directory_path() / "zv_audio_bad";
  std::filesystem::create_directories(dir);
  auto clip = levelClip(0.1);
  const auto good = dir / "good.wav";
  // The damaged files are all cut or altered from this one good file, except the empty one, so
  // each differs from a readable file in a single way.
  ASSERT_TRUE(zv::writeWav(good, *clip));
  std::string bytes;
  {
    std::ifstream in(good, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  struct Bad { const char* what; std::string data; };
  std::string hugeChunk = bytes;
  // In a 44-byte header the size of the data chunk sits in bytes 40 to 43, lowest byte first.
  // These values make it 0x7fffffff, far more than the file holds.
  hugeChunk[40] = '\xff'; hugeChunk[41] = '\xff'; hugeChunk[42] = '\xff'; hugeChunk[43] = '\x7f';
  std::string eightBit = bytes;
  // Bytes 34 and 35 hold the bits per sample. The high byte of 16 is already 0, so changing the
  // low one is enough to say 8.
  eightBit[34] = 8;
  for (const Bad& b : {Bad{"empty", ""}, Bad{"not riff", "RIFX" + bytes.substr(4)},
                       Bad{"data longer than the file", hugeChunk}, Bad{"8-bit", eightBit},
                       Bad{"cut in the header", bytes.substr(0, 30)}}) {
    // Every case reuses this path. Opening it for output empties it first, and the stream is a
    // temporary that closes at the end of its statement, so the data is on file before readWav
    // opens it.
    const auto file = dir / "bad.wav";
    { std::ofstream(file, std::ios::binary) << b.data; }
    // Declared anew for each case, so a reason left by the previous one cannot pass for this
    // one's.
    std::string why;
    EXPECT_EQ(zv::readWav(file, &why), nullptr) << b.what;
    EXPECT_FALSE(why.empty()) << b.what;
  }
  std::string why;
  // A file that does not exist is refused like a damaged one, with a null result.
  EXPECT_EQ(zv::readWav(dir / "missing.wav", &why), nullptr);
  std::filesystem::remove_all(dir);
}
