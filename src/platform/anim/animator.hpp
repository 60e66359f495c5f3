// The animation state machine: states that each play a clip, transitions
// fired by named triggers (setTrigger("walk")) from any state or from one
// state, each with its own cross-fade time, and hooks that run when a state is
// entered. Controllers are plain data built once and shared; the Animator on
// each object keeps its own state, parameters and clip times, on the same
// game-time clock as the clip player (animation.hpp).
//
// A trigger is acted on at once, inside setTrigger: the first transition
// that answers it from the current state is taken, the cross-fade starts and
// the enter hooks run before setTrigger returns. A trigger that nothing
// answers is dropped (it is not kept for later). A transition back into the
// current state is passed over unless it allows going to itself; that is
// what lets behaviours fire "death" or "run" every frame without restarting
// the clip. A state taken up again before its fade-out has ended (two
// triggers bouncing between two states in one frame) goes on where it was,
// without its enter hooks; a state entered and left within a frame still ran
// its hooks, so a controller keeps such pairs apart with `from` states or a
// final state where it matters.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animation.hpp"
#include "platform/anim/pose_mixer.hpp"
#include "platform/object/component.hpp"

namespace zv {

class Animator;

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

// A test of a bool, float or int parameter (ints and floats compare with
// `threshold`; If / IfNot read a bool).
struct AnimatorCondition {
  std::string parameter;
  ConditionMode mode = ConditionMode::If;
  float threshold = 0.0f;
};

struct AnimatorState {
  std::string name;
  AnimClipRef clip;     // may be empty: the state then holds the pose it got
  float speed = 1.0f;
  // Whether transitions from "any state" may leave this state. A death state
  // turns it off so that later triggers cannot stand the body back up.
  bool leaveOnAnyState = true;
  // When the clip (a once clip) has run out, cross-fade to this state.
  std::string exitState;
  float exitDuration = 0.25f;
  // Sent as a message to the animated object when the state is entered
  // (every component of it that registers the operation gets it); a receiver
  // whose operation takes a string gets the state's name.
  std::string enterMessage;
  std::function<void(Animator&)> onEnter;
};

struct AnimatorTransition {
  std::string from;     // empty: from any state
  std::string to;
  std::string trigger;  // empty: taken as soon as every condition holds
  std::vector<AnimatorCondition> conditions;
  float duration = 0.25f;  // cross-fade seconds
  bool canTransitionToSelf = false;
};

class AnimatorController {
 public:
  std::string name;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;  // earlier ones win
  std::string defaultState;                      // empty: the first state

  AnimatorState& addState(std::string name, AnimClipRef clip = nullptr);
  AnimatorTransition& addAnyStateTransition(std::string trigger, std::string to, float duration = 0.25f);
  AnimatorTransition& addTransition(std::string from, std::string to, std::string trigger,
                                    float duration = 0.25f);
  const AnimatorState* findState(std::string_view name) const;
  int stateIndex(std::string_view name) const;  // -1 when absent
};

using AnimatorControllerRef = std::shared_ptr<const AnimatorController>;

class Animator : public Component {
  ZV_COMPONENT(Animator)
 public:
  AnimatorControllerRef controller;
  float speed = 1.0f;
  AnimationCulling cullingMode = AnimationCulling::AlwaysAnimate;

  // Swaps the controller; the default state is entered (with its hooks).
  void setController(AnimatorControllerRef c);

  void setTrigger(std::string_view name);
  void resetTrigger(std::string_view name);  // triggers are never kept, so nothing to take back
  void setBool(std::string_view name, bool v);
  bool getBool(std::string_view name) const;
  void setFloat(std::string_view name, float v);
  float getFloat(std::string_view name) const;
  void setInteger(std::string_view name, int v);
  int getInteger(std::string_view name) const;

  // The state last entered (the target of a cross-fade still running).
  std::string currentStateName() const;
  bool isInState(std::string_view name) const;
  bool isInTransition() const;
  // Of the current state's clip, as Animation::normalizedTime.
  float normalizedTime() const;
  // How often each trigger was fired, and the last one, whatever the machine
  // made of them: what a behaviour asked for, for its tests and the log.
  int firedCount(std::string_view trigger) const;
  const std::string& lastTrigger() const { return lastTrigger_; }
  // Every state entered (hooks run) so far, oldest first, the last 32.
  const std::vector<std::string>& stateHistory() const {
    const_cast<Animator*>(this)->ensureStarted();
    return history_;
  }

  // Jumps to a state (duration 0) or fades into it from the top, with its
  // enter hooks, whether or not it is the current state.
  void play(std::string_view state);
  void crossFade(std::string_view state, float duration);

  // A hook for one state (or, with an empty name, every state), run after
  // the state's own hooks; returns an id for removeEnterHook.
  using EnterHook = std::function<void(Animator&, const std::string& state)>;
  int addEnterHook(EnterHook hook, std::string state = {});
  void removeEnterHook(int id);

  // Engine side.
  void advance() const;
  void advanceTo(double gameTime) const;
  void animate();

  void onEnable() override;
  void onDisable() override;

  // By name (scripts, buttons, animation events).
  void SetTriggerOp(std::string name) { setTrigger(name); }
  void PlayOp(std::string state) { play(state); }

 private:
  void ensureStarted();
  void enter(int state, float duration, bool restart);
  void checkConditions();
  bool conditionsHold(const AnimatorTransition& t) const;
  bool visible() const;

  struct Hook {
    int id;
    std::string state;
    EnterHook fn;
  };
  mutable ClipLayers layers_;  // one per controller state
  mutable double clock_ = -1.0;
  mutable PoseMixer mixer_;
  mutable std::vector<int, PoolAllocator<int>> pendingExit_;  // states whose clip ran out
  const AnimatorController* layersFor_ = nullptr;
  int current_ = -1;
  int enterDepth_ = 0;
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, int, std::less<>> ints_;
  std::map<std::string, bool, std::less<>> bools_;
  std::vector<Hook> hooks_;
  int nextHookId_ = 1;
  std::vector<std::string> history_;
  std::map<std::string, int, std::less<>> firedCounts_;
  std::string lastTrigger_;
};

}  // namespace zv
