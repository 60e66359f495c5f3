/*
 * Runs small scenes in a physics world and checks which objects are told, and how often, when a
 * collider enters a trigger. Each test builds its objects, puts a TriggerLog on those that listen,
 * moves something by transform, movePosition or velocity, and runs steps. The logs then hold the
 * names of what came in, in order. An entry marks the start of a meeting, so a list grows again
 * only after the pair was apart or was joined for a while as parts of one object.
 */
#include "physics_fixture.hpp"

namespace {

using phystest::PhysicsFixture;
using phystest::TriggerLog;
using zv::Vec3;

// Destroys whatever enters it, at once.
class Shredder : public zv::Component {
  ZV_COMPONENT(Shredder)
 public:
  int kills = 0;
  void onTriggerEnter(zv::Collider& other) override {
    ++kills;
    // The other object is gone when this returns, while the step may still have events about it
    // waiting, so nothing may use other after this line.
    world().destroyImmediate(other.gameObject());
  }
};

}  // namespace

ZV_REGISTER_AS(Shredder, "Shredder") {}

namespace {

// The two ways an object gets moved; every TriggerCrossing test must give the same result for
// both.
enum class Mover { MovedByCode, KinematicBody };

// A test must call build() before moveTo() or moverSaw(), because mover is null until then.
class TriggerCrossing : public PhysicsFixture, public ::testing::WithParamInterface<Mover> {
 protected:
  zv::GameObject* mover = nullptr;
  // Stays null for Mover::MovedByCode, and moveTo() picks its way of moving by that.
  zv::Rigidbody* body = nullptr;

  void build() {
    zv::World::BuildScope scope(world());
    auto& zone = object("zone", {0, 0, 0});
    zone.addComponent<zv::SphereCollider>().setIsTrigger(true);
    zone.addComponent<TriggerLog>();
    mover = &object("mover", {-5, 0, 0});
    // The capsule is left solid: one trigger in a pair is enough for both sides to be told.
    auto& cap = mover->addComponent<zv::CapsuleCollider>();
    cap.setRadius(0.3f);
    cap.setHeight(2.0f);
    if (GetParam() == Mover::KinematicBody) {
      body = &mover->addComponent<zv::Rigidbody>();
      body->isKinematic = true;
    }
    mover->addComponent<TriggerLog>();
  }
  // With a body the move is a request that the physics step carries out, so the tests run a step
  // after each call.
  void moveTo(const Vec3& p) {
    if (body) body->movePosition(p);
    else mover->transform().setPosition(p);
  }
  // Gives the live list and not a copy, so each call reads what the steps so far have added.
  const std::vector<std::string>& zoneSaw() { return world().find("zone")->getComponent<TriggerLog>()->seen; }
  const std::vector<std::string>& moverSaw() { return mover->getComponent<TriggerLog>()->seen; }
};

TEST_P(TriggerCrossing, EnterIsToldOnceToBothSidesAndAgainOnlyAfterLeaving) {
  build();
  // In, and lingering inside for a while.
  for (int i = 0; i <= 50; ++i) {
    // Goes from x = -5 to x = 0 in strides of 0.1, so the meeting starts partway and lasts through
    // the remaining steps.
    moveTo({-5.0f + 0.1f * i, 0, 0});
    steps(1);
  }
  for (int i = 0; i < 20; ++i) {
    // Cycles through x = 0, 0.01 and 0.02: the mover keeps moving but never leaves the zone.
    moveTo({0.01f * (i % 3), 0, 0});
    steps(1);
  }
  EXPECT_EQ(zoneSaw(), std::vector<std::string>{"mover"});
  EXPECT_EQ(moverSaw(), std::vector<std::string>{"zone"});

  // Out the far side: nothing new.
  for (int i = 0; i <= 50; ++i) {
    // Starts at the centre again and ends at x = 5, so leaving is shown to add no entry.
    moveTo({0.1f * i, 0, 0});
    steps(1);
  }
  EXPECT_EQ(zoneSaw().size(), 1u);
  EXPECT_GT(mover->transform().position().x, 4.9f) << "the mover really went through";

  // Back in: a second enter on each side.
  for (int i = 0; i <= 50; ++i) {
    moveTo({5.0f - 0.1f * i, 0, 0});
    steps(1);
  }
  EXPECT_EQ(zoneSaw().size(), 2u);
  EXPECT_EQ(moverSaw().size(), 2u);
}

TEST_P(TriggerCrossing, DisabledTriggerRaisesNothingAndReenablingCountsAsNewEntry) {
  build();
  auto* zone = world().find("zone")->getComponent<zv::SphereCollider>();
  zone->setEnabled(false);
  for (int i = 0; i <= 50; ++i) {
    // The last pass leaves the mover at x = 0, in the middle of the zone that is switched off.
    moveTo({-5.0f + 0.1f * i, 0, 0});
    steps(1);
  }
  EXPECT_TRUE(zoneSaw().empty());
  // Nothing moves from here on, so the single entry can only come from switching the collider on.
  zone->setEnabled(true);
  steps(2);
  EXPECT_EQ(zoneSaw(), std::vector<std::string>{"mover"});
}

INSTANTIATE_TEST_SUITE_P(Movers, TriggerCrossing, ::testing::Values(Mover::MovedByCode, Mover::KinematicBody),
                         [](const auto& info) {
                           // GoogleTest puts this text into the test's name, so it must be unique
                           // and hold only letters, digits and underscores.
                           return std::string(info.param == Mover::MovedByCode ? "MovedByCode" : "KinematicBody");
                         });

using TriggerTest = PhysicsFixture;

// The three boxes overlap from the start, which is not an entry in itself: without any movement no
// pair is reported, neither trigger with solid nor trigger with trigger.
TEST_F(TriggerTest, CollidersThatNeverMoveRaiseNothing) {
  box("zone", {0, 0, 0}, {2, 2, 2}, true).gameObject().addComponent<TriggerLog>();
  box("wall", {0.5f, 0, 0}, {2, 2, 2}).gameObject().addComponent<TriggerLog>();
  box("other zone", {-0.5f, 0, 0}, {2, 2, 2}, true).gameObject().addComponent<TriggerLog>();
  steps(20);
  for (const char* n : {"zone", "wall", "other zone"}) EXPECT_TRUE(world().find(n)->getComponent<TriggerLog>()->seen.empty()) << n;
}

// One bullet flight. The name becomes part of the test's name, and told says whether the two are
// expected to hear of each other.
struct BulletCase {
  const char* name;
  bool bulletIsTrigger;
  bool personIsTrigger;
  zv::CollisionDetection detection;
  bool told;
};

class FastBullet : public PhysicsFixture, public ::testing::WithParamInterface<BulletCase> {};

// At 790 units a second and 15.8 per step the bullet stands at z = 0, 15.8 and 31.6, while the
// person only spans about 7.8 to 8.2. No step ends in a touch, so only a sweep along the path can
// find the crossing.
TEST_P(FastBullet, CrossingAThinPersonInOneStep) {
  const BulletCase& c = GetParam();
  {
    zv::World::BuildScope scope(world());
    auto& person = object("person", {0, 0, 8});
    auto& cap = person.addComponent<zv::CapsuleCollider>();
    cap.setRadius(0.2f);  // 0.4 across, against 15.8 flown per step
    cap.setHeight(1.8f);
    cap.setIsTrigger(c.personIsTrigger);
    person.addComponent<TriggerLog>();

    auto& bullet = object("bullet", {0, 0, 0});
    bullet.setTag("Bullet");
    auto& s = bullet.addComponent<zv::SphereCollider>();
    s.setRadius(0.05f);
    s.setIsTrigger(c.bulletIsTrigger);
    auto& rb = bullet.addComponent<zv::Rigidbody>();
    rb.useGravity = false;
    rb.collisionDetection = c.detection;
    bullet.addComponent<TriggerLog>();
  }
  world().find("bullet")->getComponent<zv::Rigidbody>()->setVelocity({0, 0, 790});
  steps(1);
  steps(1);
  auto& personSaw = world().find("person")->getComponent<TriggerLog>()->seen;
  auto& bulletSaw = world().find("bullet")->getComponent<TriggerLog>()->seen;
  if (c.told) {
    EXPECT_EQ(personSaw, std::vector<std::string>{"bullet"});
    EXPECT_EQ(bulletSaw, std::vector<std::string>{"person"});
  } else {
    EXPECT_TRUE(personSaw.empty());
  }
  // Two free steps give 31.6; a bullet held up by the person would still be near z = 8.
  EXPECT_GT(world().find("bullet")->transform().position().z, 30.0f) << "a trigger never stops the bullet";
  // personSaw refers to the live list, so the size read below includes these further steps.
  steps(5);
  EXPECT_EQ(personSaw.size(), c.told ? 1u : 0u) << "no repeat once past";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FastBullet,
    ::testing::Values(BulletCase{"BothTriggers", true, true, zv::CollisionDetection::Continuous, true},
                      BulletCase{"TriggerPerson", false, true, zv::CollisionDetection::Continuous, true},
                      BulletCase{"TriggerBullet", true, false, zv::CollisionDetection::Continuous, true},
                      BulletCase{"DiscreteSkipsOver", true, true, zv::CollisionDetection::Discrete, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TriggerTest, ChildTriggerOfABodyAlsoTellsTheBodysObject) {
  {
    zv::World::BuildScope scope(world());
    auto& car = object("car", {0, 0, 8});
    // The body sits on the parent and the collider on the child, so the one crossing must reach
    // two logs: the shell's through its collider and the car's through its body.
    car.addComponent<zv::Rigidbody>().isKinematic = true;
    car.addComponent<TriggerLog>();
    auto& shell = object("shell", {0, 0, 8}, &car);
    auto& b = shell.addComponent<zv::BoxCollider>();
    b.setSize({2, 1, 0.5f});
    b.setIsTrigger(true);
    shell.addComponent<TriggerLog>();
    auto& bullet = object("bullet", {0, 0, 0});
    bullet.addComponent<zv::SphereCollider>().setRadius(0.05f);
    auto& rb = bullet.addComponent<zv::Rigidbody>();
    rb.useGravity = false;
    rb.collisionDetection = zv::CollisionDetection::Continuous;
  }
  world().find("bullet")->getComponent<zv::Rigidbody>()->setVelocity({0, 0, 790});
  steps(2);
  EXPECT_EQ(world().find("shell")->getComponent<TriggerLog>()->seen, std::vector<std::string>{"bullet"});
  EXPECT_EQ(world().find("car")->getComponent<TriggerLog>()->seen, std::vector<std::string>{"bullet"});
}

// A trigger that changes parents while it touches: under a third object it
// still touches, so nothing new is told; under the walker it is part of him
// and stops counting; out again, it is a new meeting.
TEST_F(TriggerTest, ChangingParentsWhileTouching) {
  auto& zone = box("zone", {0, 0, 0}, {2, 2, 2}, true);
  zone.gameObject().addComponent<TriggerLog>();
  auto& walker = box("walker", {-5, 0, 0}, {0.5f, 0.5f, 0.5f});
  auto& stand = object("stand", {0, -3, 0});
  // A step with the walker still outside, so that the entry below comes from his move.
  steps(1);
  walker.transform().setPosition({0.5f, 0, 0});
  steps(2);
  auto& saw = zone.gameObject().getComponent<TriggerLog>()->seen;
  EXPECT_EQ(saw, std::vector<std::string>{"walker"});
  zone.gameObject().setParent(&stand);
  steps(3);
  EXPECT_EQ(saw.size(), 1u) << "the same meeting goes on under another parent";
  zone.gameObject().setParent(&walker.gameObject());
  steps(3);
  EXPECT_EQ(saw.size(), 1u) << "a part of the walker does not meet him";
  // The stand is at y = -3, so meeting the walker again relies on setParent keeping the zone's
  // place in the world.
  zone.gameObject().setParent(&stand);
  steps(2);
  EXPECT_EQ(saw, (std::vector<std::string>{"walker", "walker"}));
}

// Two triggers on one cart meet while it has no body; a body on the cart
// makes them parts of one thing for as long as it is there, and once it is
// gone the meeting counts anew, though they never moved apart.
TEST_F(TriggerTest, ABodyComingAndGoingDecidesWhetherItsPartsMeet) {
  zv::GameObject* cart = nullptr;
  zv::GameObject* rider = nullptr;
  {
    zv::World::BuildScope scope(world());
    cart = &object("cart", {0, 0, 0});
    auto& seat = object("seat", {0, 0, 0}, cart);
    seat.addComponent<zv::SphereCollider>().setIsTrigger(true);
    seat.addComponent<TriggerLog>();
    // Starts 5 units from the seat, so the first meeting comes from the move below.
    rider = &object("rider", {5, 0, 0}, cart);
    rider->addComponent<zv::SphereCollider>().setIsTrigger(true);
  }
  auto& saw = world().find("seat")->getComponent<TriggerLog>()->seen;
  steps(1);
  rider->transform().setPosition({0.5f, 0, 0});
  steps(2);
  EXPECT_EQ(saw.size(), 1u);
  auto& body = cart->addComponent<zv::Rigidbody>();
  body.isKinematic = true;
  steps(3);
  EXPECT_EQ(saw.size(), 1u) << "parts of one body";
  // Removes only the body component; the cart and its two children stay where they are.
  world().destroyImmediate(body);
  steps(2);
  EXPECT_EQ(saw, (std::vector<std::string>{"rider", "rider"}));
}

TEST_F(TriggerTest, DestroyingInsideTheEventIsSafeForTheEventsStillQueued) {
  // Two shredders overlap; the walker enters both in the same step.
  for (const char* n : {"left shredder", "right shredder"})
    box(n, {0, 0, 0}, {2, 2, 2}, true).gameObject().addComponent<Shredder>();
  // This reference is dead once a shredder has run, which is why the check below looks the walker
  // up by name.
  auto& walker = box("walker", {-5, 0, 0}, {0.5f, 0.5f, 0.5f});
  walker.gameObject().addComponent<TriggerLog>();
  steps(1);
  walker.transform().setPosition({0, 0, 0});
  steps(1);
  EXPECT_EQ(world().find("walker"), nullptr);
  int kills = 0;
  // Adds up both counts because the test does not fix which shredder is served first.
  for (const char* n : {"left shredder", "right shredder"}) kills += world().find(n)->getComponent<Shredder>()->kills;
  EXPECT_EQ(kills, 1) << "the second shredder was not handed a destroyed collider";
  steps(3);
}

}  // namespace

namespace {

TEST_F(TriggerTest, KinematicFastMoverIsSweptFromWhereTheStepBegan) {
  box("gate", {0, 0, 10}, {4, 4, 0.2f}, true).gameObject().addComponent<TriggerLog>();
  zv::Rigidbody* rb;
  {
    zv::World::BuildScope scope(world());
    auto& car = object("car", {0, 0, 0});
    car.addComponent<zv::BoxCollider>().setSize({1, 1, 1});
    rb = &car.addComponent<zv::Rigidbody>();
    rb->isKinematic = true;
    rb->collisionDetection = zv::CollisionDetection::Continuous;
  }
  steps(1);
  // The gate fills z = 9.9 to 10.1 and the car reaches 0.5 each way, so it is clear of the gate
  // both at 0 and at 20. Only the swept path between them touches.
  rb->movePosition({0, 0, 20});  // across the gate in one step
  steps(2);
  EXPECT_NEAR(rb->transform().position().z, 20.0f, 1e-4f);
  EXPECT_EQ(world().find("gate")->getComponent<TriggerLog>()->seen, std::vector<std::string>{"car"});
  // A teleport by code is a jump, not a journey: it sweeps nothing.
  rb->transform().setPosition({0, 0, 0});
  // The jump from 20 back to 0 passes the gate's place too, yet the count must stay at one.
  steps(2);
  EXPECT_EQ(world().find("gate")->getComponent<TriggerLog>()->seen.size(), 1u);
}

}  // namespace
