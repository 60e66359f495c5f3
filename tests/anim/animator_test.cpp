// The state machine: triggers, enter hooks, self-transitions, final states,
// cross-fades between states, exit states and parameter conditions.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "anim/anim_fixture.hpp"
#include "platform/object/register.hpp"

namespace {

// Stands in for the game's sound hook: a component whose registered
// operation a state sends when it is entered.
class EnterListener : public zv::Component {
  ZV_COMPONENT(EnterListener)
 public:
  // Counts entries through the form of the operation that takes no argument.
  int heard = 0;
  void OnStateEnter() { ++heard; }
};

// One that wants to know which state it was.
class NamedEnterListener : public zv::Component {
  ZV_COMPONENT(NamedEnterListener)
 public:
  // Keeps the names in order of arrival, so the test can check both how often the message came and
  // which state sent it.
  std::vector<std::string> states;
  void OnStateEnter(std::string state) { states.push_back(std::move(state)); }
};

}  // namespace

// Both listeners register under the same operation name, one without an argument and one taking
// the state's name. A single enterMessage therefore has to reach both forms on the same object.
ZV_REGISTER(EnterListener) { b.op("OnStateEnter", &EnterListener::OnStateEnter); }
ZV_REGISTER(NamedEnterListener) { b.op("OnStateEnter", &NamedEnterListener::OnStateEnter); }

namespace {

using animtest::AnimFixture;
using animtest::holdAt;
using animtest::ramp;

// idle, walk, run and a final death, each holding the arm at its own x.
zv::AnimatorControllerRef walker() {
  // The state added first, "idle", is the one the controller starts in. The arm positions 0, 1, 2
  // and 3 let a test tell from armX() alone which state, or which mix of two, is showing.
  auto c = std::make_shared<zv::AnimatorController>();
  c->name = "walker";
  c->addState("idle", holdAt("idle", 0.0f, 1.0f, zv::WrapMode::Loop));
  // Only "walk" sends a message on entry; the listeners hear nothing from the other states.
  c->addState("walk", holdAt("walk", 1.0f, 1.0f, zv::WrapMode::Loop)).enterMessage = "OnStateEnter";
  c->addState("run", holdAt("run", 2.0f, 1.0f, zv::WrapMode::Loop));
  // Turning off leaveOnAnyState is what makes death final, since all the transitions below are
  // any-state ones. ClampForever keeps its last pose.
  c->addState("death", holdAt("death", 3.0f, 1.0f, zv::WrapMode::ClampForever)).leaveOnAnyState = false;
  // The arguments are the trigger, the target state and the fade time in seconds. The differing
  // times, 0.5, 0.2 and 0, are what the fade tests count on.
  c->addAnyStateTransition("walk", "walk", 0.5f);
  c->addAnyStateTransition("run", "run", 0.2f);
  c->addAnyStateTransition("idle", "idle", 0.0f);
  c->addAnyStateTransition("death", "death", 0.0f);
  return c;
}

class AnimatorTest : public AnimFixture {
 protected:
  // The hook is added after the controller, so entering "idle" at the start is not in `entered`. A
  // test that sets its own controller later does see its start state there, because the hook stays
  // on the animator.
  AnimatorTest() : anim(root->addComponent<zv::Animator>()) {
    anim.setController(walker());
    anim.addEnterHook([this](zv::Animator&, const std::string& s) { entered.push_back(s); });
  }
  zv::Animator& anim;
  std::vector<std::string> entered;
};

// Triggers act at once, with no frame in between. The history includes the start state, while
// `entered` begins after it.
TEST_F(AnimatorTest, StartsInItsDefaultStateAndTriggersSwitchStates) {
  EXPECT_EQ(anim.currentStateName(), "idle");
  anim.setTrigger("run");
  EXPECT_TRUE(anim.isInState("run"));
  anim.setTrigger("walk");
  EXPECT_TRUE(anim.isInState("walk"));
  EXPECT_EQ(entered, (std::vector<std::string>{"run", "walk"}));
  EXPECT_EQ(anim.stateHistory(), (std::vector<std::string>{"idle", "run", "walk"}));
}

// The any-state transition to "walk" does not lead from walk to itself, so only the first of the
// 30 triggers enters it. Those 30 frames are 0.5 s of a 1 s clip, which gives the normalised time
// of 0.5; a restart would have left it near 0.
TEST_F(AnimatorTest, ATriggerFiredEveryFrameEntersItsStateOnce) {
  auto& listener = root->addComponent<EnterListener>();
  auto& named = root->addComponent<NamedEnterListener>();
  for (int i = 0; i < 30; ++i) {
    anim.setTrigger("walk");
    frames(1);
  }
  EXPECT_EQ(entered, std::vector<std::string>{"walk"});
  EXPECT_EQ(listener.heard, 1) << "the state's message reaches the object's component once";
  EXPECT_EQ(named.states, std::vector<std::string>{"walk"});
  // Not restarted either: the state's clock kept running.
  EXPECT_NEAR(anim.normalizedTime(), 0.5f, 1e-4f);
}

// Neither an unknown name nor an empty one may change the state, run a hook or touch the clock. No
// frame runs between the two readings, so they must be equal.
TEST_F(AnimatorTest, UnknownTriggerIsIgnored) {
  anim.setTrigger("run");
  frames(10);
  const float before = anim.normalizedTime();
  anim.setTrigger("dance");
  anim.setTrigger("");
  EXPECT_TRUE(anim.isInState("run"));
  EXPECT_EQ(entered, std::vector<std::string>{"run"});
  EXPECT_FLOAT_EQ(anim.normalizedTime(), before);
}

TEST_F(AnimatorTest, DeathIsFinalAndHoldsItsLastFrame) {
  anim.setTrigger("death");
  // Two seconds on a 1 s clip, well past its end, so the clamped time has to read 1.
  frames(120);
  // The behaviours of the city fire these every frame after a person died.
  for (const char* t : {"scaredlook", "run", "walk", "idle", "death"}) anim.setTrigger(t);
  frames(2);
  EXPECT_TRUE(anim.isInState("death"));
  EXPECT_EQ(entered, std::vector<std::string>{"death"});
  EXPECT_FLOAT_EQ(anim.normalizedTime(), 1.0f);
  EXPECT_FLOAT_EQ(armX(), 3.0f);
}

TEST_F(AnimatorTest, TransitionsCrossFadeOverTheirOwnTime) {
  // Lets idle write its pose first, so the fade starts from a known x of 0.
  frames(1);
  ASSERT_FLOAT_EQ(armX(), 0.0f);
  anim.setTrigger("walk");  // 0.5 s from idle (x 0) to walk (x 1)
  struct Case { float after; float x; bool fading; };
  // The fade is linear: 0.25 s of 0.5 s gives x 0.5. At exactly 0.5 s it counts as finished.
  const Case cases[] = {{0.1f, 0.2f, true}, {0.25f, 0.5f, true}, {0.5f, 1.0f, false}};
  float elapsed = 0.0f;
  for (const Case& c : cases) {
    run(c.after - elapsed);
    elapsed = c.after;
    SCOPED_TRACE(c.after);
    EXPECT_NEAR(armX(), c.x, 1e-4f);
    EXPECT_EQ(anim.isInTransition(), c.fading);
  }
  // A trigger in the middle of a fade starts a new fade from the blended pose.
  anim.setTrigger("run");  // 0.2 s to x 2
  run(0.1f);
  // Halfway through the 0.2 s fade, between x 1 and x 2.
  EXPECT_NEAR(armX(), 1.5f, 1e-4f);
  // This comes while the fade to run is only half done. With a fade time of 0 it cuts to idle at
  // once, leaving nothing of run in the pose.
  anim.setTrigger("idle");  // no fade
  frames(1);
  EXPECT_FLOAT_EQ(armX(), 0.0f);
}

TEST_F(AnimatorTest, FromStateTransitionsAnswerOnlyInThatState) {
  auto c = std::make_shared<zv::AnimatorController>();
  c->addState("Idle", holdAt("Idle", 0.0f));
  c->addState("Shoot", holdAt("Shoot", 1.0f));
  c->addState("Bolt", holdAt("Bolt", 2.0f));
  // Here the arguments are the source state, the target, the trigger and the fade time. This one
  // answers only in "Shoot".
  c->addTransition("Shoot", "Bolt", "bolt", 0.0f);
  c->addAnyStateTransition("fire", "Shoot", 0.0f);
  // Without canTransitionToSelf a second "fire" in "Shoot" would do nothing. It is set on this one
  // transition; the any-state one above keeps the default.
  c->addTransition("Shoot", "Shoot", "fire", 0.0f).canTransitionToSelf = true;
  anim.setController(c);
  // Nothing leads from "Idle" on "bolt", and the trigger is not kept for later: otherwise the
  // first "fire" would have run straight on to "Bolt" instead of staying in "Shoot".
  anim.setTrigger("bolt");
  EXPECT_TRUE(anim.isInState("Idle"));
  anim.setTrigger("fire");
  anim.setTrigger("fire");  // allowed to go to itself: entered anew
  EXPECT_EQ(entered, (std::vector<std::string>{"Idle", "Shoot", "Shoot"}));
  anim.setTrigger("bolt");
  EXPECT_TRUE(anim.isInState("Bolt"));
}

// At 0.25 s the 0.3 s clip is still running; at 0.35 s it has run out and the state moves to its
// exitState without a trigger. That move runs the enter hooks like any other, hence the second
// "Idle".
TEST_F(AnimatorTest, OnceStateMovesOnToItsExitStateWhenItsClipRunsOut) {
  auto c = std::make_shared<zv::AnimatorController>();
  c->addState("Idle", holdAt("Idle", 0.0f, 1.0f, zv::WrapMode::Loop));
  auto& shoot = c->addState("Shoot", ramp("Shoot", 0.3f));
  shoot.exitState = "Idle";
  shoot.exitDuration = 0.0f;
  c->addAnyStateTransition("shoot", "Shoot", 0.0f);
  anim.setController(c);
  anim.setTrigger("shoot");
  run(0.25f);
  EXPECT_TRUE(anim.isInState("Shoot"));
  run(0.1f);
  frames(1);
  EXPECT_TRUE(anim.isInState("Idle"));
  EXPECT_EQ(entered, (std::vector<std::string>{"Idle", "Shoot", "Idle"}));
}

TEST_F(AnimatorTest, ParameterConditionsGateTransitions) {
  auto c = std::make_shared<zv::AnimatorController>();
  c->addState("idle", holdAt("idle", 0.0f));
  c->addState("walk", holdAt("walk", 1.0f));
  c->addState("run", holdAt("run", 2.0f));
  // An empty trigger name makes the transition depend on its conditions alone, so changing a
  // parameter is enough to take it.
  auto& toRun = c->addAnyStateTransition("", "run", 0.0f);
  toRun.conditions = {{"speed", zv::ConditionMode::Greater, 3.0f}};
  auto& toWalk = c->addAnyStateTransition("go", "walk", 0.0f);
  // This one needs both the trigger "go" and the condition, so the first "go", fired before "calm"
  // is set, has no effect.
  toWalk.conditions = {{"calm", zv::ConditionMode::If, 0.0f}};
  anim.setController(c);

  anim.setTrigger("go");
  EXPECT_TRUE(anim.isInState("idle")) << "the trigger alone is not enough";
  anim.setBool("calm", true);
  anim.setTrigger("go");
  EXPECT_TRUE(anim.isInState("walk"));
  // 2 is not greater than 3, so walk stays. 4 is, and the state changes on the setFloat call
  // itself, before any frame.
  anim.setFloat("speed", 2.0f);
  EXPECT_TRUE(anim.isInState("walk"));
  anim.setFloat("speed", 4.0f);
  EXPECT_TRUE(anim.isInState("run"));
  EXPECT_FLOAT_EQ(anim.getFloat("speed"), 4.0f);
  EXPECT_TRUE(anim.getBool("calm"));
  // A parameter that was never set reads as 0.
  EXPECT_EQ(anim.getInteger("missing"), 0);
}

// Each state's hook triggers the other, so entering one leads straight back to the next. The
// animator has to break the chain, log it and still be in some state afterwards.
TEST_F(AnimatorTest, HooksThatFireTriggersCannotRecurseForever) {
  auto c = std::make_shared<zv::AnimatorController>();
  c->addState("a").onEnter = [](zv::Animator& a) { a.setTrigger("b"); };
  c->addState("b").onEnter = [](zv::Animator& a) { a.setTrigger("a"); };
  c->addAnyStateTransition("a", "a", 0.0f);
  c->addAnyStateTransition("b", "b", 0.0f);
  // Entering the start state runs its hook, so the endless switching begins inside this call and
  // the log can be checked right after it.
  anim.setController(c);
  EXPECT_TRUE(engine->log().contains("keep switching states"));
  frames(2);
  EXPECT_FALSE(anim.currentStateName().empty());
}

TEST_F(AnimatorTest, RemovedHooksAndFrozenTimeScale) {
  anim.setTrigger("walk");
  run(0.5f);
  engine->time().setTimeScale(0.0f);
  const float n = anim.normalizedTime();
  frames(30);
  EXPECT_FLOAT_EQ(anim.normalizedTime(), n);
  engine->time().setTimeScale(1.0f);

  // The last argument limits the hook to entries into "run". It is removed before that state is
  // entered, so reaching FAIL() means the removal did not take.
  int id = anim.addEnterHook([](zv::Animator&, const std::string&) { FAIL() << "removed hook ran"; }, "run");
  anim.removeEnterHook(id);
  anim.setTrigger("run");
  EXPECT_TRUE(anim.isInState("run"));
}

}  // namespace

namespace {

TEST_F(AnimatorTest, AStateTakenUpAgainMidFadeGoesOnWhereItWas) {
  // Two triggers every frame: "walk" from the frame step, then "run" from a
  // delayed call. Run comes back before it has faded out.
  anim.setTrigger("run");
  frames(1);
  // Walk's fade takes 0.5 s, so when "run" is triggered again within the same frame, run has not
  // faded out and is resumed, not entered. The hooks therefore see one run and 60 walks, 61
  // entries in all, and run's clock counts 61 frames.
  for (int i = 0; i < 60; ++i) {
    anim.setTrigger("walk");
    anim.setTrigger("run");
    frames(1);
  }
  EXPECT_TRUE(anim.isInState("run"));
  EXPECT_NEAR(anim.normalizedTime(), 61.0f / 60.0f, 1e-3f) << "the run kept its clock";
  EXPECT_FLOAT_EQ(armX(), 2.0f) << "and shows at full weight";
  EXPECT_EQ(entered.size(), 61u) << "walk, entered and left each frame, ran its hooks each time";
  EXPECT_EQ(std::count(entered.begin(), entered.end(), "run"), 1);

  // Left for good and entered after its fade has ended: a fresh entry.
  anim.setTrigger("idle");
  // 40 frames are about 0.67 s, longer than the longest fade in walker(), so nothing of run is
  // left to resume.
  frames(40);
  anim.setTrigger("run");
  EXPECT_EQ(entered.back(), "run");
  EXPECT_FLOAT_EQ(anim.normalizedTime(), 0.0f);
  EXPECT_EQ(anim.firedCount("walk"), 60);
  EXPECT_EQ(anim.lastTrigger(), "run");
}

}  // namespace
