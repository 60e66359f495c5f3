// A figure whose bones are one skeleton and that nothing reads has its pose
// written only when something asks. Each case runs that figure beside a twin
// of lone transforms, which is posed every frame, through the same clips,
// cross-fades and frames, does one thing to both at a chosen frame and then
// compares every bone to the bit: whatever reads or touches a bone must see
// exactly the pose of a figure posed every frame.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "anim/anim_fixture.hpp"
#include "platform/object/skeleton.hpp"

namespace {

using zv::GameObject;
using zv::Quat;
using zv::Vec3;

struct Heard : zv::TransformWatch {
  void transformMoved() override {}
};

// Root / Top / Arm / Hand, and Leg under Top: every part of a pose is used.
zv::AnimClipRef swing() {
  return zv::ClipBuilder("swing", 1.0f, zv::WrapMode::Loop)
      .rotCycle("Arm", {{0, 0, 0}, {40, 10, 0}, {-30, 0, 20}, {0, 0, 0}})
      .posCycle("Arm", {{0.3f, 1.4f, 0}, {0.32f, 1.38f, 0.05f}, {0.3f, 1.4f, 0}})
      .rotCycle("Hand", {{0, 0, 0}, {0, 45, 0}, {0, 0, 0}})
      .scale("Leg", 0.0f, Vec3(1.0f)).scale("Leg", 0.5f, {1.0f, 1.2f, 1.0f}).scale("Leg", 1.0f, Vec3(1.0f))
      .build();
}

// Moves the hand and the leg only: a cross-fade to it blends the arm with
// its rest pose, and a fade from swing leaves layers unmatched.
zv::AnimClipRef wave() {
  return zv::ClipBuilder("wave", 0.6f, zv::WrapMode::PingPong)
      .rot("Hand", 0.0f, {0, 0, 80}).rot("Hand", 0.6f, {0, 0, 120})
      .rot("Leg", 0.0f, {10, 0, 0}).rot("Leg", 0.6f, {-10, 0, 0})
      .build();
}

struct Rig {
  GameObject* root;
  std::vector<GameObject*> bones;  // Top, Arm, Hand, Leg
  zv::Animation* anim;

  Rig(zv::World& w, const std::string& name, bool skeleton) {
    root = &w.create(name);
    GameObject& top = w.create("Top", root);
    GameObject& arm = w.create("Arm", &top);
    GameObject& hand = w.create("Hand", &arm);
    GameObject& leg = w.create("Leg", &top);
    bones = {&top, &arm, &hand, &leg};
    top.transform().setLocalPosition({0, 0.1f, 0});
    arm.transform().setLocalPosition({0.3f, 1.4f, 0});
    hand.transform().setLocalPosition({0, -0.3f, 0});
    leg.transform().setLocalPosition({-0.1f, 0.9f, 0});
    if (skeleton) zv::Skeleton::bind(top.transform());
    anim = &root->addComponent<zv::Animation>();
    anim->addClip(swing());
    anim->addClip(wave());
  }
  zv::Transform& bone(size_t i) { return bones[i]->transform(); }
};

bool same(const Vec3& a, const Vec3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool same(const Quat& a, const Quat& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class PoseLeftForRead : public animtest::AnimFixture {
 protected:
  PoseLeftForRead() : lazy(world(), "Lazy", true), eager(world(), "Eager", false) {}

  // Both rigs through the same play: swing, a cross-fade to wave part way,
  // and back, so waiting poses are both covered by the next one and not.
  void play(int upTo, const std::function<void(Rig&)>& at, int atFrame) {
    for (int f = 0; f < upTo; ++f) {
      for (Rig* r : {&lazy, &eager}) {
        if (f == 10 && r->anim) r->anim->crossFade("wave", 0.2f);
        if (f == 30 && r->anim) r->anim->crossFade("swing", 0.3f);
        if (f == atFrame) at(*r);
      }
      frames(1);
    }
  }

  void expectSamePose(const std::string& when) {
    for (size_t i = 0; i < lazy.bones.size(); ++i) {
      zv::Transform& a = lazy.bone(i);
      zv::Transform& b = eager.bone(i);
      const std::string what = when + ", bone " + lazy.bones[i]->name();
      EXPECT_TRUE(same(a.localPosition(), b.localPosition())) << what;
      EXPECT_TRUE(same(a.localRotation(), b.localRotation())) << what;
      EXPECT_TRUE(same(a.localScale(), b.localScale())) << what;
      EXPECT_TRUE(same(a.position(), b.position())) << what;
      EXPECT_TRUE(same(a.rotation(), b.rotation())) << what;
    }
  }

  Rig lazy, eager;
};

struct Touch {
  const char* name;
  std::function<void(Rig&)> fn;
};

TEST_F(PoseLeftForRead, EveryWayOfReachingABoneSeesTheFramesPose) {
  Heard watches[2];
  const std::vector<Touch> touches = {
      {"nothing", [](Rig&) {}},
      {"local read", [](Rig& r) { (void)r.bone(2).localRotation(); }},
      {"world read", [](Rig& r) { (void)r.bone(2).position(); }},
      {"version read", [](Rig& r) { (void)r.bone(1).version(); }},
      {"game code writes a bone", [](Rig& r) { r.bone(2).setLocalPosition({0, -0.35f, 0.01f}); }},
      {"game code turns a bone", [](Rig& r) { r.bone(1).rotate({0, 15, 0}); }},
      {"a watch comes", [&watches](Rig& r) { r.bone(3).addWatch(watches[r.root->name() == "Lazy" ? 0 : 1]); }},
      {"an object hangs from a bone",
       [](Rig& r) { r.root->world().create("Prop", r.bones[2]).transform().setLocalPosition({0, 0, 0.1f}); }},
      {"a bone moves to another parent", [](Rig& r) { r.bones[3]->setParent(r.bones[1], false); }},
      {"the player goes",
       [](Rig& r) {
         r.root->world().destroyImmediate(*r.anim);
         r.anim = nullptr;
       }},
      {"a clip is replaced", [](Rig& r) { r.anim->addClip(zv::ClipBuilder("wave", 0.6f).rot("Hand", 0.0f, {5, 0, 0}).build()); }},
      {"the pose is copied away",
       [](Rig& r) {
         GameObject& copy = r.root->world().create("Copy");
         GameObject& top = r.root->world().create("Top", &copy);
         r.root->world().create("Arm", &top);
         zv::copyPose(*r.root, copy);
         // The leg's position is no clip's: what the copy read stays there.
         const zv::Transform& arm = copy.findDescendant("Arm")->transform();
         r.bone(3).setLocalPosition(arm.localPosition() + arm.localRotation() * Vec3(1, 0, 0));
       }},
  };
  for (int atFrame : {5, 20, 34}) {
    for (const Touch& t : touches) {
      fresh();
      lazy = Rig(world(), "Lazy", true);
      eager = Rig(world(), "Eager", false);
      play(45, t.fn, atFrame);
      expectSamePose(std::string(t.name) + " at frame " + std::to_string(atFrame));
    }
  }
}

// The clip player and the state machine on one figure write in their order
// (clip players first), whether or not their poses wait.
TEST_F(PoseLeftForRead, TwoPlayersOnOneSkeletonKeepTheirOrder) {
  for (Rig* r : {&lazy, &eager}) {
    auto c = std::make_shared<zv::AnimatorController>();
    c->addState("lift", zv::ClipBuilder("lift", 1.0f, zv::WrapMode::Loop)
                            .rot("Arm", 0.0f, {0, 0, 60}).rot("Arm", 1.0f, {0, 0, 90}).build());
    r->root->addComponent<zv::Animator>().setController(c);
  }
  for (int f = 0; f < 20; ++f) {
    frames(1);
    if (f % 7 == 3) expectSamePose("frame " + std::to_string(f));
  }
  expectSamePose("the end");
}

}  // namespace
