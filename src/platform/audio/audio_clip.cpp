/*
 * Keeps a clip's samples, either handed over whole or made by a recipe on first read. Whole-clip
 * measurements go through the same accessor as playback would, so they run a pending recipe.
 * Length needs only the stored counts and never does.
 */
#include "platform/audio/audio_clip.hpp"

#include <algorithm>
#include <cmath>

namespace zv {

// frames_ reads samples_ after the move, which works because samples_ is declared before it.
AudioClip::AudioClip(std::string name, std::vector<float> samples, int sampleRate)
    : name_(std::move(name)),
      samples_(std::move(samples)),
      frames_(static_cast<int>(samples_.size())),
      sampleRate_(std::max(1, sampleRate)) {}

AudioClip::AudioClip(std::string name, int frames, int sampleRate, std::function<std::vector<float>()> make)
    : name_(std::move(name)), make_(std::move(make)), frames_(std::max(0, frames)), sampleRate_(std::max(1, sampleRate)) {
  // Without a recipe the clip is silence and made_ stays true, so call_once is never reached.
  if (make_) made_ = false;
  else samples_.assign(static_cast<size_t>(frames_), 0.0f);
}

const std::vector<float>& AudioClip::samples() const {
  if (!made_.load(std::memory_order_acquire)) {
    // Threads arriving together wait here for one run; if the recipe throws, the next call tries
    // again.
    std::call_once(once_, [this] {
      std::vector<float> s = make_();
      s.resize(static_cast<size_t>(frames_), 0.0f);
      samples_ = std::move(s);
      make_ = nullptr;
      // Stored last, so a reader that sees true also sees the finished samples_.
      made_.store(true, std::memory_order_release);
    });
  }
  return samples_;
}

bool AudioClip::samplesMade() const { return made_.load(std::memory_order_acquire); }

double AudioClip::lengthSeconds() const {
  return static_cast<double>(frames_) / static_cast<double>(sampleRate_);
}

float AudioClip::peak() const {
  float p = 0.0f;
  for (float s : samples()) p = std::max(p, std::fabs(s));
  return p;
}

float AudioClip::rms() const {
  const std::vector<float>& all = samples();
  // Avoids dividing by zero.
  if (all.empty()) return 0.0f;
  double sum = 0.0;
  for (float s : all) sum += static_cast<double>(s) * s;
  return static_cast<float>(std::sqrt(sum / static_cast<double>(all.size())));
}

AudioClipRef makeClip(std::string name, std::vector<float> samples, int sampleRate) {
  return std::make_shared<const AudioClip>(std::move(name), std::move(samples), sampleRate);
}

AudioClipRef makeClipFromRecipe(std::string name, int frames, int sampleRate,
                                std::function<std::vector<float>()> make) {
  return std::make_shared<const AudioClip>(std::move(name), frames, sampleRate, std::move(make));
}

}  // namespace zv
