// A headless engine with a scene to put sound sources in, and small clips
// whose length and content the tests choose.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_device.hpp"
#include "platform/audio/audio_manager.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/object/game_object.hpp"
#include "platform/object/world.hpp"
#include "support/headless_fixture.hpp"

namespace audiotest {

constexpr int kRate = zv::AudioDevice::kOutputRate;

// A clip of `seconds` holding a constant level (easy to measure once mixed).
inline zv::AudioClipRef levelClip(double seconds, float level = 0.5f, int rate = kRate) {
  return zv::makeClip("level", std::vector<float>(static_cast<size_t>(std::lround(seconds * rate)), level), rate);
}

inline zv::AudioClipRef sineClip(double seconds, float hz, int rate = kRate) {
  std::vector<float> s(static_cast<size_t>(std::lround(seconds * rate)));
  for (size_t i = 0; i < s.size(); ++i) s[i] = 0.5f * std::sin(6.2831853f * hz * static_cast<float>(i) / rate);
  return zv::makeClip("sine", std::move(s), rate);
}

class AudioTest : public zvtest::HeadlessFixture {
 protected:
  zv::AudioDevice& device() { return engine->service<zv::AudioDevice>(); }

  zv::AudioSource& source(const zv::AudioClipRef& clip, const std::string& name = "Speaker") {
    zv::GameObject& g = world().create(name);
    auto& s = g.addComponent<zv::AudioSource>();
    s.clip = clip;
    return s;
  }

  // Frames (at 1/60 s) a source stays playing, counted up to `limit`.
  int framesPlaying(const zv::AudioSource& s, int limit = 10000) {
    int n = 0;
    while (s.isPlaying() && n < limit) {
      engine->step(1.0f / 60.0f);
      ++n;
    }
    return n;
  }

  // Mean absolute level of the left and right channels of a capture.
  static std::pair<double, double> meanLevels(const std::vector<float>& c, size_t skipFrames = 0) {
    double l = 0, r = 0;
    size_t n = 0;
    for (size_t i = skipFrames * 2; i + 1 < c.size(); i += 2, ++n) {
      l += std::fabs(c[i]);
      r += std::fabs(c[i + 1]);
    }
    return n ? std::pair{l / n, r / n} : std::pair{0.0, 0.0};
  }
};

}  // namespace audiotest
