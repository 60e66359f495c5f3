// The templates the mission builders use: what a person and a car carry, and
// the rule that keeps each briefing's target the only one of its kind in a
// crowd, by colour and by a second cue.
#include <gtest/gtest.h>

#include "actors/audience.hpp"
#include "actors/car_follow_path.hpp"
#include "actors/car_hit_counter.hpp"
#include "platform/anim/animator.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/nav/nav_mesh_agent.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/random/random.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/particle_emitter.hpp"
#include "scenes/cars_prefab.hpp"
#include "scenes/explosion_prefab.hpp"
#include "scenes/people_prefab.hpp"
#include "support/headless_fixture.hpp"

namespace {

// Builds people, cars and explosions from the templates and inspects what they carry. No frame is
// stepped, so the checks see the objects as the builders leave them. For people, the tag and the
// trigger belong to the root object while the solid colliders sit on its parts. The looks are
// checked without a world: many random bystanders must lack every mark that tells a target.
class PrefabTest : public zvtest::HeadlessFixture {
 protected:
};

TEST_F(PrefabTest, PersonCarriesAgentMachineTriggerAndPartColliders) {
  // The same settings are used for both people below, with only partColliders changed, so the
  // difference in colliders comes from that switch alone.
  PersonSettings s;
  s.look = looks::redBackpack();
  s.tag = "Target_L5";
  s.position = {3, 0, 4};
  zv::GameObject& g = buildPerson(world(), s);
  EXPECT_EQ(g.tag(), "Target_L5");
  EXPECT_EQ(g.transform().position(), zv::Vec3(3, 0, 4));
  ASSERT_NE(g.getComponent<zv::NavMeshAgent>(), nullptr);
  auto* anim = g.getComponent<zv::Animator>();
  ASSERT_NE(anim, nullptr);
  ASSERT_TRUE(anim->controller);
  // Zero is a valid state index, hence the comparison with zero and not with one.
  for (const char* t : {"walk", "run", "idle", "text", "scaredlook", "death", "applause", "talk"})
    EXPECT_GE(anim->controller->stateIndex(t), 0) << t;
  auto* body = g.getComponent<zv::CapsuleCollider>();
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(body->isTrigger);
  // Solid, untagged colliders on the parts: rays find them, contact rules never do.
  const auto parts = g.getComponentsInChildren<zv::Collider>();
  int solid = 0;
  for (zv::Collider* c : parts)
    if (&c->gameObject() != &g) {
      EXPECT_FALSE(c->isTrigger);
      EXPECT_NE(c->gameObject().tag(), "Target_L5");
      ++solid;
    }
  // A lower limit instead of an exact number, so parts can be added to the body without breaking
  // the test.
  EXPECT_GE(solid, 10);

  s.partColliders = false;
  zv::GameObject& bare = buildPerson(world(), s);
  EXPECT_EQ(bare.getComponentsInChildren<zv::Collider>().size(), 1u);
}

TEST(PrefabLooks, EachTargetIsTheOnlyOneOfItsKind) {
  // Green: the green channel well above the other two.
  auto greenish = [](const zv::Vec3& c) { return c.y > c.x + 0.12f && c.y > c.z + 0.12f; };
  // The fixed seed makes the 500 draws the same in each run, and the index printed on failure
  // names the draw.
  zv::Random rng(3);
  for (int i = 0; i < 500; ++i) {
    const zv::HumanoidLook l = looks::bystander(rng);
    // With the margin of 0.12, a shirt of (0.2, 0.5, 0.3) counts as green, but (0.4, 0.5, 0.3)
    // does not, since 0.5 is below 0.52.
    EXPECT_FALSE(greenish(l.shirt)) << i;
    EXPECT_EQ(l.pattern, zv::ShirtPattern::Plain) << i;
    // These props are kept for the targets; a bystander with any one of them would make a briefing
    // ambiguous.
    EXPECT_FALSE(l.phone || l.backpack || l.briefcase || l.rifle || l.cap) << i;
  }
  // Each target has its colour and a cue that is not colour.
  EXPECT_TRUE(greenish(looks::greenShirt().shirt));
  EXPECT_NE(looks::greenShirt().pattern, zv::ShirtPattern::Plain);
  EXPECT_TRUE(looks::redBackpack().backpack);
  EXPECT_GT(looks::redBackpack().propColor.x, 0.6f);
  EXPECT_TRUE(looks::brownBriefcase().briefcase);
  EXPECT_TRUE(looks::phoneTexter().phone);
  EXPECT_TRUE(looks::phoneTexter().cap);
}

TEST_F(PrefabTest, CarsInSevenPaintsDriveAndCountTheirColour) {
  // Written out by hand, so a new colour is checked only once it is added here.
  const CarColour all[] = {CarColour::Black, CarColour::Red,   CarColour::Yellow, CarColour::Blue,
                           CarColour::White, CarColour::Brown, CarColour::Grey};
  std::vector<zv::Vec3> paints;
  for (CarColour c : all) {
    CarSettings s;
    s.colour = c;
    s.tag = "other";
    zv::GameObject& g = buildCar(world(), s);
    EXPECT_EQ(g.name(), std::string("Car_") + carColourName(c));
    EXPECT_EQ(g.tag(), "other");
    EXPECT_NE(g.getComponent<CarFollowPath>(), nullptr);
    ASSERT_NE(g.getComponent<Carhhitcounter>(), nullptr);
    EXPECT_EQ(g.getComponent<Carhhitcounter>()->colour, c);
    ASSERT_NE(g.getComponent<zv::Rigidbody>(), nullptr);
    // The car is moved by setting its position, and a kinematic body is not pushed about by forces
    // or collisions in the meantime.
    EXPECT_TRUE(g.getComponent<zv::Rigidbody>()->isKinematic);
    EXPECT_TRUE(g.getComponent<zv::BoxCollider>()->isTrigger);
    // Each paint is compared with those before it and stored only afterwards, so it never meets
    // itself. Seven colours give 21 pairs, each more than 0.1 apart.
    for (const zv::Vec3& p : paints) EXPECT_GT(zv::distance(p, carPaint(c)), 0.1f) << carColourName(c);
    paints.push_back(carPaint(c));
  }
}

TEST_F(PrefabTest, ExplosionHasFireDebrisAndOptionalSound) {
  for (bool sound : {true, false}) {
    zv::GameObject* g = world().instantiate(explosionPrefab(sound), {0, 0, 0}, zv::kIdentity);
    ASSERT_NE(g, nullptr);
    EXPECT_NE(g->getComponent<zv::ParticleEmitter>(), nullptr);
    // The sound must follow the switch in both directions: present when asked for and absent
    // otherwise.
    EXPECT_EQ(g->getComponent<zv::AudioSource>() != nullptr, sound);
    EXPECT_GE(g->getComponentsInChildren<zv::Rigidbody>().size(), 4u);
  }
}

}  // namespace
