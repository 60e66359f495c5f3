// The shooter family: the four-phase patrol between two cover points with
// its waits, the health the gunfire and the rays take, the tracer, death by
// a bullet's touch, the applause, and gunmen authored badly.
#include <gtest/gtest.h>

#include "enemies_fixture.hpp"
#include "platform/anim/animator.hpp"
#include "platform/nav/path_follower.hpp"
#include "platform/physics/rigidbody.hpp"

namespace {

// ---- the patrol's decision -----------------------------------------------------

TEST(PatrolStep, FourPhasesFromTheDistancesAndTheTwoFlags) {
  struct Case {
    float toFirst, toSecond, hide;
    bool frst, scnd;
    PatrolAction action;
    bool frstAfter;
  };
  const Case cases[] = {
      {5.0f, 9.0f, 0.5f, false, false, PatrolAction::ToFirst, false},     // heading for point 1
      {0.4f, 9.0f, 0.5f, false, false, PatrolAction::WaitFirst, true},    // arrives: the flag is set
      {3.0f, 9.0f, 0.5f, true, false, PatrolAction::WaitFirst, true},     // pushed off, still waiting there
      {0.2f, 9.0f, 0.5f, true, true, PatrolAction::ToSecond, true},       // the wait is over
      {9.0f, 0.5f, 0.5f, true, true, PatrolAction::WaitSecond, true},     // at point 2 (radius inclusive)
      {0.0f, 0.0f, 0.5f, false, false, PatrolAction::WaitFirst, true},    // both points where he stands
      {0.0f, 0.0f, 0.5f, true, true, PatrolAction::WaitSecond, true},
      {0.01f, 9.0f, 0.0f, false, false, PatrolAction::ToFirst, false},    // radius 0: only exactly on it
      {0.0f, 9.0f, 0.0f, false, false, PatrolAction::WaitFirst, true},
  };
  for (const Case& c : cases) {
    bool frst = c.frst;
    EXPECT_EQ(patrolStep(c.toFirst, c.toSecond, c.hide, frst, c.scnd), c.action)
        << c.toFirst << " " << c.toSecond << " " << c.frst << c.scnd;
    EXPECT_EQ(frst, c.frstAfter);
  }
}

// ---- the patrol on a roof --------------------------------------------------------

class GunmanPatrol : public EnemiesFixture {
 protected:
  // Game seconds until `done` holds, stepping frames; -1 past `limit`.
  template <class F>
  double until(F done, double limit) {
    const double start = engine->time().time();
    while (engine->time().time() - start < limit) {
      frames(1);
      if (done()) return engine->time().time() - start;
    }
    return -1.0;
  }
};

TEST_F(GunmanPatrol, CalmGunmanWalksWaitsSixSecondsAtTheFirstPointAndTwoPointSevenAtTheSecond) {
  const zv::Vec3 a{0, 10, 0}, b{10, 10, 0};
  zv::GameObject& g = gunman<eney>(a, b, 0.5f);
  frames(2);
  auto at = [&](const zv::Vec3& p) { return zv::distance(g.transform().position(), p) <= 0.5f; };
  auto& calm = *g.getComponent<eney>();
  EXPECT_EQ(clipOf(g), "Idle");
  EXPECT_TRUE(calm.atFirstPoint());
  EXPECT_FALSE(calm.headingSecond());
  // Waiting: a call is asked for on every frame, so many wait at once.
  frames(60);
  EXPECT_GT(pending(), 50u);
  EXPECT_LT(pending(), 400u);

  // The wait began on the first frame (1/60 s); 62 frames have run since.
  const double waited = until([&] { return calm.headingSecond(); }, 10.0);
  EXPECT_NEAR(waited + 61.0 / 60.0, 6.0, 1.5 / 60.0);
  frames(5);
  EXPECT_EQ(clipOf(g), "WalkForward");
  const double walk = until([&] { return at(b); }, 10.0);
  EXPECT_NEAR(walk + 5.0 / 60.0, 9.5 / 2.0, 0.05) << "2 units per second";
  frames(1);
  EXPECT_EQ(clipOf(g), "Idle2");
  const double wait2 = until([&] { return !calm.atFirstPoint(); }, 10.0);
  EXPECT_NEAR(wait2 + 1.0 / 60.0, 2.7, 1.5 / 60.0);
  // From where he stood, half a unit short of the second point.
  const double back = until([&] { return at(a); }, 10.0);
  EXPECT_NEAR(back, 9.0 / 2.0, 0.05);
  frames(1);
  EXPECT_EQ(clipOf(g), "Idle");
  EXPECT_EQ(logCount("hit"), 0u) << "a calm gunman never shoots on his own";
  EXPECT_FLOAT_EQ(health->value, 1.0f);
}

TEST_F(GunmanPatrol, AttackingGunmanRunsAndShootsSixSecondsFromEachPoint) {
  const zv::Vec3 a{0, 10, 0}, b{16, 10, 0};
  zv::GameObject& g = gunman<EnemyAI>(a, b, 0.5f);
  auto& ai = *g.getComponent<EnemyAI>();
  wall({0, 10, -40}, {100, 40, 2});
  frames(2);
  EXPECT_EQ(clipOf(g), "ShootStraight");
  EXPECT_TRUE(ai.rayCastStarted());
  EXPECT_TRUE(gunfire->isPlaying());
  EXPECT_NEAR(health->value, 0.95f, 1e-6f) << "the gunfire's first start";
  EXPECT_LT(glm::dot(g.transform().forward(), zv::Vec3(0, 0, -1)), 1.0f);
  EXPECT_GT(glm::dot(g.transform().forward(), zv::normalized(player->transform().position() - a)), 0.99f)
      << "he faces the player while he shoots";

  auto at = [&](const zv::Vec3& p) { return zv::distance(g.transform().position(), p) <= 0.5f; };
  const double waited = until([&] { return ai.headingSecond(); }, 10.0);
  EXPECT_NEAR(waited + 1.0 / 60.0, 6.0, 1.5 / 60.0);
  frames(3);
  EXPECT_EQ(clipOf(g), "RunForward");
  EXPECT_FALSE(ai.isss) << "running for the second point";
  const double run = until([&] { return at(b); }, 10.0);
  EXPECT_NEAR(run + 3.0 / 60.0, 15.5 / 4.0, 0.05) << "4 units per second";
  frames(1);
  EXPECT_EQ(clipOf(g), "ShootStraight");
  const double wait2 = until([&] { return !ai.atFirstPoint(); }, 10.0);
  EXPECT_NEAR(wait2 + 1.0 / 60.0, 6.0, 1.5 / 60.0);
  frames(3);
  EXPECT_TRUE(ai.isss) << "back to the first point";
}

TEST_F(GunmanPatrol, HealthGoesOncePerStartOfTheGunfireAndTheTwentiethStartEndsIt) {
  // Both points where he stands: he shoots at once and never moves.
  const zv::Vec3 spot{0, 10, 0};
  zv::GameObject& g = gunman<EnemyAI>(spot, spot + zv::Vec3(0.2f, 0, 0), 0.5f);
  wall({0, 10, -40}, {100, 40, 2});
  frames(1);
  const double clip = gunfire->clip->length();
  EXPECT_NEAR(clip, 2.0, 0.01);
  int starts = 0;
  bool was = false;
  float before20th = 1.0f;
  for (int f = 0; f < 60 * 45 && health->value > 0.0f; ++f) {
    frames(1);
    const bool now = gunfire->isPlaying();
    if (now && !was) {
      ++starts;
      if (starts == 19) before20th = health->value;
    }
    was = now;
  }
  EXPECT_EQ(starts, 20);
  EXPECT_GT(before20th, 0.0f);
  EXPECT_LE(health->value, 0.0f);
  EXPECT_LT(zv::distance(g.transform().position(), spot), 1e-4f) << "he never moved";
}

// ---- the ray cast --------------------------------------------------------------

TEST_F(GunmanPatrol, EachRayThatMeetsSomethingCostsTheMembersOwnShareAndFiresATracer) {
  struct Case {
    const char* member;
    int hitsToEmpty;  // rays until the health reads 0 or less
    bool logs;
  };
  const Case cases[] = {{"eney", 13, true}, {"A2_L1", 20, true}, {"EnemyAI", -1, false}};
  for (const Case& c : cases) {
    fresh();
    stage();
    ShooterCharacter* s = nullptr;
    {
      zv::World::BuildScope scope(world());
      zv::GameObject& g = world().create(c.member);
      g.transform().setPosition({0, 1, 0});
      s = static_cast<ShooterCharacter*>(g.addComponent(*zv::ClassRegistry::get().find(c.member)));
      s->bullet = zv::makePrefab("Tracer", [](zv::World& w) -> zv::GameObject& {
        zv::GameObject& t = w.create("Tracer");
        t.addComponent<zv::Rigidbody>().useGravity = false;
        return t;
      });
      s->setEnabled(false);  // only the ray, no patrol
      wall({0, 1, 20}, {10, 10, 1});
    }
    frames(1);
    int rays = 0;
    while (health->value > 0.0f && rays < 40) {
      s->EnemyRaycasting();
      ++rays;
    }
    if (c.hitsToEmpty < 0) {
      EXPECT_FLOAT_EQ(health->value, 1.0f) << c.member << ": his rays cost nothing";
    } else {
      EXPECT_EQ(rays, c.hitsToEmpty) << c.member;
    }
    EXPECT_EQ(logCount("hit") > 0, c.logs) << c.member;
    EXPECT_NE(world().find("Tracer"), nullptr) << c.member << ": a tracer for a ray that met the wall";
    frames(3);
    EXPECT_EQ(world().find("Tracer"), nullptr) << "the tracer lives 0.03 s";
  }
}

TEST_F(GunmanPatrol, ARayIntoTheSkyCostsNothingAndFiresNoTracer) {
  zv::GameObject& g = world().create("eney");
  eney& s = g.addComponent<eney>();
  s.bullet = zv::makePrefab("Tracer", [](zv::World& w) -> zv::GameObject& { return w.create("Tracer"); });
  s.setEnabled(false);
  g.transform().setRotation(zv::lookRotation({0, 1, 0}, {0, 0, 1}));
  frames(1);
  for (int i = 0; i < 5; ++i) s.EnemyRaycasting();
  EXPECT_FLOAT_EQ(health->value, 1.0f);
  EXPECT_EQ(world().find("Tracer"), nullptr);
  EXPECT_EQ(logCount("hit"), 0u);
  // A gunman marked dead casts nothing either.
  wall({0, 1, 20}, {10, 10, 1});
  g.transform().setRotation(zv::kIdentity);
  s.isdie = true;
  frames(1);
  s.EnemyRaycasting();
  EXPECT_FLOAT_EQ(health->value, 1.0f);
}

TEST_F(GunmanPatrol, TheRepeatingRayCastEndsWithItsGunman) {
  zv::GameObject& g = gunman<EnemyAI>({0, 10, 0}, {0.1f, 10, 0}, 0.5f);
  EnemyAI& ai = *g.getComponent<EnemyAI>();
  ai.bullet = zv::makePrefab("Tracer", [](zv::World& w) -> zv::GameObject& { return w.create("Tracer"); });
  wall({0, 10, -40}, {100, 40, 2});
  frames(2);
  ASSERT_TRUE(ai.isInvoking("EnemyRaycasting"));
  // The body gives way to the ragdoll: he is switched off at once and fires
  // no more tracers in the second before he goes.
  g.setActive(false);
  frames(2);
  EXPECT_EQ(world().find("Tracer"), nullptr);
  EXPECT_EQ(world().findAny("Tracer"), nullptr);
  seconds(0.9);
  EXPECT_EQ(world().findAny("Tracer"), nullptr);
  world().destroy(g);
  // What is left is the waits he asked for and the repeating call, each
  // dropped when it next comes due.
  seconds(6.5);
  EXPECT_EQ(pending(), 0u) << "no call is left for a gunman that is gone";
}

// ---- the path riders -------------------------------------------------------------

class PathRiders : public EnemiesFixture {
 protected:
  template <class T>
  T& rider(const std::string& name) {
    zv::World::BuildScope scope(world());
    zv::GameObject& g = zv::buildHumanoid(world(), {}, zv::HumanoidPlayer::StateMachine);
    g.setName(name);
    auto& f = g.addComponent<zv::PathFollower>();
    f.points = {{0, 0, 0}, {0, 0, 10}};
    f.speed = 1.0f;
    auto& body = g.addComponent<zv::CapsuleCollider>();
    body.setIsTrigger(true);
    return g.addComponent<T>();
  }
  zv::Collider& bulletTouch() {
    zv::GameObject& b = world().create("Bullet");
    b.setTag(std::string(tags::Bullet));
    b.transform().setPosition({500, 0, 0});  // out of reach: the touches are handed over by hand
    return b.addComponent<zv::SphereCollider>();
  }
};

TEST_F(PathRiders, TwoBulletsInOneFrameMakeOneDeathAndALaterOneAnother) {
  A2_L1& a = rider<A2_L1>("Walker");
  frames(1);
  zv::Collider& b1 = bulletTouch();
  zv::Collider& b2 = bulletTouch();
  a.onTriggerEnter(b1);
  a.onTriggerEnter(b2);
  frames(1);
  EXPECT_EQ(logCount("isdead"), 1u);
  EXPECT_EQ(a.getComponent<zv::Animator>()->currentStateName(), "death");
  frames(10);
  EXPECT_EQ(logCount("isdead"), 1u);
  a.onTriggerEnter(b1);
  frames(1);
  EXPECT_EQ(logCount("isdead"), 2u);
  zv::GameObject& other = world().create("Other");
  other.setTag("other");
  other.transform().setPosition({-500, 0, 0});
  a.onTriggerEnter(other.addComponent<zv::SphereCollider>());
  frames(1);
  EXPECT_EQ(logCount("isdead"), 2u) << "only a bullet kills";
}

TEST_F(PathRiders, EachMembersDeathAndStartAsItsRulesSay) {
  A2_L4& stops = rider<A2_L4>("Stopper");
  A4_L2& talker = rider<A4_L2>("Talker");
  talker.istalk = true;
  a3_L5& fan = rider<a3_L5>("Fan");
  frames(2);
  // Each start speeds up the follower made last: the fan's.
  EXPECT_FLOAT_EQ(fan.getComponent<zv::PathFollower>()->speed, ShooterCharacter::kFollowerSpeed);
  EXPECT_FLOAT_EQ(stops.getComponent<zv::PathFollower>()->speed, 1.0f);
  EXPECT_EQ(fan.getComponent<zv::Animator>()->currentStateName(), "applause");
  EXPECT_TRUE(fan.isnormal);
  EXPECT_FALSE(fan.isalert);

  zv::Collider& b = bulletTouch();
  stops.onTriggerEnter(b);
  talker.onTriggerEnter(b);
  fan.onTriggerEnter(b);
  frames(1);
  auto* f = stops.getComponent<zv::PathFollower>();
  EXPECT_FALSE(f->enabled());
  EXPECT_FLOAT_EQ(f->speed, 0.0f);
  EXPECT_FALSE(talker.istalk);
  EXPECT_EQ(talker.getComponent<zv::Animator>()->currentStateName(), "death");
  EXPECT_EQ(fan.getComponent<zv::Animator>()->currentStateName(), "applause") << "the applauder has no death";
  // Their Attack only fires "walk" and keeps the fire-rate clock.
  A2_L1& w = rider<A2_L1>("Walker");
  frames(1);
  seconds(1.0);
  w.Attack();
  EXPECT_GT(w.nextFireTime(), static_cast<float>(engine->time().time()));
  EXPECT_FLOAT_EQ(health->value, 1.0f);
}

// ---- gunmen authored badly --------------------------------------------------------

TEST_F(GunmanPatrol, AMissingCoverPointOrAZeroRadiusIsToldOnceWithTheName) {
  zv::GameObject& lost = gunman<eney>({0, 10, 0}, {5, 10, 0}, 0.5f, "LostGunman");
  lost.getComponent<eney>()->EnemyTargetPoint2 = nullptr;
  zv::GameObject& exact = gunman<EnemyAI>({20, 10, 0}, {25, 10, 0}, 0.0f, "ExactGunman");
  exact.transform().setPosition({21, 10, 0});
  seconds(10.0);
  // Switched to attack, the same gunman is not told of again.
  lost.getComponent<EnemyAI>()->EnemyTargetPoint2 = nullptr;
  lost.getComponent<eney>()->setEnabled(false);
  lost.getComponent<EnemyAI>()->setEnabled(true);
  seconds(10.0);
  EXPECT_EQ(logCount("Gunman LostGunman: cover point EnemyTargetPoint2 is missing"), 1u);
  EXPECT_EQ(logCount("Gunman ExactGunman: hideDistance is 0"), 1u);
  EXPECT_EQ(logCount("EnemyTargetPoint1 is missing"), 0u);
  // The lost one holds his ground and waits there as at a cover point.
  EXPECT_LT(zv::distance(lost.transform().position(), {0, 10, 0}), 0.6f);
  // The one with radius 0 keeps chasing his point and stays by it.
  EXPECT_LT(zv::distance(exact.transform().position(), {20, 10, 0}), 1.0f);
}

}  // namespace
