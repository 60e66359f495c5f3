/*
 * Plays named clips on one object, with one layer per clip. advance() measures game time since
 * clock_, moves the layers, starts queued clips and then sends the events it passed. Commands that
 * play, fade or stop call it before they change a layer, and getters that depend on time call it
 * before they read, so both act on the present moment. animate() runs once per frame, does the
 * first automatic play and hands the layers to mixer_, which writes the bones.
 */
#include "platform/anim/animation.hpp"

#include <algorithm>
#include <limits>

#include "platform/anim/anim_system.hpp"
#include "platform/engine/engine.hpp"
#include "platform/log/log.hpp"
#include "platform/object/register.hpp"
#include "platform/schedule/messages.hpp"

ZV_REGISTER_AS(zv::Animation, "Animation") {
  b.op("Play", &zv::Animation::PlayOp);
  b.op("CrossFade", &zv::Animation::CrossFadeOp);
  b.op("PlayQueued", &zv::Animation::PlayQueuedOp);
  b.op("Stop", &zv::Animation::StopOp);
  b.field("cullingType", &zv::Animation::cullingType);
  b.field("playAutomatically", &zv::Animation::playAutomatically);
  b.field("defaultClip", &zv::Animation::defaultClip);
  b.field("speed", &zv::Animation::speed);
}

namespace zv {

namespace {

void halt(ClipLayer& l) {
  l.playing = false;
  l.finished = false;
  l.stopWhenFaded = false;
  l.time = 0.0f;
  l.weight = l.targetWeight = 0.0f;
  l.fadeRate = 0.0f;
}

// Asking for a clip the object lacks is a set-up slip worth seeing, not a
// reason to stop: the call reports it and does nothing.
bool warnNoClip(Log& log, std::string_view name, const GameObject& obj) {
  log.warning("Animation: no clip \"" + std::string(name) + "\" on " + obj.name());
  return false;
}

}  // namespace

void Animation::addClip(AnimClipRef clip, std::string name) {
  if (!clip) return;
  if (name.empty()) name = clip->name;
  // A taken name reuses its layer, so names stay unique and the new clip inherits the old one's
  // time, weight and speed.
  if (ClipLayer* l = layer(name)) {
    mixer_.settle();  // a waiting pose reads the clip it was made with
    l->clip = std::move(clip);
    l->bound = false;
    return;
  }
  ClipLayer l;
  l.name = std::move(name);
  l.clip = std::move(clip);
  layers_.push_back(std::move(l));
}

ClipLayer* Animation::layer(std::string_view name) const {
  for (auto& l : layers_)
    if (l.name == name) return &l;
  return nullptr;
}

bool Animation::hasClip(std::string_view name) const { return layer(name) != nullptr; }

AnimClipRef Animation::getClip(std::string_view name) const {
  ClipLayer* l = layer(name);
  return l ? l->clip : nullptr;
}

std::vector<std::string> Animation::clipNames() const {
  std::vector<std::string> out;
  for (auto& l : layers_) out.push_back(l.name);
  return out;
}

void Animation::advance() const {
  Engine* e = Engine::currentOrNull();
  if (!e) return;
  const double now = e->time().time();
  // A clock below 0 has not been set yet: the first call only notes the time, or the clips would
  // jump by the whole game time so far. While disabled the clock still follows, so the time off is
  // not played later.
  if (clock_ < 0.0 || !isActiveAndEnabled()) {
    clock_ = std::max(clock_, now);
    return;
  }
  // Inside a physics step game time reads the step's time, which trails the
  // frame's; the clock never runs backwards.
  if (now <= clock_) return;
  const float dt = static_cast<float>(now - clock_) * std::max(speed, 0.0f);
  // Set before anything is sent below, so a receiver that calls back into the player does not
  // advance the layers a second time.
  clock_ = now;
  std::vector<std::string> fired;
  float leftover = std::numeric_limits<float>::max();
  bool someFinished = false;
  for (auto& l : layers_) {
    if (!layerAdvances(l)) continue;
    const bool was = l.playing;
    advanceLayer(l, dt, &fired);
    if (was && l.finished && !l.playing) {
      someFinished = true;
      // The overrun in clip seconds, divided by the clip's speed to get back to the units of dt: a
      // 1.0 s clip at speed 2 that stands at 1.5 gives 0.25. The smallest is kept, as it belongs
      // to the clip that ended last, when the queue became free.
      float over = (l.time - l.length()) / std::max(l.speed, 1e-6f);
      leftover = std::min(leftover, std::max(over, 0.0f));
    }
  }
  if (!queue_.empty()) {
    bool busy = std::any_of(layers_.begin(), layers_.end(),
                            [](const ClipLayer& l) { return l.playing && !l.stopWhenFaded; });
    if (!busy) startQueued(someFinished ? leftover : 0.0f);
  }
  // Sent last, because a receiver may play or stop clips and so change the layers and queue walked
  // above.
  for (const auto& op : fired) sendMessage(gameObject(), op);
}

void Animation::startQueued(float leftover) const {
  // Several short clips can run out within one long frame; each takes the
  // time the one before it left over.
  while (!queue_.empty()) {
    std::string next = queue_.front();
    queue_.erase(queue_.begin());
    ClipLayer* l = layer(next);
    if (!l) continue;
    for (auto& other : layers_)
      if (&other != l) halt(other);
    l->restart();
    advanceLayer(*l, leftover, nullptr);
    // With 0.5 s left over, a once clip of 0.2 s at speed 1 ends here and hands 0.3 s to the next;
    // a clip still playing ends the chain.
    if (l->playing) return;
    leftover = std::max((l->time - l->length()) / std::max(l->speed, 1e-6f), 0.0f);
  }
}

bool Animation::play(std::string_view name) {
  advance();
  autoPlayed_ = true;
  ClipLayer* l = layer(name);
  if (!l) return warnNoClip(engine().log(), name, gameObject());
  for (auto& other : layers_)
    if (&other != l) halt(other);
  queue_.clear();
  // Only a clip that is not on its way out keeps its time; one being faded out starts over.
  if (l->playing && !l->stopWhenFaded) {
    l->weight = l->targetWeight = 1.0f;
    l->fadeRate = 0.0f;
  } else {
    l->restart();
  }
  return true;
}

bool Animation::play() {
  if (!defaultClip.empty()) return play(defaultClip);
  if (layers_.empty()) return false;
  // The name is copied since play(name) advances first, and an event receiver may change the
  // layers a view would point into.
  return play(std::string(layers_.front().name));
}

bool Animation::crossFade(std::string_view name, float fadeLength) {
  if (fadeLength <= 0.0f) return play(name);
  advance();
  autoPlayed_ = true;
  ClipLayer* l = layer(name);
  if (!l) return warnNoClip(engine().log(), name, gameObject());
  const float rate = 1.0f / fadeLength;
  for (auto& other : layers_) {
    // A once clip that ran out can still hold its last pose by its weight, so it has to be faded
    // like a playing one.
    if (&other == l || (!other.playing && !(other.finished && other.weight > 0.0f))) continue;
    other.targetWeight = 0.0f;
    other.fadeRate = rate;
    other.stopWhenFaded = true;
  }
  queue_.clear();
  if (!l->playing) {
    l->time = 0.0f;
    l->weight = 0.0f;
    l->playing = true;
    l->finished = false;
  }
  l->targetWeight = 1.0f;
  l->fadeRate = rate;
  l->stopWhenFaded = false;
  // Nothing to fade from: the clip shows at full weight at once.
  bool others = std::any_of(layers_.begin(), layers_.end(),
                            [l](const ClipLayer& o) { return &o != l && o.weight > 0.0f; });
  if (!others && l->weight <= 0.0f) l->weight = 1.0f;
  return true;
}

bool Animation::blend(std::string_view name, float targetWeight, float fadeLength) {
  advance();
  autoPlayed_ = true;
  ClipLayer* l = layer(name);
  if (!l) return false;
  if (!l->playing) {
    l->time = 0.0f;
    l->weight = 0.0f;
    l->playing = true;
    l->finished = false;
  }
  l->targetWeight = std::max(targetWeight, 0.0f);
  l->fadeRate = fadeLength > 0.0f ? 1.0f / fadeLength : 0.0f;
  if (fadeLength <= 0.0f) l->weight = l->targetWeight;
  l->stopWhenFaded = l->targetWeight <= 0.0f;
  return true;
}

bool Animation::playQueued(std::string_view name) {
  advance();
  autoPlayed_ = true;
  if (!layer(name)) {
    engine().log().warning("Animation: no clip \"" + std::string(name) + "\" on " + gameObject().name());
    return false;
  }
  bool busy = std::any_of(layers_.begin(), layers_.end(),
                          [](const ClipLayer& l) { return l.playing && !l.stopWhenFaded; });
  queue_.emplace_back(name);
  if (!busy) startQueued(0.0f);
  return true;
}

void Animation::stop() {
  advance();
  autoPlayed_ = true;
  for (auto& l : layers_) halt(l);
  queue_.clear();
}

void Animation::stop(std::string_view name) {
  advance();
  // The queue stays, so halting the last busy clip lets a later advance() start the next queued
  // one.
  if (ClipLayer* l = layer(name)) halt(*l);
}

bool Animation::isPlaying(std::string_view name) const {
  advance();
  ClipLayer* l = layer(name);
  return l && l->playing;
}

bool Animation::isPlaying() const {
  advance();
  return std::any_of(layers_.begin(), layers_.end(), [](const ClipLayer& l) { return l.playing; });
}

float Animation::normalizedTime(std::string_view name) const {
  advance();
  ClipLayer* l = layer(name);
  return l ? l->normalizedTime() : 0.0f;
}

void Animation::setNormalizedTime(std::string_view name, float t) {
  advance();
  if (ClipLayer* l = layer(name)) {
    // Moves the time only: 0.5 on a 2 s clip gives 1.0, and a clip that is not playing stays so.
    l->time = t * l->length();
    l->finished = false;
  }
}

float Animation::time(std::string_view name) const {
  advance();
  ClipLayer* l = layer(name);
  return l ? l->time : 0.0f;
}

float Animation::length(std::string_view name) const {
  ClipLayer* l = layer(name);
  return l ? l->length() : 0.0f;
}

float Animation::weight(std::string_view name) const {
  advance();
  ClipLayer* l = layer(name);
  return l ? l->weight : 0.0f;
}

void Animation::setSpeed(std::string_view name, float s) {
  advance();
  if (ClipLayer* l = layer(name)) l->speed = s;
}

float Animation::clipSpeed(std::string_view name) const {
  ClipLayer* l = layer(name);
  return l ? l->speed : 0.0f;
}

std::string Animation::currentClip() const {
  advance();
  const ClipLayer* best = nullptr;
  // During a cross-fade this names the incoming clip from the start, as its target is 1 against 0;
  // on a tie the clip added first wins.
  for (auto& l : layers_)
    if (l.playing && (!best || l.targetWeight > best->targetWeight)) best = &l;
  return best ? best->name : std::string();
}

void Animation::sample() {
  advance();
  mixer_.apply(gameObject(), layers_);
}

void Animation::animate() {
  if (!autoPlayed_) {
    // Set whether or not something plays, so clips added after the first pass do not start by
    // themselves.
    autoPlayed_ = true;
    if (playAutomatically && !layers_.empty() && !isPlaying()) play();
  }
  advance();
  if (cullingType == AnimationCulling::BasedOnRenderers && !anyRendererVisible(gameObject())) return;
  mixer_.apply(gameObject(), layers_);
}

void Animation::onEnable() {
  // Skips the time spent disabled: a clock left at 5 is raised to 8 when re-enabled at 8, so the
  // clips do not jump 3 s.
  if (Engine* e = Engine::currentOrNull()) clock_ = std::max(clock_, e->time().time());
  world().system<AnimationSystem>().add(*this);
}

void Animation::onDisable() {
  if (AnimationSystem* s = world().findSystem<AnimationSystem>()) s->remove(*this);
}

}  // namespace zv
