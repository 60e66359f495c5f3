// The shooter family: six characters that share one field layout and one set
// of operations (a patrol between two cover points, an attack, a ray cast
// that fires a short-lived tracer and wears down the player's health, and a
// way to die). They differ only in which steps they run themselves, and that
// difference is a ShooterRules value each member's constructor fills in:
//
//   EnemyAI  the armed gunman in attack mode: runs between its cover points
//            and shoots from each (health goes once per start of the gunfire)
//   eney     the same gunman before the alarm: walks and idles, never shoots;
//            its class keeps the mission's count of gunmen shot
//   A2_L1, A2_L4, A4_L2   characters on a path follower that fall dead when a
//            bullet touches them
//   a3_L5    a character that applauds all the time
//
// Every object tagged "Enemy" carries an eney and an EnemyAI; the enemy
// archive switches it from one to the other once a gunman has been shot.
#pragma once

#include <string>

#include "platform/math/math.hpp"
#include "platform/object/component.hpp"
#include "platform/object/prefab.hpp"

namespace zv {
class Animation;
class Animator;
class AudioSource;
class Slider;
class Text;
}  // namespace zv

// How a member patrols between its cover points, if it does.
struct PatrolStyle {
  float speed = 0.0f;          // units per second
  const char* moveClip = "";   // played while moving
  float waitFirst = 0.0f;      // seconds at the first point before heading on
  float waitSecond = 0.0f;     // seconds at the second point
};

struct ShooterRules {
  // The member's own patrol each frame; speed 0: none.
  PatrolStyle patrol;
  // EnemyAI's attack (clip, gunfire, spark, facing, the repeating ray cast);
  // the others only fire "walk" and keep the fire-rate bookkeeping.
  bool fullAttack = false;
  // Health taken per ray that hits something (0: none) and the "hit" log line.
  float rayHealthLoss = 0.05f;
  bool logsRayHit = true;
  // `anim` is a clip player (else an animation state machine).
  bool clipPlayer = false;
  // A "Bullet" contact kills it; the death may also stop its path follower.
  bool diesByContact = false;
  bool stopsFollowerOnDeath = false;
  // Fires "applause" every frame.
  bool applauds = false;
  // At start: the path follower made last runs at 3 units per second.
  bool setsFollowerSpeed = false;
};

// What a patrolling member does this frame, decided from its distances to the
// two cover points and its two flags. Sets `isEnemyTargetFrstpos` once the
// first point has been reached.
enum class PatrolAction { ToFirst, WaitFirst, WaitSecond, ToSecond };
PatrolAction patrolStep(float toFirst, float toSecond, float hideDistance, bool& isEnemyTargetFrstpos,
                        bool isEnemyTargetScndpos);

class ShooterCharacter : public zv::Component {
  ZV_COMPONENT(ShooterCharacter)
 public:
  // Health one start of the gunfire, or one ray hit, takes.
  static constexpr float kGunfireHealthLoss = 0.05f;
  static constexpr float kCalmRayHealthLoss = 0.08f;
  // Seconds between two ray casts of an attacking gunman.
  static constexpr float kRaycastRate = 0.3f;
  // Seconds the muzzle spark and the tracer live.
  static constexpr float kSparkLife = 0.003f;
  static constexpr float kTracerLife = 0.03f;
  // Speed of the path follower made last, set by the path-riding members.
  static constexpr float kFollowerSpeed = 3.0f;

  ShooterCharacter() = default;
  explicit ShooterCharacter(ShooterRules rules) : rules_(rules) {}

  zv::Ref<zv::GameObject> Player;              // the rig an attacking gunman turns to face
  zv::Ref<zv::GameObject> Enemy;               // the body that turns and moves; empty: this object
  zv::Ref<zv::Animation> clips;                // "anim" of EnemyAI and eney
  zv::Ref<zv::Animator> states;                // "anim" of the other four
  zv::Ref<zv::GameObject> EnemyTargetPoint1;   // first cover point
  zv::Ref<zv::GameObject> EnemyTargetPoint2;   // second cover point
  float hideDistance = 0.0f;                   // arrival radius at a cover point, units
  zv::Ref<zv::GameObject> raycastPoint;        // origin of the ray and the spark
  bool isdie = false;                          // true: the ray cast does nothing
  zv::Ref<zv::Slider> healthslider;            // read by nothing: the health is the controller's
  bool AttackEnemy = false;
  int enemyHitcounter = 0;
  zv::Ref<zv::GameObject> muzzleflashpoint;    // where the tracer appears, and its facing
  zv::PrefabRef sparkeffect;                   // the muzzle spark
  bool enemycount = false;
  bool nextenemyactive = false;
  float force = 100.0f;                        // push given to the tracer
  zv::PrefabRef bullet;                        // the tracer, a template with a physics body
  zv::Ref<zv::Text> shottext;                  // read by nothing
  bool isnormal = true;
  bool isalert = false;
  bool isdead = false;                         // set by a bullet's contact; the next frame dies

  const ShooterRules& rules() const { return rules_; }
  float nextFireTime() const { return nextFire; }
  bool rayCastStarted() const { return isAttackAnimationStart; }
  bool atFirstPoint() const { return isEnemyTargetFrstpos; }
  bool headingSecond() const { return isEnemyTargetScndpos; }

  void frsttargetpoint();
  void scndtargetpoint();
  void Attack();
  void EnemyRaycasting();

  void start() override;
  void update() override;
  void onTriggerEnter(zv::Collider& other) override;

 protected:
  // Each member's own statics: `instance`, `i` and, where declared, `shot`.
  virtual void startStatics() = 0;
  // The member's wait steps (EnemyAI attacks at both points, eney idles).
  virtual void waitFirst();
  virtual void waitSecond();
  virtual void moved(bool /*towardsFirst*/) {}
  virtual void died() {}
  // The shared gunfire sound, for the member that starts it.
  virtual zv::AudioSource* gunfire() { return nullptr; }
  void fire(const char* trigger);
  zv::GameObject& body();
  void loseHealth(float amount);
  void fireBookkeeping();

 private:
  void patrol();
  void deathStep();
  zv::Vec3 coverPoint(const zv::Ref<zv::GameObject>& p);
  void checkAuthoring();

  ShooterRules rules_;
  float fireRate = 0.3f;
  float nextFire = 0.0f;
  bool isAttackAnimationStart = false;
  bool isEnemyTargetFrstpos = false;
  bool isEnemyTargetScndpos = false;
  zv::Vec3 home_{0.0f};       // where a cover point that is missing is taken to be
  bool reported_ = false;     // the authoring problems have been logged
};

class EnemyAI : public ShooterCharacter {
  ZV_COMPONENT(EnemyAI)
 public:
  EnemyAI();
  bool isss = false;  // running towards the first point (else the second)
  zv::Ref<zv::AudioSource> eneyshootclip;
  static zv::Ref<EnemyAI> instance;
  static int i;

 protected:
  void startStatics() override;
  void waitFirst() override;
  void waitSecond() override;
  void moved(bool towardsFirst) override { isss = towardsFirst; }
  zv::AudioSource* gunfire() override;
};

class eney : public ShooterCharacter {
  ZV_COMPONENT(eney)
 public:
  eney();
  // Gunmen shot in this mission (plus one for the first bullet into the
  // crowd's alarm volume); missions 3, 6 and 10 are won on it.
  static int shot;
  static zv::Ref<eney> instance;
  static int i;

  void Idle1();
  void Idle2();

 protected:
  void startStatics() override;
  void waitFirst() override;
  void waitSecond() override;
};

class A2_L1 : public ShooterCharacter {
  ZV_COMPONENT(A2_L1)
 public:
  A2_L1();
  static int shot;
  static zv::Ref<A2_L1> instance;
  static int i;

 protected:
  void startStatics() override;
};

class A2_L4 : public ShooterCharacter {
  ZV_COMPONENT(A2_L4)
 public:
  A2_L4();
  static int shot;
  static zv::Ref<A2_L4> instance;
  static int i;

 protected:
  void startStatics() override;
};

class A4_L2 : public ShooterCharacter {
  ZV_COMPONENT(A4_L2)
 public:
  A4_L2();
  bool istalk = false;  // on the phone; the death ends the call
  static int shot;
  static zv::Ref<A4_L2> instance;
  static int i;

 protected:
  void startStatics() override;
  void died() override { istalk = false; }
};

class a3_L5 : public ShooterCharacter {
  ZV_COMPONENT(a3_L5)
 public:
  a3_L5();
  static int shot;
  static zv::Ref<a3_L5> instance;
  static int i;

 protected:
  void startStatics() override;
};
