/*
 * Drives walkers along their patrol points with a nav mesh agent, each kind shaped by the rules
 * its constructor passes in. start resolves the escape point, agent and animator and aims at the
 * first point; update then runs the arrival, pause, alarm and death steps. Arrival either begins a
 * pause or picks the next point, and the end of a pause picks it too. Contacts set isdead, which
 * the death step acts on in later updates, while the alarm is read from AudiencesArchive.
 */
#include "actors/patrol_walker.hpp"

#include <algorithm>

#include "actors/audiences_archive.hpp"
#include "actors/way_points.hpp"
#include "core/game_keys.hpp"
#include "core/missions.hpp"
#include "core/save_score.hpp"
#include "menus/levels_handler.hpp"
#include "platform/anim/animator.hpp"
#include "platform/engine/engine.hpp"
#include "platform/nav/nav_mesh_agent.hpp"
#include "platform/object/register.hpp"
#include "platform/physics/collider.hpp"
#include "platform/render/camera.hpp"

namespace {

std::string finishTag(int mission) { return tags::finish(mission); }

// Turns a mission number into a plain function, so a rule can hold a fixed escape tag as easily as
// one looked up by the current mission.
template <int N>
std::string fixedEscape() {
  return finishTag(N);
}

std::string textPause() { return "text"; }
std::string idlePause() { return "idle"; }

}  // namespace

// An unknown mission gives an empty tag, which start takes to mean that there is no escape point
// to look for.
std::string crowdEscapeTag(int mission) {
  const Mission* m = missions::find(mission);
  return m ? std::string(m->escapeTag) : std::string();
}

std::string bystanderPause(int mission) {
  const Mission* m = missions::find(mission);
  return m ? std::string(m->bystanderPause) : idlePause();
}

// Also empty for a known mission whose watchers stay put.
std::string watcherEscapeTag(int mission) {
  const Mission* m = missions::find(mission);
  return m && m->watchersFlee ? std::string(m->escapeTag) : std::string();
}

// The depth is checked before the step, so the last step may end slightly below kSunkOffset.
// Scaling by dt keeps the sinking speed independent of the frame rate.
void sinkBody(zv::NavMeshAgent* agent, bool reducebaseoffset, float dt) {
  if (agent && reducebaseoffset && agent->baseOffset > kSunkOffset) agent->baseOffset -= kSinkRate * dt;
}

bool PatrolWalker::reverses(float r, float switchprobability) { return r <= switchprobability; }

// With four points, forward from 3 gives 0 and backward from 0 gives 3. An empty route gives 0,
// which avoids a division by zero.
int PatrolWalker::nextIndex(int current, int n, bool forward) {
  if (n <= 0) return 0;
  if (forward) return (current + 1) % n;
  const int back = current - 1;
  return back < 0 ? n - 1 : back;
}

void PatrolWalker::fire(const std::string& trigger) {
  if (trigger.empty()) return;
  if (zv::Animator* a = anim.get()) a->setTrigger(trigger);
}

void PatrolWalker::start() {
  if (rules_.escapeTag) {
    const std::string escape = rules_.escapeTag();
    if (!escape.empty())
      if (zv::GameObject* g = world().findWithTag(escape)) finishpatrolpoint = g->getComponent<WayPoints>();
  }
  if (zv::Camera* c = zv::Camera::main(world())) cam = &c->gameObject();
  navmesh = getComponent<zv::NavMeshAgent>();
  anim = getComponent<zv::Animator>();

  // A standing watcher needs neither agent nor route, so it leaves before those checks.
  if (!rules_.patrols) {
    fire("idle");
    return;
  }
  if (!navmesh) {
    zv::log().error("The nav mesh agent is not attach to" + gameObject().name());
    inert_ = true;
    return;
  }
  // Unlike a missing agent, a short route does not make the walker inert: it sets off nowhere, but
  // update still runs the alarm and death steps.
  if (patrolpoints.size() < 2) {
    zv::log().warning("Insufficient patrol points for basic patroling behaviour.");
    return;
  }
  currentpatrolindex = 0;
  SetDestination();
}

void PatrolWalker::SetDestination() {
  if (patrolpoints.empty() || currentpatrolindex < 0 ||
      currentpatrolindex >= static_cast<int>(patrolpoints.size()))
    return;
  WayPoints* point = patrolpoints[static_cast<size_t>(currentpatrolindex)].get();
  if (!point) return;
  if (zv::NavMeshAgent* a = navmesh.get()) a->setDestination(point->transform().position());
  // From here on arrivalStep watches the remaining distance. A missing point returns earlier and
  // leaves this flag as it was.
  traveling = true;
  fire("walk");
}

void PatrolWalker::ChangePatrolPoint() {
  const int n = static_cast<int>(patrolpoints.size());
  if (n == 0) return;
  // The turn is drawn before the step and lasts until the next one: from index 2 of five points a
  // forward walker goes to 3, or to 1 if it has just reversed.
  if (reverses(zv::random().value(), switchprobability)) patrolforward = !patrolforward;
  currentpatrolindex = nextIndex(currentpatrolindex, n, patrolforward);
}

void PatrolWalker::FinishPoint() {
  WayPoints* escape = finishpatrolpoint.get();
  if (!escape) return;
  if (zv::NavMeshAgent* a = navmesh.get()) a->setDestination(escape->transform().position());
  // When set, reaching the escape point counts as an arrival like any other; otherwise traveling
  // keeps its value.
  if (rules_.finishTravels) traveling = true;
  // Lets alarmStep renew the run on later frames.
  fleeing_ = true;
  fire("run");
}

// The order matters: the alarm step follows the patrol steps, so its escape destination replaces
// one they chose in the same frame, and the death step comes last so that its zero speed stands.
void PatrolWalker::update() {
  if (inert_) return;
  if (rules_.patrols && !(rules_.walkOnlyAlive && isdead)) {
    arrivalStep();
    pauseStep();
  }
  if (rules_.alarm != AlarmReaction::Ignore) alarmStep();
  deathStep();
}

void PatrolWalker::arrivalStep() {
  zv::NavMeshAgent* a = navmesh.get();
  if (!traveling || !a || a->remainingDistance() > kArrivalDistance) return;
  traveling = false;
  // A pausing walker keeps its index for now; pauseStep picks the next point when the wait is
  // over.
  if (patrolwaiting) {
    waittimer = 0.0f;
    waiting = true;
    if (rules_.pauseTrigger) fire(rules_.pauseTrigger());
  } else {
    ChangePatrolPoint();
    SetDestination();
  }
}

void PatrolWalker::pauseStep() {
  if (!waiting) return;
  if (zv::NavMeshAgent* a = navmesh.get()) a->speed = 0.0f;
  // The timer was reset on arrival and counts that frame too: with a wait of 3 seconds and frames
  // of 0.5, the pause ends on the sixth.
  waittimer += zv::gameTime().deltaTime();
  if (waittimer < totalwaittime) return;
  waiting = false;
  // Restores a fixed speed, not the one the agent had before the pause.
  if (zv::NavMeshAgent* a = navmesh.get()) a->speed = kSpeedAfterPause;
  ChangePatrolPoint();
  SetDestination();
}

void PatrolWalker::alarmStep() {
  AudiencesArchive* crowd = AudiencesArchive::instance.get();
  if (!crowd || !crowd->ishit) return;
  // This reaction skips the fright and the delay, and sets the escape destination again on every
  // alarmed frame.
  if (rules_.alarm == AlarmReaction::RunAtOnce) {
    FinishPoint();
    return;
  }
  fire("scaredlook");
  // The delayed call folds into the one already pending, so it only starts
  // the run 5 s after the first alarmed frame; from then on the run is
  // renewed every frame, which keeps a walker that reached the escape point
  // from wandering back onto its route.
  invoke("FinishPoint", kRunDelay);
  if (fleeing_) FinishPoint();
}

void PatrolWalker::deathStep() {
  if (!isdead) return;
  // Clearing both flags keeps the patrol steps from picking a new point for a dead walker, also
  // for kinds without walkOnlyAlive.
  traveling = false;
  waiting = false;
  zv::NavMeshAgent* a = navmesh.get();
  if (a) a->speed = 0.0f;
  fire("death");
  if (!rules_.sinks) return;
  invoke("baseoffset", kSinkDelay);
  bool* sinking = sinkingFlag();
  // A kind that gives no flag counts as not sinking.
  sinkBody(a, sinking && *sinking, zv::gameTime().deltaTime());
}

void PatrolWalker::onTriggerEnter(zv::Collider& other) { contact(other.gameObject().tag()); }

// Takes a bare tag so that NPCMove can pass on contacts for a disabled walker. The rules are
// checked independently, and a blast does not set isdead.
void PatrolWalker::contact(const std::string& tag) {
  if (tag == tags::Bullet) isdead = true;
  if (rules_.finishLoses && tag == tags::finish(1)) SaveScore::gameover = true;
  if (rules_.blastExplodes && tag == tags::Blast_L7) {
    if (zv::NavMeshAgent* a = navmesh.get()) a->speed = 0.0f;
    explodeNow();
    if (rules_.blastLoses) SaveScore::gameover = true;
  }
}

void PatrolWalker::blowUp(const zv::PrefabRef& explosion) {
  // Two blast contacts in one physics step must not leave two fireballs.
  if (blownUp_) return;
  blownUp_ = true;
  // The fireball is an object of its own that lasts 3 seconds after the walker is gone; without a
  // prefab the walker just disappears.
  if (explosion)
    if (zv::GameObject* copy = world().instantiate(explosion, transform().position(), zv::kIdentity))
      world().destroy(*copy, 3.0f);
  world().destroy(gameObject());
}

// ---- the members -------------------------------------------------------------

Target_L1::Target_L1()
    : PatrolWalker({.escapeTag = &fixedEscape<1>, .pauseTrigger = &textPause, .finishLoses = true}) {}

// Unlike FinishPoint this walks rather than runs and leaves fleeing_ alone. Setting traveling
// hands the arrival to arrivalStep, which then carries on with the route.
void Target_L1::lastpoint() {
  WayPoints* escape = finishpatrolpoint.get();
  if (!escape) return;
  if (zv::NavMeshAgent* a = navmesh.get()) a->setDestination(escape->transform().position());
  traveling = true;
  fire("walk");
}

Target_L2::Target_L2() : PatrolWalker({.escapeTag = &fixedEscape<2>}) {}
Target_L4::Target_L4() : PatrolWalker({.escapeTag = &fixedEscape<4>, .pauseTrigger = &idlePause}) {}
Target_L5::Target_L5() : PatrolWalker({.escapeTag = &fixedEscape<5>, .pauseTrigger = &idlePause}) {}
// Ignoring the alarm keeps this walker on its route while the crowd panics.
TargetSuicider_L7::TargetSuicider_L7()
    : PatrolWalker({.escapeTag = &fixedEscape<7>,
                    .pauseTrigger = &idlePause,
                    .alarm = AlarmReaction::Ignore,
                    .blastExplodes = true}) {}
A1_L1_Script::A1_L1_Script()
    : PatrolWalker({.escapeTag = &fixedEscape<1>, .pauseTrigger = &idlePause, .alarm = AlarmReaction::RunAtOnce}) {}
A1_L2_Script::A1_L2_Script()
    : PatrolWalker({.escapeTag = &fixedEscape<2>, .pauseTrigger = &idlePause, .alarm = AlarmReaction::RunAtOnce}) {}
// Idles from the start, and has an escape point only in missions whose watchers flee.
Audiences_L5::Audiences_L5()
    : PatrolWalker({.escapeTag = [] { return watcherEscapeTag(LevelsHandler::lvl); }, .patrols = false}) {}

ZV_REGISTER(PatrolWalker) {
  b.op("SetDestination", &PatrolWalker::SetDestination);
  b.op("ChangePatrolPoint", &PatrolWalker::ChangePatrolPoint);
  // alarmStep passes this same name to invoke, so the two strings must stay equal.
  b.op("FinishPoint", &PatrolWalker::FinishPoint);
  b.field("cam", &PatrolWalker::cam);
  b.field("navmesh", &PatrolWalker::navmesh);
  b.field("patrolwaiting", &PatrolWalker::patrolwaiting);
  b.field("totalwaittime", &PatrolWalker::totalwaittime);
  b.field("switchprobability", &PatrolWalker::switchprobability);
  b.field("finishpatrolpoint", &PatrolWalker::finishpatrolpoint);
  b.field("currentpatrolindex", &PatrolWalker::currentpatrolindex);
  b.field("traveling", &PatrolWalker::traveling);
  b.field("waiting", &PatrolWalker::waiting);
  b.field("patrolforward", &PatrolWalker::patrolforward);
  b.field("waittimer", &PatrolWalker::waittimer);
  b.field("anim", &PatrolWalker::anim);
  b.field("destPoint", &PatrolWalker::destPoint);
  b.field("isdead", &PatrolWalker::isdead);
}

ZV_REGISTER(Target_L1) {
  b.base<PatrolWalker>();
  b.op("lastpoint", &Target_L1::lastpoint);
}
ZV_REGISTER(Target_L2) { b.base<PatrolWalker>(); }
ZV_REGISTER(Target_L4) { b.base<PatrolWalker>(); }
ZV_REGISTER(Target_L5) { b.base<PatrolWalker>(); }
ZV_REGISTER(TargetSuicider_L7) {
  b.base<PatrolWalker>();
  b.op("explode", &TargetSuicider_L7::explode);
  b.field("once", &TargetSuicider_L7::once);
}
ZV_REGISTER(A1_L1_Script) { b.base<PatrolWalker>(); }
ZV_REGISTER(A1_L2_Script) { b.base<PatrolWalker>(); }
ZV_REGISTER(Audiences_L5) { b.base<PatrolWalker>(); }
