// Hit components, the damage receiver with its ragdoll, and the kill score.
#include <string>
#include <vector>

#include "enemies/eney.hpp"
#include "assets/humanoid.hpp"
#include "rifle/as_bullet.hpp"
#include "rifle/damage_manager.hpp"
#include "rifle/hit_base.hpp"
#include "rifle/score_manager.hpp"
#include "rifle_fixture.hpp"
#include "support/game_templates.hpp"

namespace {

// Checks what a bullet's hit does to a person, to plain scenery and to the score. The fixture
// builds a humanoid whose part colliders carry hit components pointing back at the root, and the
// tests call OnHit directly with a made-up hit and a held bullet, so no bullet has to fly. Damage
// travels from the part to the receiver on the root, which on a kill brings in the ragdoll and
// adds to the score. The shot count and the score are statics, so the tests rely on starting from
// fresh values.
class HitTest : public RifleFixture {
 public:
  struct Person {
    zv::GameObject* root;
    DamageManager* dm;  // null when built without one
    // Points at the Spine part alone, though every part except the head gets a Hit_Body.
    Hit_Body* body;
    Hit_Head* head;
  };

  Person person(int hp, bool withReceiver = true, bool withRagdoll = true) {
    // Components added under the scope wake when it closes at the return, so hp, deadbody and
    // RootObject are already set by then.
    zv::World::BuildScope s(world());
    Person p{};
    zv::HumanoidLook look;
    look.name = "Gunman";
    p.root = &zv::buildHumanoid(world(), look);
    if (withReceiver) {
      p.dm = &p.root->addComponent<DamageManager>();
      p.dm->hp = hp;
      if (withRagdoll) {
        // The look is captured by value because the prefab is built at the kill, when this
        // function's locals are long gone.
        auto rag = zv::makePrefab("Ragdoll", [look](zv::World& w) -> zv::GameObject& {
          zv::HumanoidLook l = look;
          l.name = "Ragdoll";
          return zv::buildRagdoll(w, l);
        });
        // The same ragdoll fills all three places, so the tests do not depend on which one a kill
        // picks.
        p.dm->deadbody = {rag, rag, rag};
      }
    }
    auto& h = *p.root->getComponent<zv::Humanoid>();
    for (zv::Collider* c : zv::addPartColliders(h)) {
      zv::GameObject& part = c->gameObject();
      HitDamage* hit = part.name() == "Head" ? static_cast<HitDamage*>(&part.addComponent<Hit_Head>())
                                             : static_cast<HitDamage*>(&part.addComponent<Hit_Body>());
      hit->RootObject = p.root;
      if (part.name() == "Head") p.head = static_cast<Hit_Head*>(hit);
      if (part.name() == "Spine") p.body = static_cast<Hit_Body*>(hit);
    }
    return p;
  }

  // The player's bullet, held where it is: the tests hand it the hits.
  AS_Bullet& bullet(int damage, zv::Vec3 from = {0, 0, 0}) {
    AS_Bullet& b = zvtest::heldBullet(world());
    b.Damage = damage;
    b.pointShoot = from;
    return b;
  }

  static zv::RaycastHit at(zv::Vec3 point, zv::Collider* c = nullptr) {
    zv::RaycastHit h;
    h.point = point;
    h.collider = c;
    return h;
  }

  ScoreManager& scores() { return world().create("ScoreManager").addComponent<ScoreManager>(); }
};

TEST_F(HitTest, DamageIsTheMultipliedDamageTruncated) {
  struct Case {
    float mult;
    int damage, dealt;
  };
  // The product is cut, not rounded: 1.5 x 7 = 10.5 deals 10, and 0.1 x 5 = 0.5 deals nothing.
  for (const Case& c : std::vector<Case>{{1.5f, 7, 10}, {1.0f, 10, 10}, {3.0f, 10, 30}, {0.5f, 3, 1}, {0.1f, 5, 0}}) {
    fresh();
    Person p = person(1000);
    frame();
    p.body->DamageMult = c.mult;
    p.body->OnHit(at({0, 1, 0}), bullet(c.damage));
    EXPECT_EQ(p.dm->hp, 1000 - c.dealt) << c.mult << " x " << c.damage;
  }
}

TEST_F(HitTest, BodyPartCountsOnceAndTurnsItsColliderOff) {
  Person p = person(1000);
  frame();
  auto* col = p.body->getComponent<zv::Collider>();
  p.body->OnHit(at({0, 1.2f, 0}, col), bullet(10));
  EXPECT_EQ(eney::shot, 1);
  EXPECT_FALSE(col->enabled()) << "spent: later bullets pass through";
  p.head->OnHit(at({0, 1.7f, 0}), bullet(10));
  EXPECT_EQ(eney::shot, 1) << "a head hit is not counted";
  EXPECT_TRUE(p.head->getComponent<zv::Collider>()->enabled());
  // With the multipliers left alone the body takes 10 x 1 and the head 10 x 3, which leaves 960.
  EXPECT_EQ(p.dm->hp, 1000 - 10 - 30);
}

TEST_F(HitTest, PartWithoutReceiverStillCountsAndShowsItsImpact) {
  Person p = person(100, false);
  auto fx = zv::makePrefab("Decay", [](zv::World& w) -> zv::GameObject& { return w.create("Decay"); });
  p.body->DecayFX = fx;
  frame();
  ScoreManager& sm = scores();
  frame();
  // This hit carries no collider, so the one found switched off below is reached through the part
  // itself.
  p.body->OnHit(at({0, 1, 0}), bullet(500));
  EXPECT_EQ(eney::shot, 1);
  EXPECT_FALSE(p.body->getComponent<zv::Collider>()->enabled());
  EXPECT_NE(world().find("Decay"), nullptr);
  EXPECT_TRUE(p.root->activeSelf()) << "nothing dies";
  EXPECT_EQ(ScoreManager::Score, 0);
  (void)sm;
}

TEST_F(HitTest, AKillSwapsTheBodyForARagdollInItsPose) {
  Person p = person(5);
  p.root->transform().setPosition({3, 0, 40});
  ScoreManager& sm = scores();
  frames(20);
  // The Ref turns false once the object is destroyed, which the raw p.root cannot show.
  zv::Ref<zv::GameObject> live = p.root;
  const zv::Vec3 knee = p.root->findDescendant("LowerLeg_L")->transform().position();
  p.body->OnHit(at({3, 1.2f, 40}), bullet(100));
  EXPECT_FALSE(p.root->activeSelf()) << "deactivated in the same call";
  zv::GameObject* rag = world().find("Ragdoll");
  ASSERT_NE(rag, nullptr);
  EXPECT_LT(zv::distance(rag->findDescendant("LowerLeg_L")->transform().position(), knee), 0.01f)
      << "the ragdoll takes the live pose";
  EXPECT_EQ(ScoreManager::Score, 10);
  // The distance runs from the bullet's pointShoot, here the origin, to the hit point: about 40.13
  // units.
  EXPECT_NEAR(sm.BestDistance, zv::length(zv::Vec3(3, 1.2f, 40)), 1e-3f);
  // The body is inactive but not destroyed until a second has passed, so p.dm can still be called
  // here and not after the wait below.
  p.dm->ApplyDamage(100, {}, 10.0f, 0);
  EXPECT_EQ(ScoreManager::Score, 10) << "a dead receiver ignores further damage";
  seconds(1.1f);
  EXPECT_FALSE(live) << "the live body goes a second later";
  zv::Ref<zv::GameObject> body = world().find("Ragdoll");
  ASSERT_TRUE(body);
  // With the 1.1 seconds above this makes 5.1 since the kill, just past the ragdoll's five.
  seconds(4.0f);
  EXPECT_FALSE(body) << "and the ragdoll after five";
}

TEST_F(HitTest, AHeadKillPaysTenLikeAnyOther) {
  Person p = person(100);
  scores();
  frame();
  p.head->OnHit(at({0, 1.7f, 0}), bullet(40));
  // The head deals 40 x 3 = 120, and hp is not stopped at zero.
  EXPECT_EQ(p.dm->hp, -20);
  EXPECT_EQ(ScoreManager::Score, 10) << "AddScore ignores the fivefold value";
}

TEST_F(HitTest, BestDistanceKeepsTheLongestKillAndShowsForThreeSeconds) {
  ScoreManager& sm = scores();
  frame();
  sm.AddScore(50, 80.0f);
  // The nearer kill replaces the latest distance but not the best one, and both kills pay ten
  // whatever value is passed.
  sm.AddScore(10, 40.0f);
  EXPECT_FLOAT_EQ(sm.BestDistance, 80.0f);
  EXPECT_FLOAT_EQ(sm.latestDistance(), 40.0f);
  EXPECT_EQ(ScoreManager::Score, 20);
  EXPECT_TRUE(sm.showingDistance());
  seconds(2.9f);
  EXPECT_TRUE(sm.showingDistance());
  seconds(0.2f);
  EXPECT_FALSE(sm.showingDistance());
}

TEST_F(HitTest, NormalSurfaceShowsTheImpactOnly) {
  zv::GameObject& g = world().create("Crate");
  auto& n = g.addComponent<Hit_Normal>();
  n.DecayFX = zv::makePrefab("Decay", [](zv::World& w) -> zv::GameObject& { return w.create("Decay"); });
  n.DecayDuration = 0.5f;
  frame();
  n.OnHit(at({0, 0, 5}), bullet(100));
  EXPECT_EQ(eney::shot, 0);
  zv::Ref<zv::GameObject> fx = world().find("Decay");
  ASSERT_TRUE(fx);
  seconds(0.6f);
  EXPECT_FALSE(fx);
}

}  // namespace
