// The clip player: named clips on one object, played, cross-faded and queued,
// sampled onto the object's bones after every component's frame step
// (AnimationSystem). Its clock is game time times `speed`, read exactly at the
// moment of each call: a clip played at game time T reports clip time
// (t - T) * speed at game time t, whether asked in a frame step or by the
// sampler. A time scale of 0 therefore freezes it; a disabled player or one
// on an inactive object does not advance.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/anim_clip.hpp"
#include "platform/anim/pose_mixer.hpp"
#include "platform/object/component.hpp"

namespace zv {

enum class AnimationCulling {
  AlwaysAnimate = 0,     // poses are written whether or not anything sees them
  BasedOnRenderers = 1,  // time runs on, but bones are left alone while no
                         // renderer under the object is in the main camera's view
};

class Animation : public Component {
  ZV_COMPONENT(Animation)
 public:
  AnimationCulling cullingType = AnimationCulling::AlwaysAnimate;
  bool playAutomatically = true;  // plays `defaultClip` when first enabled
  std::string defaultClip;        // empty: the first clip added
  float speed = 1.0f;             // multiplies every clip's speed

  // Adds (or replaces) a clip; `name` defaults to the clip's own name.
  void addClip(AnimClipRef clip, std::string name = {});
  bool hasClip(std::string_view name) const;
  AnimClipRef getClip(std::string_view name) const;
  std::vector<std::string> clipNames() const;

  // Plays `name` at full weight and stops every other clip and the queue.
  // A clip that is already playing goes on from where it is. False (and a
  // warning) for a name the player does not have.
  bool play(std::string_view name);
  bool play();  // the default clip
  // Fades `name` in to weight 1 and every other clip out over `fadeLength`
  // seconds; the ones faded out stop. A clip not playing starts from 0.
  bool crossFade(std::string_view name, float fadeLength = 0.3f);
  // Fades `name` towards `targetWeight` without touching the others.
  bool blend(std::string_view name, float targetWeight = 1.0f, float fadeLength = 0.3f);
  // Plays `name` once everything now playing has finished (at once if
  // nothing plays). A looping clip never finishes, so it holds the queue.
  bool playQueued(std::string_view name);
  void stop();                       // every clip and the queue; times back to 0
  void stop(std::string_view name);  // that clip; its time back to 0

  bool isPlaying(std::string_view name) const;
  bool isPlaying() const;  // any clip
  // 0..1 over a once clip, held at 1 after it ran out until it is played or
  // stopped again; a looping clip keeps counting (2.5 = halfway through the
  // third round). 0 for a clip that is not playing or not known.
  float normalizedTime(std::string_view name) const;
  void setNormalizedTime(std::string_view name, float t);
  float time(std::string_view name) const;  // clip seconds since it started
  float length(std::string_view name) const;
  float weight(std::string_view name) const;
  void setSpeed(std::string_view name, float s);
  float clipSpeed(std::string_view name) const;
  // The playing clip with the highest target weight; empty when none plays.
  std::string currentClip() const;
  size_t queuedCount() const { return queue_.size(); }

  // Brings the clock to the current game time and writes the pose now.
  void sample();

  // Engine side: the clock catches up with game time (the getters call it).
  void advance() const;
  void animate();  // AnimationSystem, once per frame

  void onEnable() override;
  void onDisable() override;

  // By name (scripts, buttons, delayed calls).
  void PlayOp(std::string name) { play(name); }
  void CrossFadeOp(std::string name) { crossFade(name); }
  void PlayQueuedOp(std::string name) { playQueued(name); }
  void StopOp() { stop(); }

 private:
  ClipLayer* layer(std::string_view name) const;
  void startQueued(float leftover) const;
  bool visible() const;

  mutable ClipLayers layers_;
  mutable std::vector<std::string> queue_;
  mutable double clock_ = -1.0;  // game time the layers were last advanced to
  mutable PoseMixer mixer_;
  bool autoPlayed_ = false;
};

}  // namespace zv
