// The procedural person: its bones and prop slots, collider fits, the clip
// sets of both players, and poses that say what the person is doing.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "anim/anim_fixture.hpp"
#include "assets/humanoid.hpp"
#include "assets/humanoid_clips.hpp"
#include "platform/object/register.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/mesh_renderer.hpp"

namespace {

// Behaves as a frightened walker does: every frame it looks about in fright
// and asks, 5 s later, to run for the escape point; once shot it dies, every
// frame.
class Frightened : public zv::Component {
  ZV_COMPONENT(Frightened)
 public:
  bool isdead = false;
  // Scaredlook is fired on each frame, also after run or death has begun, so the state machine has
  // to ignore it there. The delayed call is asked for anew on each frame too; the test below
  // expects those requests to fold into one pending call, not to push the deadline back or pile
  // up.
  void update() override {
    auto* a = getComponent<zv::Animator>();
    a->setTrigger("scaredlook");
    invoke("FinishPoint", 5.0f);
    if (isdead) a->setTrigger("death");
  }
  void FinishPoint() { getComponent<zv::Animator>()->setTrigger("run"); }
};

}  // namespace

// Pairs the string that update() hands to invoke() with the method itself. The two spellings must
// stay the same, or the delayed run would have nothing to call.
ZV_REGISTER(Frightened) { b.op("FinishPoint", &Frightened::FinishPoint); }

namespace {

using animtest::AnimFixture;

// Adds a bone lookup to the animation fixture, so that the tests can state poses as plain world
// coordinates. A person is built unrotated at the origin: y is height above the ground and larger
// z is further forward.
class HumanoidTest : public AnimFixture {
 public:
  // Gives a bone's world position. A missing bone is reported with EXPECT, since the ASSERT macros
  // cannot be used in a function that returns a value; the zero vector then lets the test go on
  // without a null pointer.
  zv::Vec3 at(zv::GameObject& person, const char* bone) {
    zv::GameObject* b = person.findDescendant(bone);
    EXPECT_NE(b, nullptr) << bone;
    return b ? b->transform().position() : zv::Vec3(0.0f);
  }
};

TEST_F(HumanoidTest, HasEveryNamedBoneWithAMeshAndAColliderFit) {
  zv::GameObject& p = zv::buildHumanoid(engine->world(), {});
  auto* h = p.getComponent<zv::Humanoid>();
  ASSERT_NE(h, nullptr);
  // Written out by hand instead of taken from humanoidBoneNames(), so that a bone renamed or
  // dropped in the library fails here.
  const char* bones[] = {"Hips", "Spine", "Head", "UpperArm_L", "LowerArm_L", "Hand_L", "UpperArm_R",
                         "LowerArm_R", "Hand_R", "UpperLeg_L", "LowerLeg_L", "Foot_L", "UpperLeg_R",
                         "LowerLeg_R", "Foot_R"};
  // The loop below finds missing names only; comparing the counts, 15 here, also catches a bone
  // that was added to the library's list alone.
  EXPECT_EQ(zv::humanoidBoneNames().size(), std::size(bones));
  for (const char* name : bones) {
    SCOPED_TRACE(name);
    zv::GameObject* b = p.findDescendant(name);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(h->bone(name), b);
    EXPECT_NE(b->getComponent<zv::MeshRenderer>(), nullptr);
    const zv::HumanoidPart* part = h->part(name);
    ASSERT_NE(part, nullptr);
    EXPECT_GT(part->radius, 0.0f);
    // The height has to cover at least the diameter: a part with radius 0.1 needs a height of 0.2
    // or more.
    EXPECT_GE(part->height, 2.0f * part->radius);
    // One zero extent makes the whole product zero, so a flat box fails in a single check.
    EXPECT_GT(part->size.x * part->size.y * part->size.z, 0.0f);
  }
  // Stands on its origin, about as tall as asked.
  frames(1);
  EXPECT_NEAR(at(p, "Foot_L").y, 0.05f, 0.03f);
  // The Head bone sits at the bottom of the head, not at its top. With the default look it is at
  // about 1.5, and the 0.3 above it makes up the full 1.8.
  EXPECT_NEAR(at(p, "Head").y + 0.3f, 1.8f, 0.05f);
}

TEST_F(HumanoidTest, HeightScalesTheWholeBody) {
  zv::HumanoidLook tall;
  tall.height = 2.0f;
  zv::GameObject& p = zv::buildHumanoid(engine->world(), tall, zv::HumanoidPlayer::None);
  // Without a player nothing poses the bones, so no frame is needed and the tolerance can be
  // tight. The head bone is at 1.5 on a person 1.8 tall; at height 2.0 it moves to 1.5 * 2.0 / 1.8
  // = 1.667.
  EXPECT_NEAR(at(p, "Head").y, 1.5f * 2.0f / 1.8f, 1e-3f);
}

TEST_F(HumanoidTest, PropSlotsShowAndHide) {
  zv::HumanoidLook look;
  // Makes the backpack the one slot that starts out shown, so that the table holds both starting
  // states.
  look.backpack = true;
  zv::GameObject& p = zv::buildHumanoid(engine->world(), look, zv::HumanoidPlayer::None);
  auto* h = p.getComponent<zv::Humanoid>();
  struct Case { zv::HumanoidProp prop; const char* name; const char* holder; bool shown; };
  const Case cases[] = {{zv::HumanoidProp::PhoneHand, "PhoneHand", "Hand_R", false},
                        {zv::HumanoidProp::PhoneEar, "PhoneEar", "Hand_R", false},
                        {zv::HumanoidProp::Briefcase, "Briefcase", "Hand_L", false},
                        {zv::HumanoidProp::Backpack, "Backpack", "Spine", true},
                        {zv::HumanoidProp::Rifle, "Rifle", "Hand_R", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zv::GameObject* slot = h->prop(c.prop);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->name(), c.name);
    EXPECT_EQ(slot->parent()->name(), c.holder);
    EXPECT_EQ(h->propShown(c.prop), c.shown);
    // Flipping the starting state tests showing on four slots and hiding on the backpack. The
    // check after it reads the slot object itself, so a propShown() flag that changes without the
    // object would not pass.
    h->showProp(c.prop, !c.shown);
    EXPECT_EQ(slot->activeInHierarchy(), !c.shown);
  }
}

TEST_F(HumanoidTest, StateMachineAnswersEveryTriggerOfTheCityAndTakesThePhoneOut) {
  zv::GameObject& p = zv::buildHumanoid(engine->world(), {});
  auto* a = p.getComponent<zv::Animator>();
  auto* h = p.getComponent<zv::Humanoid>();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->currentStateName(), "idle");
  struct Case { const char* trigger; bool phoneInHand; bool phoneAtEar; };
  // All rows run on one person, so each trigger is answered from the state the row before it left.
  // Talk right after text shows that the phone leaves the hand when it goes to the ear, and run
  // shows that it is put away again. Death has to stay last, because the machine is not meant to
  // leave it.
  const Case cases[] = {{"walk", false, false}, {"text", true, false},  {"talk", false, true},
                        {"run", false, false},  {"idle", false, false}, {"idle2", false, false},
                        {"applause", false, false}, {"scaredlook", false, false}, {"death", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trigger);
    a->setTrigger(c.trigger);
    frames(2);
    // States carry the names of their triggers, which lets one string serve as both input and
    // expected result.
    EXPECT_EQ(a->currentStateName(), c.trigger);
    EXPECT_EQ(h->propShown(zv::HumanoidProp::PhoneHand), c.phoneInHand);
    EXPECT_EQ(h->propShown(zv::HumanoidProp::PhoneEar), c.phoneAtEar);
  }
  a->setTrigger("walk");
  EXPECT_EQ(a->currentStateName(), "death");
}

TEST_F(HumanoidTest, ClipPlayerHoldsTheGunmensClipsUnderTheirNames) {
  zv::GameObject& p = zv::buildHumanoid(engine->world(), {}, zv::HumanoidPlayer::ClipPlayer);
  auto* a = p.getComponent<zv::Animation>();
  ASSERT_NE(a, nullptr);
  // A person gets one kind of player: asking for the clip player must not leave a state machine
  // beside it that would pose the same bones.
  EXPECT_EQ(p.getComponent<zv::Animator>(), nullptr);
  // Idle, idle2 and run are listed in two spellings that differ only in the capital letter;
  // callers use both, so both have to answer.
  for (const char* n : {"idle", "idle2", "walk", "run", "text", "talk", "scaredlook", "death", "applause",
                        "WalkForward", "RunForward", "ShootStraight", "Idle", "Idle2", "Run", "shoot"}) {
    SCOPED_TRACE(n);
    EXPECT_TRUE(a->hasClip(n));
    EXPECT_NE(zv::humanoidClip(n), nullptr);
  }
  frames(1);
  // Nobody called play(), so idle must start by itself.
  EXPECT_TRUE(a->isPlaying("idle"));
}

// Each clip, sampled on its own, must show what it is meant to show.
TEST_F(HumanoidTest, PosesReadFromTheBonesAlone) {
  struct Case {
    const char* clip;
    float at;  // seconds into the clip
    // Receives the test as well as the person, since at() is a member of the fixture and these
    // lambdas capture nothing.
    std::function<void(HumanoidTest&, zv::GameObject&)> check;
  };
  const Case cases[] = {
      {"death", 2.0f,
       [](HumanoidTest& t, zv::GameObject& p) {
         // A standing person has this bone at about 1.5, so a limit of 0.45 can only be met lying
         // down or nearly so.
         EXPECT_LT(t.at(p, "Head").y, 0.45f) << "lies on the ground";
         EXPECT_LT(t.at(p, "Hips").y, 0.3f);
       }},
      {"ShootStraight", 0.3f,
       [](HumanoidTest& t, zv::GameObject& p) {
         zv::Vec3 shoulder = t.at(p, "UpperArm_R"), hand = t.at(p, "Hand_R");
         // The person faces along z, so the difference in z is how far the hand reaches forward of
         // the shoulder, whatever the sideways offset.
         EXPECT_GT(hand.z - shoulder.z, 0.4f) << "arms out in front along the rifle";
         EXPECT_NEAR(hand.y, shoulder.y, 0.2f);
       }},
      {"text", 0.5f,
       [](HumanoidTest& t, zv::GameObject& p) {
         zv::Vec3 hand = t.at(p, "Hand_R"), spine = t.at(p, "Spine");
         EXPECT_GT(hand.z - spine.z, 0.2f) << "the phone is held in front";
         EXPECT_GT(hand.y, 1.0f);
         // The y of a unit forward vector is the sine of the pitch: below -0.3 means that the head
         // is tilted down by more than about 17 degrees.
         EXPECT_LT(p.findDescendant("Head")->transform().forward().y, -0.3f) << "looking down at it";
       }},
      {"talk", 1.0f,
       [](HumanoidTest& t, zv::GameObject& p) {
         // Raises the target from the bone at the bottom of the head to ear height: 1.5 + 0.17 =
         // 1.67 on a person standing upright.
         zv::Vec3 hand = t.at(p, "Hand_R"), head = t.at(p, "Head") + zv::Vec3(0, 0.17f, 0);
         EXPECT_LT(zv::distance(hand, head), 0.25f) << "the hand is at the ear";
       }},
      {"walk", 0.0f,
       [](HumanoidTest& t, zv::GameObject& p) { EXPECT_GT(t.at(p, "Foot_L").z - t.at(p, "Foot_R").z, 0.25f); }},
      {"walk", 0.5f,
       [](HumanoidTest& t, zv::GameObject& p) { EXPECT_GT(t.at(p, "Foot_R").z - t.at(p, "Foot_L").z, 0.25f); }},
      {"run", 0.0f,
       [](HumanoidTest& t, zv::GameObject& p) {
         // The walk cases ask for 0.25 between the feet at the same point of the stride, so 0.4
         // keeps the two gaits apart.
         EXPECT_GT(t.at(p, "Foot_L").z - t.at(p, "Foot_R").z, 0.4f) << "a longer stride than walking";
         EXPECT_GT(t.at(p, "Head").z - t.at(p, "Hips").z, 0.05f) << "leaning in";
       }},
      {"scaredlook", 0.0f,
       [](HumanoidTest& t, zv::GameObject& p) {
         // Upright legs would hold the hips higher, so the knees have to be bent to pass.
         EXPECT_LT(t.at(p, "Hips").y, 0.85f) << "crouched";
         EXPECT_GT(t.at(p, "Hand_L").y, 1.0f) << "hands up";
       }},
      {"applause", 0.25f,
       [](HumanoidTest& t, zv::GameObject& p) {
         // Half of a pair: the hands must be within 0.15 at 0.25 s and more than 0.2 apart at 0 s.
         // Either check alone would pass with hands that never move.
         EXPECT_LT(zv::distance(t.at(p, "Hand_L"), t.at(p, "Hand_R")), 0.15f) << "hands meet";
       }},
      {"applause", 0.0f,
       [](HumanoidTest& t, zv::GameObject& p) {
         EXPECT_GT(zv::distance(t.at(p, "Hand_L"), t.at(p, "Hand_R")), 0.2f) << "and part";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.clip) + " at " + std::to_string(c.at));
    // A new person for each case, so that no bone keeps a rotation from the clip before it. The
    // clip player is used because it can start a clip directly, without going through the triggers
    // and transitions of a state machine.
    zv::GameObject& p = zv::buildHumanoid(engine->world(), {}, zv::HumanoidPlayer::ClipPlayer);
    auto* a = p.getComponent<zv::Animation>();
    a->play(c.clip);
    run(c.at);
    // Poses the bones from the clip's present time. The cases at 0.0 depend on this, as no time
    // passes in which a frame could pose them.
    a->sample();
    c.check(*this, p);
    // Removed at once, so that the people of earlier cases do not go on standing and animating at
    // the same spot.
    engine->world().destroyImmediate(p);
  }
}

}  // namespace

namespace {

TEST_F(HumanoidTest, CulledPeopleKeepTheirClockButLeaveTheirBonesAlone) {
  zv::GameObject& camObj = engine->world().create("Main Camera");
  camObj.setTag("MainCamera");
  camObj.addComponent<zv::Camera>();
  // The camera keeps its default rotation and looks along z: the person at the origin is 10 in
  // front of it, the one at -30 is 20 behind it.
  camObj.transform().setPosition({0, 1.5f, -10});
  zv::GameObject& seen = zv::buildHumanoid(engine->world(), {}, zv::HumanoidPlayer::ClipPlayer);
  zv::GameObject& behind = zv::buildHumanoid(engine->world(), {}, zv::HumanoidPlayer::ClipPlayer);
  behind.transform().setPosition({0, 0, -30});
  for (zv::GameObject* p : {&seen, &behind}) {
    auto* a = p->getComponent<zv::Animation>();
    // Lets the player skip posing when the person's renderers are out of view. The clip is the
    // same for both people, so that any difference between them comes from the culling.
    a->cullingType = zv::AnimationCulling::BasedOnRenderers;
    a->play("walk");
  }
  // Taken before the first frame, while the bone is still as built. It is a local rotation, equal
  // for both people wherever they stand, so it serves as the reference for each of them.
  const zv::Quat rest = behind.findDescendant("UpperLeg_L")->transform().localRotation();
  run(0.5f);
  // Half a second into walk the right foot is in front, so the left leg is swung back, well past
  // the 10 degrees asked for.
  EXPECT_GT(zv::angleBetween(seen.findDescendant("UpperLeg_L")->transform().localRotation(), rest), 10.0f);
  // Compared exactly, not within a tolerance: the culled bone must not have been written at all.
  EXPECT_EQ(behind.findDescendant("UpperLeg_L")->transform().localRotation(), rest);
  // The clock runs on unseen: 0.5 s gives 0.5, as walk lasts one second. A person who comes into
  // view is then in step and does not start the clip over.
  EXPECT_NEAR(behind.getComponent<zv::Animation>()->normalizedTime("walk"), 0.5f, 1e-3f);
}

}  // namespace

namespace {

TEST_F(HumanoidTest, PartCollidersFollowTheAnimatedBones) {
  zv::GameObject& p = zv::buildHumanoid(engine->world(), {}, zv::HumanoidPlayer::ClipPlayer);
  auto colliders = zv::addPartColliders(*p.getComponent<zv::Humanoid>());
  ASSERT_EQ(colliders.size(), zv::humanoidBoneNames().size());
  auto* anim = p.getComponent<zv::Animation>();
  anim->play("idle");
  frames(2);
  zv::RaycastHit hit;
  // The ray runs forward from behind the person at height 1.68, between the head bone at 1.5 and
  // the top at 1.8, so it can only meet the head.
  ASSERT_TRUE(zv::Physics::raycast({0, 1.68f, -5}, {0, 0, 1}, hit, 20.0f));
  EXPECT_EQ(hit.gameObject()->name(), "Head");
  // The ray comes from behind, so it stops at the back of the head, about 0.1 behind the middle of
  // the body.
  EXPECT_NEAR(hit.point.z, -0.1f, 0.05f);

  anim->play("death");
  run(2.0f);
  // The same ray as before. A hit now would mean that the colliders stayed upright while the bones
  // fell.
  EXPECT_FALSE(zv::Physics::raycast({0, 1.68f, -5}, {0, 0, 1}, hit, 20.0f)) << "nothing left standing";
  // Looks straight down at a point 0.6 behind the origin, since the death clip drops the person
  // backwards. There is no floor in this scene, so whatever the ray meets is part of the body.
  ASSERT_TRUE(zv::Physics::raycast({0, 3, -0.6f}, {0, -1, 0}, hit, 5.0f));
  EXPECT_LT(hit.point.y, 0.5f) << "the body lies on the ground";
}

}  // namespace

namespace {

TEST_F(HumanoidTest, RagdollTakesTheDyingPoseFallsAndStaysInOnePiece) {
  zv::GameObject& floor = engine->world().create("Floor");
  // The box is 1 thick and centred at -0.5, which puts its upper face at height 0, where the
  // person's feet are.
  floor.transform().setPosition({0, -0.5f, 0});
  floor.addComponent<zv::BoxCollider>().setSize({40, 1, 40});

  // The live body, shot while running.
  zv::GameObject& live = zv::buildHumanoid(engine->world(), {}, zv::HumanoidPlayer::ClipPlayer);
  live.getComponent<zv::Animation>()->play("run");
  run(0.15f);
  // Brings the bones to the clip's present time, so that the pose copied below is the one at 0.15
  // s, a quarter of the way through the 0.6 s stride.
  live.getComponent<zv::Animation>()->sample();

  // As a damage receiver does it: a copy of the template where the body stands.
  zv::GameObject& body = *engine->world().instantiate(zv::ragdollTemplate({}), live.transform().position(),
                                                     live.transform().rotation());
  // The count comes to 21: the 15 bones and 6 objects besides them. Adding an object to the person
  // may call for a new number here.
  EXPECT_EQ(zv::copyPose(live, body), static_cast<int>(zv::humanoidBoneNames().size() + 6));
  for (const auto& bone : zv::humanoidBoneNames()) {
    SCOPED_TRACE(bone);
    // No frame has run since the copy, so physics has not moved anything yet and the world
    // positions must agree almost exactly.
    EXPECT_LT(zv::distance(body.findDescendant(bone)->transform().position(),
                           live.findDescendant(bone)->transform().position()), 1e-4f);
    EXPECT_NE(body.findDescendant(bone)->getComponent<zv::Rigidbody>(), nullptr);
  }
  std::map<std::string, zv::Vec3> offsets;  // each bone from its parent bone
  // Has to be recorded before the fall, as it is the reference for the joint check at the end.
  for (const auto& bone : zv::humanoidBoneNames()) offsets[bone] = body.findDescendant(bone)->transform().localPosition();
  // Only now, as the comparison above still reads the live bones. From here on the ragdoll falls
  // alone.
  engine->world().destroyImmediate(live);

  run(4.0f);
  auto* h = body.getComponent<zv::Humanoid>();
  EXPECT_LT(h->bone("Head")->transform().position().y, 0.5f) << "down on the ground";
  EXPECT_GT(h->bone("Head")->transform().position().y, -0.1f) << "not through it";
  // Every joint still holds its bone where it sat on the parent bone.
  for (const auto& bone : zv::humanoidBoneNames()) {
    // The hips have no parent bone. They fall freely, so their local position is bound to change.
    if (bone == "Hips") continue;
    SCOPED_TRACE(bone);
    // A local position does not change when the parent bone turns, so limbs may bend freely and
    // only a joint that pulls apart shows. The 0.05 leaves room for the small give of simulated
    // joints.
    EXPECT_LT(zv::distance(h->bone(bone)->transform().localPosition(), offsets[bone]), 0.05f);
  }
}

}  // namespace

namespace {

TEST_F(HumanoidTest, AFrightenedPersonFiredAtEveryFrameLooksAboutThenRunsThenLiesStill) {
  zv::GameObject& p = zv::buildHumanoid(engine->world(), {});
  auto& who = p.addComponent<Frightened>();
  auto* a = p.getComponent<zv::Animator>();
  ASSERT_EQ(a->currentStateName(), "idle");
  std::vector<std::string> entered;
  // Attached after the machine has reached idle, so the list starts with the first state that a
  // trigger brings about.
  a->addEnterHook([&](zv::Animator&, const std::string& s) { entered.push_back(s); });
  // At 60 frames a second this is 4 s, still short of the 5 s delay, so the run trigger has not
  // come yet.
  frames(240);
  EXPECT_TRUE(a->isInState("scaredlook"));
  // Brings the total to 420 frames or 7 s, about 2 s after the delayed call.
  frames(180);
  EXPECT_TRUE(a->isInState("run"));
  EXPECT_FALSE(a->isInTransition());
  // About 2 s of running at 0.6 s a stride, never started over.
  EXPECT_NEAR(a->normalizedTime(), 2.0f / 0.6f, 0.1f);
  // The exact list shows that repeated scaredlook triggers neither enter their state a second time
  // nor pull the person out of run.
  EXPECT_EQ(entered, (std::vector<std::string>{"scaredlook", "run"}));
  // Every trigger still counts as fired, whatever the machine made of it.
  EXPECT_EQ(a->firedCount("scaredlook"), 420);
  // The first call comes at about 5 s. If each frame's request had been kept, a further call would
  // follow on nearly every frame up to 7 s, well over a hundred in all.
  EXPECT_EQ(a->firedCount("run"), 1) << "the delayed call folded into one";
  EXPECT_EQ(a->lastTrigger(), "scaredlook");

  who.isdead = true;
  frames(180);
  EXPECT_TRUE(a->isInState("death"));
  EXPECT_EQ(entered.back(), "death");
  // Scaredlook, run and death, one entry for each, although scaredlook and death were both fired
  // on all of the last 180 frames.
  EXPECT_EQ(entered.size(), 3u);
  EXPECT_LT(p.findDescendant("Head")->transform().position().y, 0.45f);
}

}  // namespace

namespace {

// Headless nothing draws, so nobody's triangles are ever made: culling by
// renderers still works from bounds measured without keeping a vertex.
TEST_F(HumanoidTest, HeadlessPeopleCullFromBoundsWithoutMakingTheirTriangles) {
  zv::GameObject& camObj = engine->world().create("Main Camera");
  camObj.setTag("MainCamera");
  camObj.addComponent<zv::Camera>();
  camObj.transform().setPosition({0, 1.5f, -10});
  zv::HumanoidLook look;
  // Meshes are shared between equal looks. An unusual colour keeps this test from being handed a
  // mesh whose vertices another test has already asked for.
  look.shirt = {0.11f, 0.52f, 0.93f};  // a look no other test dresses
  look.phone = true;
  zv::GameObject& p = zv::buildHumanoid(engine->world(), look, zv::HumanoidPlayer::ClipPlayer);
  p.getComponent<zv::Animation>()->cullingType = zv::AnimationCulling::BasedOnRenderers;
  run(0.5f);
  for (zv::MeshRenderer* r : p.getComponentsInChildren<zv::MeshRenderer>(true)) {
    SCOPED_TRACE(r->gameObject().name());
    ASSERT_TRUE(r->mesh);
    EXPECT_GT(r->mesh->bounds().radius(), 0.0f);
    EXPECT_GT(r->mesh->triangleCount(), 0u);
    // Checked last on purpose: reading the bounds and the triangle count just above must not have
    // caused the vertices to be made.
    EXPECT_FALSE(r->mesh->resident());
  }
}

// People dressed alike share their meshes, and a look that nobody wears any
// more does not keep them.
TEST_F(HumanoidTest, ALookSharesItsMeshesAndLetsThemGoWithTheLastWearer) {
  zv::HumanoidLook look;
  look.shirt = {0.73f, 0.21f, 0.64f};
  zv::GameObject& a = zv::buildHumanoid(engine->world(), look);
  zv::GameObject& b = zv::buildHumanoid(engine->world(), look);
  // A weak pointer, so that the test does not keep alive the very mesh whose release it is waiting
  // for.
  std::weak_ptr<const zv::Mesh> kept = a.findDescendant("Spine")->getComponent<zv::MeshRenderer>()->mesh;
  EXPECT_EQ(b.findDescendant("Spine")->getComponent<zv::MeshRenderer>()->mesh, kept.lock());
  engine->world().destroyImmediate(a);
  EXPECT_FALSE(kept.expired()) << "the second wearer still has it";
  engine->world().destroyImmediate(b);
  // Gives a release that is put off until the next frame the chance to happen before the final
  // check.
  frames(1);
  EXPECT_TRUE(kept.expired());
}

// A part's mesh is shared by everyone who wears the same colours on that part,
// whatever the rest of their looks: two people who differ in one thing have
// different meshes exactly where it shows, and each mesh wears its own
// wearer's colours.
TEST_F(HumanoidTest, PeopleShareEachPartThatLooksAlike) {
  const std::vector<std::string> shirtParts = {"Spine", "UpperArm_L", "LowerArm_L", "UpperArm_R", "LowerArm_R"};
  const std::vector<std::string> trouserParts = {"Hips", "UpperLeg_L", "LowerLeg_L", "UpperLeg_R", "LowerLeg_R"};
  struct Case {
    const char* what;
    std::function<void(zv::HumanoidLook&)> change;
    // Read in both directions: parts named here must have different meshes, and all the others
    // must share one.
    std::vector<std::string> differ;  // bones and prop slots
    bool capped = false;               // both wear caps
    zv::ShirtPattern pattern = zv::ShirtPattern::Plain;  // both wear it
  };
  // Some rows come in pairs to show when a setting counts. The pattern colour changes nothing on a
  // plain shirt but three parts on a striped one, and hair changes the head only when no cap
  // covers it.
  const Case cases[] = {
      {"shirt", [](zv::HumanoidLook& l) { l.shirt = {0.61f, 0.33f, 0.17f}; }, shirtParts},
      {"stripes", [](zv::HumanoidLook& l) { l.pattern = zv::ShirtPattern::Stripes; },
       {"Spine", "UpperArm_L", "UpperArm_R"}},
      {"chevrons", [](zv::HumanoidLook& l) { l.pattern = zv::ShirtPattern::Chevron; }, {"Spine"}},
      {"pattern colour of a plain shirt", [](zv::HumanoidLook& l) { l.patternColor = {0.9f, 0.2f, 0.2f}; }, {}},
      {"pattern colour of stripes",
       [](zv::HumanoidLook& l) {
         l.pattern = zv::ShirtPattern::Stripes;
         l.patternColor = {0.9f, 0.2f, 0.2f};
       },
       {"Spine", "UpperArm_L", "UpperArm_R"}, false, zv::ShirtPattern::Stripes},
      {"trousers", [](zv::HumanoidLook& l) { l.trousers = {0.41f, 0.27f, 0.52f}; }, trouserParts},
      {"skin", [](zv::HumanoidLook& l) { l.skin = {0.47f, 0.31f, 0.22f}; }, {"Head", "Hand_L", "Hand_R"}},
      {"shoes", [](zv::HumanoidLook& l) { l.shoes = {0.5f, 0.12f, 0.12f}; }, {"Foot_L", "Foot_R"}},
      {"hair", [](zv::HumanoidLook& l) { l.hair = {0.71f, 0.52f, 0.23f}; }, {"Head"}},
      {"hair under a cap", [](zv::HumanoidLook& l) { l.hair = {0.71f, 0.52f, 0.23f}; }, {}, true},
      {"cap colour", [](zv::HumanoidLook& l) { l.capColor = {0.2f, 0.6f, 0.3f}; }, {"Head"}, true},
      {"prop colour", [](zv::HumanoidLook& l) { l.propColor = {0.15f, 0.35f, 0.65f}; }, {"Briefcase", "Backpack"}},
      {"name and height",
       [](zv::HumanoidLook& l) {
         l.name = "Somebody Else Entirely";
         // Height is not a reason for a separate mesh, so short and tall people in the same
         // clothes still share all of theirs.
         l.height = 1.65f;
       },
       {}},
  };
  // Returns null when the part or its renderer is missing; the ASSERT in the loop below then ends
  // the test before the mesh is used.
  auto meshOf = [](zv::GameObject& person, const std::string& part) -> zv::MeshRef {
    zv::GameObject* g = person.findDescendant(part);
    EXPECT_NE(g, nullptr) << part;
    auto* r = g ? g->getComponent<zv::MeshRenderer>() : nullptr;
    return r ? r->mesh : nullptr;
  };
  auto colours = [](const zv::MeshRef& m) {
    std::vector<zv::Vec4> out;
    for (const zv::Vertex& v : m->vertices()) out.push_back(v.color);
    return out;
  };
  // Bones and prop slots together, 15 + 5 = 20 parts to compare for each case.
  std::vector<std::string> everything = zv::humanoidBoneNames();
  for (zv::HumanoidProp p : {zv::HumanoidProp::PhoneHand, zv::HumanoidProp::PhoneEar, zv::HumanoidProp::Briefcase,
                             zv::HumanoidProp::Backpack, zv::HumanoidProp::Rifle})
    everything.emplace_back(zv::humanoidPropName(p));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zv::HumanoidLook first;
    first.shirt = {0.23f, 0.71f, 0.66f};  // a look no other test dresses
    first.cap = c.capped;
    first.pattern = c.pattern;
    // Copied after the cap and the pattern are set, so the two looks differ only in what change()
    // does.
    zv::HumanoidLook second = first;
    c.change(second);
    zv::GameObject& a = zv::buildHumanoid(engine->world(), first);
    zv::GameObject& b = zv::buildHumanoid(engine->world(), second);
    for (const std::string& part : everything) {
      SCOPED_TRACE(part);
      const zv::MeshRef ma = meshOf(a, part), mb = meshOf(b, part);
      ASSERT_TRUE(ma && mb);
      const bool differs = std::find(c.differ.begin(), c.differ.end(), part) != c.differ.end();
      EXPECT_EQ(ma != mb, differs);
      if (differs) {
        // Different pointers alone could still be two equal copies, or meshes in the wrong colours
        // for their wearers. Comparing the vertex colours shows that the change really reached the
        // part.
        EXPECT_TRUE(colours(ma) != colours(mb)) << "a part that differs wears its own colours";
      }
    }
    engine->world().destroyImmediate(a);
    engine->world().destroyImmediate(b);
  }
}

}  // namespace
