/*
 * Runs each character's frame in a fixed order: patrol, then death, then applause, each behind its
 * rule. For the patrol, patrolStep picks an action from two distances and two flags, and delayed
 * calls made by name flip those flags to end a wait. Attack, which EnemyAI runs while it waits,
 * takes health from the controller's slider and starts the repeating ray cast. A bullet's contact
 * just raises a flag that deathStep acts on in update. start has to come first, because it finds
 * the animation components and notes the home position.
 */
#include "enemies/gunman.hpp"

#include <string>

#include "core/game_keys.hpp"
#include "core/save_score.hpp"
#include "platform/anim/animation.hpp"
#include "platform/anim/animator.hpp"
#include "platform/engine/engine.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/nav/path_follower.hpp"
#include "platform/object/register.hpp"
#include "platform/object/statics.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/ui/slider.hpp"

namespace {

// The gunman in attack mode runs and shoots from both points for 6 s; before
// the alarm he walks, stands 6 s at the first point and 2.7 s at the second.
constexpr PatrolStyle kRun{4.0f, "RunForward", 6.0f, 6.0f};
constexpr PatrolStyle kWalk{2.0f, "WalkForward", 6.0f, 2.7f};

}  // namespace

// Example with hideDistance 2 and both flags false: 5 units from the first point gives ToFirst; at
// 1.5 `frst` latches and WaitFirst holds until `scnd` is set. Then 5 units from the second point
// gives ToSecond, and 2 or less gives WaitSecond. Without the latch he would turn back to the
// first point as soon as he had left its radius.
PatrolAction patrolStep(float toFirst, float toSecond, float hideDistance, bool& frst, bool scnd) {
  if (toFirst > hideDistance && !frst) return PatrolAction::ToFirst;
  frst = true;
  if (!scnd) return PatrolAction::WaitFirst;
  if (toSecond <= hideDistance) return PatrolAction::WaitSecond;
  return PatrolAction::ToSecond;
}

// ---- the shared steps ---------------------------------------------------------

zv::GameObject& ShooterCharacter::body() {
  zv::GameObject* e = Enemy.get();
  return e ? *e : gameObject();
}

void ShooterCharacter::fire(const char* trigger) {
  if (zv::Animator* a = states.get()) a->setTrigger(trigger);
}

// The health is the controller's slider, so losses from different gunmen add up: two of 0.05 take
// a full bar from 1 to 0.9. Without a controller or slider nothing is lost.
void ShooterCharacter::loseHealth(float amount) {
  SaveScore* ctl = SaveScore::ins.get();
  zv::Slider* health = ctl ? ctl->playerhealthslider.get() : nullptr;
  if (health) health->setValue(health->value - amount);
}

// Moves nextFire on once it has passed: a call at 10.0 s sets 10.3, and calls up to 10.3 leave it
// alone. Attack does not wait for it.
void ShooterCharacter::fireBookkeeping() {
  const float now = static_cast<float>(zv::gameTime().time());
  if (now > nextFire) nextFire = now + fireRate;
}

void ShooterCharacter::start() {
  startStatics();
  clips = getComponent<zv::Animation>();
  states = getComponent<zv::Animator>();
  isdie = false;
  // Noted once, before any patrol step, so a missing cover point means the starting place and not
  // wherever the body has got to.
  home_ = body().transform().position();
  if (rules_.setsFollowerSpeed) {
    isnormal = true;
    isalert = false;
    // This follower comes from a static, whereas deathStep looks for one on the character's own
    // object.
    if (zv::PathFollower* f = zv::PathFollower::last.get()) f->speed = kFollowerSpeed;
  }
  if (rules_.patrol.speed > 0.0f) checkAuthoring();
}

void ShooterCharacter::checkAuthoring() {
  // Told once per gunman: a patrol without both points, or one that can
  // never settle at a point, is the author's mistake, not a crash.
  if (reported_) return;
  // Set before the other shooters are asked, so the one that stays silent because of them does not
  // ask again.
  reported_ = true;
  // The calm and the attacking shooter of one gunman share his points: one
  // report covers both.
  for (ShooterCharacter* other : getComponents<ShooterCharacter>())
    if (other != this && other->reported_) return;
  zv::Log& log = zv::log();
  const std::string who = "Gunman " + gameObject().name() + ": ";
  if (!EnemyTargetPoint1) log.warning(who + "cover point EnemyTargetPoint1 is missing; it holds its ground there");
  if (!EnemyTargetPoint2) log.warning(who + "cover point EnemyTargetPoint2 is missing; it holds its ground there");
  if (hideDistance <= 0.0f)
    log.warning(who + "hideDistance is 0, so it only reaches a cover point by standing exactly on it");
}

// patrol asks for this anew each frame, so a cover point that moves is followed.
zv::Vec3 ShooterCharacter::coverPoint(const zv::Ref<zv::GameObject>& p) {
  zv::GameObject* g = p.get();
  return g ? g->transform().position() : home_;
}

void ShooterCharacter::update() {
  if (rules_.patrol.speed > 0.0f) patrol();
  if (rules_.diesByContact) deathStep();
  if (rules_.applauds) fire("applause");
}

void ShooterCharacter::patrol() {
  if (!EnemyTargetPoint1 || !EnemyTargetPoint2) checkAuthoring();
  zv::Transform& t = body().transform();
  const zv::Vec3 here = t.position();
  const zv::Vec3 first = coverPoint(EnemyTargetPoint1);
  const zv::Vec3 second = coverPoint(EnemyTargetPoint2);
  const PatrolStyle& style = rules_.patrol;
  zv::Vec3 destination;
  switch (patrolStep(zv::distance(here, first), zv::distance(here, second), hideDistance, isEnemyTargetFrstpos,
                     isEnemyTargetScndpos)) {
    case PatrolAction::WaitFirst:
      waitFirst();
      // Asked again on every frame of the wait: several calls are pending at
      // once and the first one to come due ends it; the later ones only set
      // the flag it set.
      invokeAnother("scndtargetpoint", style.waitFirst);
      return;
    case PatrolAction::WaitSecond:
      waitSecond();
      invokeAnother("frsttargetpoint", style.waitSecond);
      return;
    case PatrolAction::ToFirst:
      destination = first;
      moved(true);
      break;
    case PatrolAction::ToSecond:
      destination = second;
      moved(false);
      break;
  }
  // The turn comes before the step, which goes along forward(): at 4 units per second a frame of
  // 0.02 s covers 0.08 units. The limit is a squared length, so within 0.0001 units of the
  // destination, where no useful direction is left, he keeps his facing.
  if (zv::sqrLength(destination - here) > 1e-8f) t.lookAt(destination);
  if (zv::Animation* a = clips.get()) a->play(style.moveClip);
  // A kinematic body follows its transform, so the run is smooth at any
  // frame rate and stays at its speed.
  t.setPosition(here + t.forward() * (zv::gameTime().deltaTime() * style.speed));
}

// Empty because the members that keep these two have patrol speed 0, and their update does not
// enter patrol.
void ShooterCharacter::waitFirst() {}
void ShooterCharacter::waitSecond() {}

// Starts the round again. Both flags must drop: the first sends him back to the first point, and
// the second, if left set, would make him skip the wait there.
void ShooterCharacter::frsttargetpoint() {
  isEnemyTargetFrstpos = false;
  isEnemyTargetScndpos = false;
}

// Ends the wait at the first point: patrolStep now goes past WaitFirst and compares the distance
// to the second.
void ShooterCharacter::scndtargetpoint() { isEnemyTargetScndpos = true; }

void ShooterCharacter::Attack() {
  if (!rules_.fullAttack) {
    fire("walk");
    fireBookkeeping();
    return;
  }
  // A lost mission stops the pose, the gunfire and its health loss here; a ray cast already
  // repeating has its own tests.
  if (SaveScore::gameover) return;
  if (zv::Animation* a = clips.get()) a->play("ShootStraight");
  // Health goes once per start of the gunfire: its length sets how fast an
  // attack wears the player down, whatever the rays hit and however many
  // gunmen fire together (they share the one sound).
  if (zv::AudioSource* sound = gunfire(); sound && !sound->isPlaying()) {
    sound->play();
    // Twenty starts of the sound at 0.05 each use up a full bar of 1. If gunfire() gives no
    // source, this attack takes no health.
    loseHealth(kGunfireHealthLoss);
  }
  // Each call makes a new spark, and calls come every frame of a wait. A life of 0.003 s is
  // shorter than a 60 Hz frame (about 0.017 s), so sparks do not pile up.
  if (zv::GameObject* from = raycastPoint.get(); from && sparkeffect) {
    zv::Transform& ft = from->transform();
    if (zv::GameObject* spark = world().instantiate(sparkeffect, ft.position(), ft.rotation()))
      world().destroy(*spark, kSparkLife);
  }
  // He faces the player while he shoots from a point; on the run patrol turns him towards his
  // destination instead.
  if (zv::GameObject* p = Player.get()) {
    zv::Transform& t = body().transform();
    if (zv::sqrLength(p->transform().position() - t.position()) > 1e-8f) t.lookAt(p->transform().position());
  }
  fireBookkeeping();
  // Attack runs on every frame of a wait, so without this flag each frame would add one more
  // repeating ray cast. It is not cleared afterwards, which keeps a gunman to a single series.
  if (!isAttackAnimationStart) {
    isAttackAnimationStart = true;
    // Nothing cancels it: it ends with the gunman's object.
    invokeRepeating("EnemyRaycasting", 0.0f, kRaycastRate);
  }
}

void ShooterCharacter::EnemyRaycasting() {
  // A gunman that a hit has just switched off (its body gives way to the
  // ragdoll and goes a second later) fires no more.
  if (isdie || !gameObject().activeInHierarchy()) return;
  // The ray starts at raycastPoint but runs along this object's own forward(). The tracer appears
  // at the muzzle and is pushed along the ray's direction, whichever way the muzzle faces.
  zv::GameObject* from = raycastPoint.get();
  const zv::Vec3 origin = from ? from->transform().position() : transform().position();
  const zv::Vec3 ahead = transform().forward();
  zv::RaycastHit hit;
  // A miss ends here, without a tracer. On a hit the struck object is not looked at, so the steps
  // below follow whatever the ray met.
  if (!zv::Physics::raycast(origin, ahead, hit)) return;
  if (rules_.logsRayHit) zv::log().info("hit");
  if (bullet) {
    zv::GameObject* muzzle = muzzleflashpoint.get();
    const zv::Vec3 at = muzzle ? muzzle->transform().position() : origin;
    const zv::Quat facing = muzzle ? muzzle->transform().rotation() : transform().rotation();
    if (zv::GameObject* tracer = world().instantiate(bullet, at, facing)) {
      if (auto* rb = tracer->getComponent<zv::Rigidbody>()) rb->addForce(ahead * force);
      world().destroy(*tracer, kTracerLife);
    }
  }
  // 0 for EnemyAI, whose health cost is in Attack, so it is not charged twice. eney has 0.08 here,
  // and the path members keep the default 0.05.
  if (rules_.rayHealthLoss > 0.0f) loseHealth(rules_.rayHealthLoss);
}

void ShooterCharacter::onTriggerEnter(zv::Collider& other) {
  if (rules_.diesByContact && other.gameObject().compareTag(tags::Bullet)) isdead = true;
}

void ShooterCharacter::deathStep() {
  // Two bullets in one frame set the flag twice and still make one death.
  if (!isdead) return;
  zv::log().info("isdead");
  if (rules_.stopsFollowerOnDeath)
    if (auto* f = getComponent<zv::PathFollower>()) {
      f->setEnabled(false);
      f->speed = 0.0f;
    }
  // Runs before the trigger goes out; A4_L2 uses it to clear `istalk`.
  died();
  fire("death");
  // Lowered so the following frames do not repeat the death. A bullet that touches him later
  // raises it again and runs this step once more.
  isdead = false;
}

// ---- the members ---------------------------------------------------------------

zv::Ref<EnemyAI> EnemyAI::instance;
// Every member class has its own set of these, since a static in the shared base would be one
// value for all six.
int EnemyAI::i = 0;
int eney::shot = 0;
zv::Ref<eney> eney::instance;
int eney::i = 0;
int A2_L1::shot = 0;
zv::Ref<A2_L1> A2_L1::instance;
int A2_L1::i = 0;
int A2_L4::shot = 0;
zv::Ref<A2_L4> A2_L4::instance;
int A2_L4::i = 0;
int A4_L2::shot = 0;
zv::Ref<A4_L2> A4_L2::instance;
int A4_L2::i = 0;
int a3_L5::shot = 0;
zv::Ref<a3_L5> a3_L5::instance;
int a3_L5::i = 0;

namespace {

ShooterRules pathRider() {
  ShooterRules r;
  r.setsFollowerSpeed = true;
  return r;
}

// Builds on pathRider, so these characters set the follower's speed at start as well. They have no
// patrol, and a bullet's contact is what ends them.
ShooterRules pathVictim(bool stopsFollower) {
  ShooterRules r = pathRider();
  r.diesByContact = true;
  r.stopsFollowerOnDeath = stopsFollower;
  return r;
}

}  // namespace

EnemyAI::EnemyAI()
    : ShooterCharacter({.patrol = kRun, .fullAttack = true, .rayHealthLoss = 0.0f, .logsRayHit = false,
                        .clipPlayer = true}) {}

void EnemyAI::startStatics() {
  i = 0;
  // With several gunmen, this holds the one that started last.
  instance = this;
  // Found by tag and not on the gunman, so the gunmen share one source. While one gunman's shots
  // still sound, isPlaying() keeps Attack from charging health for another.
  if (zv::GameObject* g = world().findWithTag(tags::shootclip)) eneyshootclip = g->getComponent<zv::AudioSource>();
}

zv::AudioSource* EnemyAI::gunfire() { return eneyshootclip.get(); }

void EnemyAI::waitFirst() { Attack(); }
void EnemyAI::waitSecond() { Attack(); }

eney::eney()
    : ShooterCharacter({.patrol = kWalk, .rayHealthLoss = kCalmRayHealthLoss, .clipPlayer = true}) {}

void eney::startStatics() {
  i = 0;
  instance = this;
  // Each start zeroes the shared count, so the gunmen must all have started before the first hit
  // counts: one starting at 2 would put it back to 0. EnemyAI leaves the count alone, as it may be
  // switched on after the first hit.
  shot = 0;
}

// Called on each frame of the wait, like Idle2; only the clip differs, and no health is taken.
void eney::Idle1() {
  if (zv::Animation* a = clips.get()) a->play("Idle");
  fireBookkeeping();
}

void eney::Idle2() {
  if (zv::Animation* a = clips.get()) a->play("Idle2");
  fireBookkeeping();
}

void eney::waitFirst() { Idle1(); }
void eney::waitSecond() { Idle2(); }

A2_L1::A2_L1() : ShooterCharacter(pathVictim(false)) {}
void A2_L1::startStatics() {
  i = 0;
  instance = this;
  shot = 0;
}

A2_L4::A2_L4() : ShooterCharacter(pathVictim(true)) {}
void A2_L4::startStatics() {
  i = 0;
  instance = this;
  shot = 0;
}

A4_L2::A4_L2() : ShooterCharacter(pathVictim(false)) {}
void A4_L2::startStatics() {
  i = 0;
  instance = this;
  shot = 0;
}

// The rules are put together in a lambda because `applauds` is added to what pathRider returns.
// `diesByContact` stays false, so a bullet's contact does not raise `isdead` here.
a3_L5::a3_L5() : ShooterCharacter([] {
    ShooterRules r = pathRider();
    r.applauds = true;
    return r;
  }()) {}
void a3_L5::startStatics() {
  i = 0;
  instance = this;
  shot = 0;
}

// ---- registration ---------------------------------------------------------------

ZV_REGISTER(ShooterCharacter) {
  using S = ShooterCharacter;
  // patrol and Attack pass these names as strings to invokeAnother and invokeRepeating, so change
  // both sides together.
  b.op("frsttargetpoint", &S::frsttargetpoint);
  b.op("scndtargetpoint", &S::scndtargetpoint);
  b.op("Attack", &S::Attack);
  b.op("EnemyRaycasting", &S::EnemyRaycasting);
  b.field("Player", &S::Player);
  b.field("Enemy", &S::Enemy);
  b.field("EnemyTargetPoint1", &S::EnemyTargetPoint1);
  b.field("EnemyTargetPoint2", &S::EnemyTargetPoint2);
  b.field("hideDistance", &S::hideDistance);
  b.field("raycastPoint", &S::raycastPoint);
  b.field("isdie", &S::isdie);
  b.field("healthslider", &S::healthslider);
  b.field("AttackEnemy", &S::AttackEnemy);
  b.field("enemyHitcounter", &S::enemyHitcounter);
  b.field("muzzleflashpoint", &S::muzzleflashpoint);
  b.field("enemycount", &S::enemycount);
  b.field("nextenemyactive", &S::nextenemyactive);
  b.field("force", &S::force);
}

namespace {

template <class T>
void describeMember(zv::ClassBuilder<T>& b, bool clipPlayer) {
  b.template base<ShooterCharacter>();
  // Both kinds of player go under the one name "anim". `clipPlayer` must match the rule the
  // constructor of T sets, or the name leads to the reference the member does not use. The cast is
  // needed because a pointer to a base member does not have the type of a pointer to a member of
  // T.
  if (clipPlayer) b.field("anim", static_cast<zv::Ref<zv::Animation> T::*>(&ShooterCharacter::clips));
  else b.field("anim", static_cast<zv::Ref<zv::Animator> T::*>(&ShooterCharacter::states));
  b.staticField("instance", &T::instance);
  b.staticField("i", &T::i);
}

template <class T>
void describePathMember(zv::ClassBuilder<T>& b) {
  describeMember(b, false);
  b.staticField("shot", &T::shot);
  // Registered for the path members alone; EnemyAI and eney inherit these two fields but do not
  // register them.
  b.field("isnormal", static_cast<bool T::*>(&ShooterCharacter::isnormal));
  b.field("isalert", static_cast<bool T::*>(&ShooterCharacter::isalert));
}

}  // namespace

ZV_REGISTER(EnemyAI) {
  describeMember(b, true);
  b.field("isss", &EnemyAI::isss);
  b.field("eneyshootclip", &EnemyAI::eneyshootclip);
}

ZV_REGISTER(eney) {
  describeMember(b, true);
  b.op("Idle1", &eney::Idle1);
  b.op("Idle2", &eney::Idle2);
  b.staticField("shot", &eney::shot);
}

ZV_REGISTER(A2_L1) {
  describePathMember(b);
  // The three members that die by contact register this flag; a3_L5, which does not, leaves it
  // out.
  b.field("isdead", static_cast<bool A2_L1::*>(&ShooterCharacter::isdead));
}
ZV_REGISTER(A2_L4) {
  describePathMember(b);
  b.field("isdead", static_cast<bool A2_L4::*>(&ShooterCharacter::isdead));
}
ZV_REGISTER(A4_L2) {
  describePathMember(b);
  b.field("isdead", static_cast<bool A4_L2::*>(&ShooterCharacter::isdead));
  b.field("istalk", &A4_L2::istalk);
}
ZV_REGISTER(a3_L5) { describePathMember(b); }

// Statics outlive the objects they count and point to, so each one goes back to its initial value
// here. A static added to a member needs a line here too.
ZV_STATIC_RESET {
  EnemyAI::instance = nullptr;
  EnemyAI::i = 0;
  eney::shot = 0;
  eney::instance = nullptr;
  eney::i = 0;
  A2_L1::shot = A2_L4::shot = A4_L2::shot = a3_L5::shot = 0;
  A2_L1::instance = nullptr;
  A2_L4::instance = nullptr;
  A4_L2::instance = nullptr;
  a3_L5::instance = nullptr;
  A2_L1::i = A2_L4::i = A4_L2::i = a3_L5::i = 0;
}
