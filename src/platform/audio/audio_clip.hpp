// A sound clip: mono samples in [-1, 1] at a sample rate, shared read-only by
// every source that plays it. Clips never change after they are made, so a
// voice may hold one for as long as it plays.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace zv {

class AudioClip {
 public:
  AudioClip(std::string name, std::vector<float> samples, int sampleRate);

  const std::string& name() const { return name_; }
  const std::vector<float>& samples() const { return samples_; }
  int sampleRate() const { return sampleRate_; }                      // Hz, > 0
  int frames() const { return static_cast<int>(samples_.size()); }
  // Seconds at pitch 1: frames / sample rate.
  double lengthSeconds() const;
  float length() const { return static_cast<float>(lengthSeconds()); }
  // Largest absolute sample and root mean square over the whole clip.
  float peak() const;
  float rms() const;

 private:
  std::string name_;
  std::vector<float> samples_;
  int sampleRate_;
};

using AudioClipRef = std::shared_ptr<const AudioClip>;

AudioClipRef makeClip(std::string name, std::vector<float> samples, int sampleRate);

}  // namespace zv
