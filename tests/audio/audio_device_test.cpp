// The sound output of a window run: an SDL device when one opens, else a
// warning and the silent device; the timing is the same either way.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "audio_fixture.hpp"

using namespace audiotest;

namespace {

zv::EngineOptions windowRun() { return zvtest::quietOptions({.headless = false}); }

// Runs a one-second clip in an engine with sound asked for; returns its frames.
int oneSecondClipFrames(zv::Engine& e) {
  auto& s = e.world().create("Speaker").addComponent<zv::AudioSource>();
  s.clip = levelClip(1.0);
  s.play();
  int n = 0;
  while (s.isPlaying() && n < 1000) {
    e.step(1.0f / 60.0f);
    ++n;
  }
  return n;
}

class SdlDriver {
 public:
  explicit SdlDriver(const char* name) {
    if (const char* old = std::getenv("SDL_AUDIODRIVER")) old_ = old, had_ = true;
    setenv("SDL_AUDIODRIVER", name, 1);
  }
  ~SdlDriver() {
    if (had_) setenv("SDL_AUDIODRIVER", old_.c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
  }

 private:
  std::string old_;
  bool had_ = false;
};

}  // namespace

TEST(AudioDevice, HeadlessNeverOpensADevice) {
  zv::Engine e(zvtest::quietOptions());
  EXPECT_FALSE(e.service<zv::AudioDevice>().hasOutput());
  EXPECT_EQ(oneSecondClipFrames(e), 60);
}

TEST(AudioDevice, WindowRunPlaysThroughSdlWithTheSameTiming) {
  SdlDriver driver("dummy");
  zv::Engine e(windowRun());
  zv::AudioDevice& d = e.service<zv::AudioDevice>();
  if (!d.hasOutput()) GTEST_SKIP() << "this SDL has no dummy sound driver";
  EXPECT_TRUE(e.log().contains("Sound on (dummy"));
  EXPECT_EQ(oneSecondClipFrames(e), 60);
}

TEST(AudioDevice, NoSoundDeviceMeansAWarningAndSilence) {
  SdlDriver driver("no-such-driver");
  zv::Engine e(windowRun());
  zv::AudioDevice& d = e.service<zv::AudioDevice>();
  EXPECT_FALSE(d.hasOutput());
  bool warned = false;
  for (const zv::LogLine& l : e.log().lines())
    warned |= l.level == zv::LogLevel::Warning && l.text.find("plays silently") != std::string::npos;
  EXPECT_TRUE(warned);
  EXPECT_EQ(oneSecondClipFrames(e), 60);
}

TEST(AudioDevice, ASecondDriveInOneFrameDoesNotAdvanceTwice) {
  zv::Engine e(zvtest::quietOptions());
  auto& s = e.world().create("Speaker").addComponent<zv::AudioSource>();
  s.clip = levelClip(1.0);
  s.play();
  e.step(1.0f / 60.0f);
  const float t = s.time();
  e.service<zv::AudioDevice>().frame();  // same frame again
  EXPECT_FLOAT_EQ(s.time(), t);
}
