#include "platform/audio/audio_clip.hpp"

#include <algorithm>
#include <cmath>

namespace zv {

AudioClip::AudioClip(std::string name, std::vector<float> samples, int sampleRate)
    : name_(std::move(name)), samples_(std::move(samples)), sampleRate_(std::max(1, sampleRate)) {}

double AudioClip::lengthSeconds() const {
  return static_cast<double>(samples_.size()) / static_cast<double>(sampleRate_);
}

float AudioClip::peak() const {
  float p = 0.0f;
  for (float s : samples_) p = std::max(p, std::fabs(s));
  return p;
}

float AudioClip::rms() const {
  if (samples_.empty()) return 0.0f;
  double sum = 0.0;
  for (float s : samples_) sum += static_cast<double>(s) * s;
  return static_cast<float>(std::sqrt(sum / static_cast<double>(samples_.size())));
}

AudioClipRef makeClip(std::string name, std::vector<float> samples, int sampleRate) {
  return std::make_shared<const AudioClip>(std::move(name), std::move(samples), sampleRate);
}

}  // namespace zv
