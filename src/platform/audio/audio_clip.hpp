// A sound clip: mono samples in [-1, 1] at a sample rate, shared read-only by
// every source that plays it. Clips never change after they are made, so a
// voice may hold one for as long as it plays.
//
// A clip may also be made from a recipe: its length is known at once, and its
// samples are worked out the first time something reads them (a voice mixed
// for a speaker, a file written, a test). A run that is never heard (headless)
// never pays for them; everything the game reads (frames, length, playing)
// is the same either way.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zv {

class AudioClip {
 public:
  AudioClip(std::string name, std::vector<float> samples, int sampleRate);
  // `frames` frames long whatever `make` returns: a shorter result is padded
  // with silence, a longer one cut.
  AudioClip(std::string name, int frames, int sampleRate, std::function<std::vector<float>()> make);

  const std::string& name() const { return name_; }
  // Made on the first call for a clip from a recipe.
  const std::vector<float>& samples() const;
  // Whether the samples exist yet (always, for a clip made from samples).
  bool samplesMade() const;
  int sampleRate() const { return sampleRate_; }                      // Hz, > 0
  int frames() const { return frames_; }
  // Seconds at pitch 1: frames / sample rate.
  double lengthSeconds() const;
  float length() const { return static_cast<float>(lengthSeconds()); }
  // Largest absolute sample and root mean square over the whole clip.
  float peak() const;
  float rms() const;

 private:
  std::string name_;
  mutable std::vector<float> samples_;
  mutable std::function<std::vector<float>()> make_;  // let go once used
  mutable std::once_flag once_;
  mutable std::atomic<bool> made_{true};
  int frames_;
  int sampleRate_;
};

using AudioClipRef = std::shared_ptr<const AudioClip>;

AudioClipRef makeClip(std::string name, std::vector<float> samples, int sampleRate);
// A clip of `frames` frames whose samples `make` works out when first read.
AudioClipRef makeClipFromRecipe(std::string name, int frames, int sampleRate,
                                std::function<std::vector<float>()> make);

}  // namespace zv
