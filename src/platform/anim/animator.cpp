/*
 * Runs a state machine in which a state's index in controller->states is also its index in layers_
 * and the value of current_. ensureStarted() builds the layers when the controller changes and
 * enters the default state. Triggers, parameter changes, explicit calls and clips that run out
 * lead to enter(), which sets the fades, makes the state current and runs the hooks. advance()
 * itself only moves clip times and sends events, so getters can call it. animate() ties this
 * together once per frame and writes the pose last.
 */
#include "platform/anim/animator.hpp"

#include <algorithm>

#include "platform/anim/anim_system.hpp"
#include "platform/engine/engine.hpp"
#include "platform/log/log.hpp"
#include "platform/object/register.hpp"
#include "platform/schedule/messages.hpp"

ZV_REGISTER_AS(zv::Animator, "Animator") {
  b.op("SetTrigger", &zv::Animator::SetTriggerOp);
  b.op("Play", &zv::Animator::PlayOp);
  b.getter("state", &zv::Animator::currentStateName);
  b.getter("lastTrigger", &zv::Animator::lastTrigger);
  b.getter("inTransition", &zv::Animator::isInTransition);
  b.getter("normalizedTime", &zv::Animator::normalizedTime);
  b.field("speed", &zv::Animator::speed);
  b.field("cullingMode", &zv::Animator::cullingMode);
}

namespace zv {

namespace {

constexpr size_t kHistory = 32;
// Enter hooks may fire triggers themselves; a machine whose hooks keep
// bouncing between states is cut off rather than allowed to recurse forever.
constexpr int kMaxEnterDepth = 8;

}  // namespace

// ---- controller -------------------------------------------------------------

AnimatorState& AnimatorController::addState(std::string n, AnimClipRef clip) {
  AnimatorState s;
  s.name = std::move(n);
  s.clip = std::move(clip);
  states.push_back(std::move(s));
  // The reference points into the vector, so it holds only until the next state is added.
  return states.back();
}

AnimatorTransition& AnimatorController::addAnyStateTransition(std::string trigger, std::string to, float duration) {
  AnimatorTransition t;
  t.to = std::move(to);
  t.trigger = std::move(trigger);
  t.duration = duration;
  transitions.push_back(std::move(t));
  return transitions.back();
}

AnimatorTransition& AnimatorController::addTransition(std::string from, std::string to, std::string trigger,
                                                      float duration) {
  AnimatorTransition& t = addAnyStateTransition(std::move(trigger), std::move(to), duration);
  t.from = std::move(from);
  return t;
}

const AnimatorState* AnimatorController::findState(std::string_view n) const {
  int i = stateIndex(n);
  return i < 0 ? nullptr : &states[static_cast<size_t>(i)];
}

int AnimatorController::stateIndex(std::string_view n) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == n) return static_cast<int>(i);
  return -1;
}

// ---- animator ----------------------------------------------------------------

void Animator::setController(AnimatorControllerRef c) {
  controller = std::move(c);
  ensureStarted();
}

void Animator::ensureStarted() {
  // Compared by pointer, so setting the same controller again does not restart it, and one
  // assigned straight to the public field is picked up at the next call.
  if (!controller || layersFor_ == controller.get()) return;
  // Marked before the default state is entered below, so its hooks can call back in here without
  // starting it again.
  layersFor_ = controller.get();
  mixer_.settle();  // a waiting pose reads the layers it was made with
  layers_.clear();
  pendingExit_.clear();
  current_ = -1;
  for (const auto& s : controller->states) {
    ClipLayer l;
    l.name = s.name;
    l.clip = s.clip;
    l.speed = s.speed;
    layers_.push_back(std::move(l));
  }
  if (controller->states.empty()) return;
  int first = controller->defaultState.empty() ? 0 : controller->stateIndex(controller->defaultState);
  if (first < 0) {
    engine().log().warning("Animator: default state \"" + controller->defaultState + "\" is missing in " +
                           controller->name);
    first = 0;
  }
  enter(first, 0.0f, true);
}

void Animator::advance() const {
  if (Engine* e = Engine::currentOrNull()) advanceTo(e->time().time());
}

void Animator::advanceTo(double now) const {
  if (clock_ < 0.0 || !isActiveAndEnabled()) {
    clock_ = std::max(clock_, now);
    return;
  }
  if (now <= clock_) return;
  const float dt = static_cast<float>(now - clock_) * std::max(speed, 0.0f);
  clock_ = now;
  std::vector<std::string> fired;
  for (size_t i = 0; i < layers_.size(); ++i) {
    ClipLayer& l = layers_[i];
    if (!layerAdvances(l)) continue;
    const bool was = l.playing;
    advanceLayer(l, dt, static_cast<int>(i) == current_ ? &fired : nullptr);
    // Only noted here: getters reach this code too, and a read should not switch states. animate()
    // acts on it.
    if (was && l.finished && static_cast<int>(i) == current_) pendingExit_.push_back(static_cast<int>(i));
  }
  // Waits for the loop to end, because a receiver may fire a trigger, and enter() rewrites the
  // layers.
  for (const auto& op : fired) sendMessage(gameObject(), op);
}

// Needs a valid index and layers_ built for the present controller. A duration of 0 or the very
// first entry cuts to the state; otherwise the weights fade. With restart the clip begins at 0 and
// the hooks run; without it a state still fading out is resumed.
void Animator::enter(int s, float duration, bool restart) {
  AnimatorControllerRef keep = controller;  // a hook may swap the controller
  const AnimatorState& st = keep->states[static_cast<size_t>(s)];
  ClipLayer& target = layers_[static_cast<size_t>(s)];
  const bool first = current_ < 0;
  // Behaviours that fire two triggers in one frame ("scaredlook" from the
  // frame step, "run" from a delayed call) bounce between two states every
  // frame. A state taken up again before it has faded out therefore goes on
  // where it was, as if never left: no restart, no enter hooks.
  const bool resumed = !first && !restart && s != current_ && target.weight > 0.0f &&
                       (target.playing || target.finished);
  if (duration <= 0.0f || first) {
    for (size_t i = 0; i < layers_.size(); ++i) {
      if (static_cast<int>(i) == s) continue;
      ClipLayer& o = layers_[i];
      o.playing = o.finished = o.stopWhenFaded = false;
      o.time = o.weight = o.targetWeight = 0.0f;
    }
    if (resumed) {
      target.weight = target.targetWeight = 1.0f;
      target.fadeRate = 0.0f;
      target.stopWhenFaded = false;
    } else {
      target.restart();
      target.playing = target.clip != nullptr;
    }
  } else {
    const float rate = 1.0f / duration;
    for (size_t i = 0; i < layers_.size(); ++i) {
      if (static_cast<int>(i) == s) continue;
      ClipLayer& o = layers_[i];
      if (o.weight <= 0.0f && !o.playing) continue;
      o.targetWeight = 0.0f;
      o.fadeRate = rate;
      o.stopWhenFaded = true;
    }
    // A resumed state keeps its time and weight: taken up at 0.4 with a duration of 0.25, the rate
    // is 4 and the missing 0.6 takes 0.15 s.
    if (!resumed) {
      target.time = 0.0f;
      target.finished = false;
      target.playing = target.clip != nullptr;
    }
    target.targetWeight = 1.0f;
    target.fadeRate = rate;
    target.stopWhenFaded = false;
  }
  current_ = s;
  // An exit noted for the old state must not be taken from the new one.
  pendingExit_.clear();
  if (resumed) return;
  history_.push_back(st.name);
  if (history_.size() > kHistory) history_.erase(history_.begin());

  // Eight nested entries run their hooks; the ninth still becomes current and is recorded, but its
  // hooks are left out, which ends the chain.
  if (enterDepth_ >= kMaxEnterDepth) {
    engine().log().warning("Animator: state hooks keep switching states on " + gameObject().name() +
                           "; stopped at \"" + st.name + "\"");
    return;
  }
  ++enterDepth_;
  const std::string name = st.name;
  // From here a hook may swap the controller and rebuild layers_, so target may no longer hold; st
  // lives on through keep. If a hook moves the machine on, the remaining hooks still run with this
  // state's name.
  if (st.onEnter) st.onEnter(*this);
  if (!st.enterMessage.empty()) sendMessage(gameObject(), st.enterMessage, Value{name});
  std::vector<Hook> hooks = hooks_;  // a hook may add or remove hooks
  for (auto& h : hooks)
    if (h.state.empty() || h.state == name) h.fn(*this, name);
  --enterDepth_;
}

bool Animator::conditionsHold(const AnimatorTransition& t) const {
  // A parameter never set reads as false or 0, so IfNot, or Less than 1, holds for it. A float
  // hides an int of the same name. With no conditions the answer is true.
  for (const auto& c : t.conditions) {
    auto b = bools_.find(c.parameter);
    const bool bv = b != bools_.end() && b->second;
    float v = 0.0f;
    if (auto f = floats_.find(c.parameter); f != floats_.end()) v = f->second;
    else if (auto i = ints_.find(c.parameter); i != ints_.end()) v = static_cast<float>(i->second);
    bool ok = false;
    switch (c.mode) {
      case ConditionMode::If: ok = bv; break;
      case ConditionMode::IfNot: ok = !bv; break;
      case ConditionMode::Greater: ok = v > c.threshold; break;
      case ConditionMode::Less: ok = v < c.threshold; break;
      case ConditionMode::Equals: ok = v == c.threshold; break;
      case ConditionMode::NotEqual: ok = v != c.threshold; break;
    }
    if (!ok) return false;
  }
  return true;
}

void Animator::setTrigger(std::string_view trigger) {
  lastTrigger_ = trigger;
  if (auto it = firedCounts_.find(trigger); it != firedCounts_.end()) ++it->second;
  else firedCounts_.emplace(std::string(trigger), 1);
  ensureStarted();
  if (!controller || current_ < 0) return;
  const AnimatorState& cur = controller->states[static_cast<size_t>(current_)];
  for (const auto& t : controller->transitions) {
    if (t.trigger.empty() || t.trigger != trigger) continue;
    // An empty from works only if the current state lets itself be left that way; a state with
    // leaveOnAnyState off still answers transitions that name it.
    if (t.from.empty() ? !cur.leaveOnAnyState : t.from != cur.name) continue;
    if (!conditionsHold(t)) continue;
    const int to = controller->stateIndex(t.to);
    if (to < 0) {
      engine().log().warning("Animator: transition to a missing state \"" + t.to + "\" in " + controller->name);
      continue;
    }
    // A transition back into the state already entered is passed over, so a
    // later one (the state's own, say) may still answer.
    if (to == current_ && !t.canTransitionToSelf) continue;
    // Plays the old state up to this moment, so the fade starts from now and not from the last
    // frame.
    advance();
    enter(to, t.duration, to == current_);
    return;
  }
}

int Animator::firedCount(std::string_view trigger) const {
  auto it = firedCounts_.find(trigger);
  return it == firedCounts_.end() ? 0 : it->second;
}

void Animator::resetTrigger(std::string_view) {}

void Animator::checkConditions() {
  if (!controller || current_ < 0) return;
  // One step per call: a machine whose conditions chain moves one state a frame.
  const AnimatorState& cur = controller->states[static_cast<size_t>(current_)];
  for (const auto& t : controller->transitions) {
    // Those with a trigger belong to setTrigger(). One with neither trigger nor conditions is
    // never taken.
    if (!t.trigger.empty() || t.conditions.empty()) continue;
    if (t.from.empty() ? !cur.leaveOnAnyState : t.from != cur.name) continue;
    int to = controller->stateIndex(t.to);
    // The current state is passed over whatever canTransitionToSelf says, since conditions that
    // keep holding would restart it every frame.
    if (to < 0 || to == current_) continue;
    if (!conditionsHold(t)) continue;
    advance();
    enter(to, t.duration, false);
    return;
  }
}

void Animator::setBool(std::string_view n, bool v) {
  // Stored before the start, so the default state's hooks already see the value; setFloat() and
  // setInteger() keep the same order.
  bools_[std::string(n)] = v;
  ensureStarted();
  checkConditions();
}

bool Animator::getBool(std::string_view n) const {
  auto it = bools_.find(n);
  return it != bools_.end() && it->second;
}

void Animator::setFloat(std::string_view n, float v) {
  floats_[std::string(n)] = v;
  ensureStarted();
  checkConditions();
}

float Animator::getFloat(std::string_view n) const {
  auto it = floats_.find(n);
  return it == floats_.end() ? 0.0f : it->second;
}

void Animator::setInteger(std::string_view n, int v) {
  ints_[std::string(n)] = v;
  ensureStarted();
  checkConditions();
}

int Animator::getInteger(std::string_view n) const {
  auto it = ints_.find(n);
  return it == ints_.end() ? 0 : it->second;
}

std::string Animator::currentStateName() const {
  // The first question may enter the default state and run its hooks, hence the cast in a const
  // getter.
  const_cast<Animator*>(this)->ensureStarted();
  if (!controller || current_ < 0) return {};
  return controller->states[static_cast<size_t>(current_)].name;
}

bool Animator::isInState(std::string_view n) const { return currentStateName() == n; }

bool Animator::isInTransition() const {
  const_cast<Animator*>(this)->ensureStarted();
  advance();
  for (size_t i = 0; i < layers_.size(); ++i) {
    const ClipLayer& l = layers_[i];
    // The current state counts while its clip is below full weight, another one as long as it has
    // weight left.
    if (static_cast<int>(i) == current_ ? l.weight < 1.0f && l.clip : l.weight > 0.0f) return true;
  }
  return false;
}

float Animator::normalizedTime() const {
  const_cast<Animator*>(this)->ensureStarted();
  advance();
  if (current_ < 0) return 0.0f;
  return layers_[static_cast<size_t>(current_)].normalizedTime();
}

void Animator::play(std::string_view state) { crossFade(state, 0.0f); }

void Animator::crossFade(std::string_view state, float duration) {
  // On a fresh animator this first enters the default state with its hooks, and only then the one
  // asked for.
  ensureStarted();
  if (!controller) return;
  int s = controller->stateIndex(state);
  if (s < 0) {
    engine().log().warning("Animator: no state \"" + std::string(state) + "\" on " + gameObject().name());
    return;
  }
  advance();
  enter(s, duration, true);
}

int Animator::addEnterHook(EnterHook hook, std::string state) {
  // Ids count up from 1 and are not reused. A hook added after a state was entered is not run for
  // that entry.
  const int id = nextHookId_++;
  hooks_.push_back(Hook{id, std::move(state), std::move(hook)});
  return id;
}

void Animator::removeEnterHook(int id) {
  // enter() walks a copy, so a hook removed by an earlier one still runs for that entry.
  hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(), [id](const Hook& h) { return h.id == id; }),
               hooks_.end());
}

void Animator::animate() {
  ensureStarted();
  advance();
  // Exits come before conditions and both before the pose, so the bones get the state chosen this
  // frame.
  if (!pendingExit_.empty() && controller) {
    int s = pendingExit_.back();
    pendingExit_.clear();
    const AnimatorState& st = controller->states[static_cast<size_t>(s)];
    if (s == current_ && !st.exitState.empty()) crossFade(st.exitState, st.exitDuration);
  }
  checkConditions();
  if (cullingMode == AnimationCulling::BasedOnRenderers && !anyRendererVisible(gameObject())) return;
  mixer_.apply(gameObject(), layers_);
}

void Animator::onEnable() {
  if (Engine* e = Engine::currentOrNull()) clock_ = std::max(clock_, e->time().time());
  world().system<AnimationSystem>().add(*this);
}

void Animator::onDisable() {
  if (AnimationSystem* s = world().findSystem<AnimationSystem>()) s->remove(*this);
}

}  // namespace zv
