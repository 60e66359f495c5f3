// The walkers that patrol a route on a navigation agent, pause at points,
// flee to the mission's escape point when the crowd is alarmed and fall dead
// when a bullet touches them. Every member of the family runs the same steps;
// what tells them apart is a PatrolRules value that each member's constructor
// fills in, never code of its own.
#pragma once

#include <string>
#include <vector>

#include "platform/math/math.hpp"
#include "platform/object/component.hpp"
#include "platform/object/prefab.hpp"

namespace zv {
class Animator;
class NavMeshAgent;
}  // namespace zv

class WayPoints;

// How a walker answers the crowd alarm, each frame while it holds.
enum class AlarmReaction {
  LookThenRun,  // "scaredlook" at once, the run to the escape point 5 s later
  RunAtOnce,    // straight to the escape point, no look
  Ignore,       // the alarm is not read at all
};

struct PatrolRules {
  // The tag of the escape point searched at start; empty: none.
  std::string (*escapeTag)() = nullptr;
  // Fired when a pause begins; empty: none.
  std::string (*pauseTrigger)() = nullptr;
  AlarmReaction alarm = AlarmReaction::LookThenRun;
  // False: stands still ("idle") until alarmed and never starts a route.
  bool patrols = true;
  // The walker's route and pause stop once it is dead (bystanders); the
  // targets keep running them and let the death step undo them.
  bool walkOnlyAlive = false;
  // Touching "Finish_L1" loses the mission.
  bool finishLoses = false;
  // Touching "Blast_L7" stops the walker and blows it up; `blastLoses` also
  // loses the mission.
  bool blastExplodes = false;
  bool blastLoses = false;
  // FinishPoint marks the walker as travelling (so arrival there counts).
  bool finishTravels = true;
  // A dead body sinks into the ground 1.5 s after death.
  bool sinks = false;
};

// Seconds from death to the first sinking step, the sinking rate (units per
// second) and the base offset at which the body rests.
inline constexpr float kSinkDelay = 1.5f;
inline constexpr float kSinkRate = 0.35f;
inline constexpr float kSunkOffset = -0.8f;
// Lowers a dead body's base offset by one frame's share once sinking began.
void sinkBody(zv::NavMeshAgent* agent, bool reducebaseoffset, float dt);

class PatrolWalker : public zv::Component {
  ZV_COMPONENT(PatrolWalker)
 public:
  // A walker is this close to its destination (remaining path length) when
  // it counts as arrived.
  static constexpr float kArrivalDistance = 1.0f;
  // Walking speed after every pause.
  static constexpr float kSpeedAfterPause = 0.5f;
  // Seconds from the alarm to the run.
  static constexpr float kRunDelay = 5.0f;

  PatrolWalker() = default;
  explicit PatrolWalker(PatrolRules rules) : rules_(rules) {}

  zv::Ref<zv::GameObject> cam;
  zv::Ref<zv::NavMeshAgent> navmesh;
  bool patrolwaiting = false;
  float totalwaittime = 3.0f;
  float switchprobability = 0.2f;
  std::vector<zv::Ref<WayPoints>> patrolpoints;
  zv::Ref<WayPoints> finishpatrolpoint;
  int currentpatrolindex = 0;
  bool traveling = false;
  bool waiting = false;
  bool patrolforward = false;
  float waittimer = 0.0f;
  zv::Ref<zv::Animator> anim;
  std::vector<zv::Vec3> points;
  int destPoint = 0;
  bool isdead = false;

  const PatrolRules& rules() const { return rules_; }

  // A draw of r reverses the walking direction when r <= switchprobability.
  static bool reverses(float r, float switchprobability);
  // The index after `current` on a route of n points, walking forward or back.
  static int nextIndex(int current, int n, bool forward);

  void SetDestination();
  void ChangePatrolPoint();
  void FinishPoint();

  void start() override;
  void update() override;
  void onTriggerEnter(zv::Collider& other) override;

  // The contact rules by the other object's tag; a disabled walker's rules
  // still apply through this (the fleeing behaviour passes contacts on).
  void contact(const std::string& tag);

 protected:
  // Blows the walker up: the template appears where it stood and goes 3 s
  // later; the walker's object is gone at the end of the frame.
  void blowUp(const zv::PrefabRef& explosion);
  virtual void explodeNow() {}
  // Set by the members that keep a sinking flag of their own.
  virtual bool* sinkingFlag() { return nullptr; }
  void fire(const std::string& trigger);

 private:
  void arrivalStep();
  void pauseStep();
  void alarmStep();
  void deathStep();

  PatrolRules rules_;
  bool inert_ = false;       // no agent: the walker does nothing at all
  bool fleeing_ = false;     // the delayed run has happened; it is repeated each frame
  bool blownUp_ = false;
};

// ---- the members -------------------------------------------------------------

class Target_L1 : public PatrolWalker {
  ZV_COMPONENT(Target_L1)
 public:
  Target_L1();
  // Walks (not runs) to the escape point; for animation events.
  void lastpoint();
};

class Target_L2 : public PatrolWalker {
  ZV_COMPONENT(Target_L2)
 public:
  Target_L2();
};

class Target_L4 : public PatrolWalker {
  ZV_COMPONENT(Target_L4)
 public:
  Target_L4();
};

class Target_L5 : public PatrolWalker {
  ZV_COMPONENT(Target_L5)
 public:
  Target_L5();
};

class TargetSuicider_L7 : public PatrolWalker {
  ZV_COMPONENT(TargetSuicider_L7)
 public:
  TargetSuicider_L7();
  bool once = false;
  zv::PrefabRef explosion;
  void explode() { blowUp(explosion); }

 protected:
  void explodeNow() override { explode(); }
};

class A1_L1_Script : public PatrolWalker {
  ZV_COMPONENT(A1_L1_Script)
 public:
  A1_L1_Script();
};

class A1_L2_Script : public PatrolWalker {
  ZV_COMPONENT(A1_L2_Script)
 public:
  A1_L2_Script();
};

class Audiences_L5 : public PatrolWalker {
  ZV_COMPONENT(Audiences_L5)
 public:
  Audiences_L5();
};

// The escape tags by mission, from its row: the bystanders' and, where the
// row lets them flee, the standing watchers'.
std::string crowdEscapeTag(int mission);
std::string watcherEscapeTag(int mission);
// The trigger a walking bystander fires at each of its points ("idle" outside the table).
std::string bystanderPause(int mission);
