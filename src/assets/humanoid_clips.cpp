/*
 * Writes the person's animations as keyframes in code and serves them by name. Two helpers lay
 * down the leg and arm cycles shared by the walks and runs, a third the rifle pose, and the
 * remaining keys are written out clip by clip. The list is built on first use and kept for the
 * run, and the aliases and the default state machine are derived from it in the same way. Keys
 * address bones by the names in the skeleton's table, so renaming a bone there means renaming it
 * here.
 */
#include "assets/humanoid_clips.hpp"

#include <memory>
#include <string>

#include "assets/humanoid.hpp"
#include "platform/object/game_object.hpp"

namespace zv {

namespace {

using V = Vec3;
// Hips keys hold the whole local position, not an offset, so each one has to include this height;
// a key of 0 would put the hips on the ground.
constexpr float kHipsY = kHumanoidHipsY;

// Arms that hold a rifle across the body at the low ready.
void rifleCarry(ClipBuilder& c, float t) {
  // A negative x turn swings an arm forward and up. The pose is keyed at a single time, so callers
  // key it at both ends of the clip to hold it throughout.
  c.rot("UpperArm_R", t, {-25, 0, 8}).rot("LowerArm_R", t, {-55, 0, 0}).rot("Hand_R", t, {15, 0, 0});
  c.rot("UpperArm_L", t, {-45, 0, -5}).rot("LowerArm_L", t, {-55, 25, 0});
}

// Five keys a quarter of the cycle apart, the last equal to the first so that the loop closes.
// With a length of 1 and a swing of 25, the left thigh goes -25, 0, 25, 0, -25 at 0, 0.25, 0.5,
// 0.75 and 1, where negative is forward, and the right one mirrors it. The length has to be the
// clip's own.
void walkLegs(ClipBuilder& c, float len, float swing, float knee, float bob) {
  const float q = len / 4.0f;
  for (int i = 0; i <= 4; ++i) {
    const float t = q * static_cast<float>(i);
    const float phase[] = {1, 0, -1, 0, 1};
    const float p = phase[i];
    c.rot("UpperLeg_L", t, {-swing * p, 0, 0}).rot("UpperLeg_R", t, {swing * p, 0, 0});
    // The knee bends on the leg passing under the body.
    c.rot("LowerLeg_L", t, {i == 1 ? knee : (i == 3 ? knee * 0.25f : knee * 0.15f), 0, 0});
    // With a knee of 40 the right one reads 6, 10, 6, 40, 6 over the five keys and the left one 6,
    // 40, 6, 10, 6, so neither leg is ever quite straight.
    c.rot("LowerLeg_R", t, {i == 3 ? knee : (i == 1 ? knee * 0.25f : knee * 0.15f), 0, 0});
    // The foot turns against its thigh by three tenths of the swing, which takes some of the tilt
    // out of the sole: 7.5 degrees against a thigh at -25.
    c.rot("Foot_L", t, {p * swing * 0.3f, 0, 0}).rot("Foot_R", t, {-p * swing * 0.3f, 0, 0});
    // The hips are low when the legs are spread (even keys) and at full height when they pass, two
    // dips to a cycle. A bob of 0.02 moves them between 0.90 and 0.92.
    c.pos("Hips", t, {0, kHipsY - (i % 2 == 0 ? bob : 0.0f), 0});
  }
}

// Uses the same phases as walkLegs, but each arm takes the opposite sign to the leg on its side,
// so the left arm is back while the left leg is forward. That holds only if both are given the
// same length.
void walkArms(ClipBuilder& c, float len, float swing, float elbow) {
  const float q = len / 4.0f;
  const float phase[] = {1, 0, -1, 0, 1};
  for (int i = 0; i <= 4; ++i) {
    const float t = q * static_cast<float>(i);
    c.rot("UpperArm_L", t, {swing * phase[i], 0, -6}).rot("UpperArm_R", t, {-swing * phase[i], 0, 6});
    c.rot("LowerArm_L", t, {-elbow, 0, 0}).rot("LowerArm_R", t, {-elbow, 0, 0});
  }
}

std::vector<AnimClipRef> buildClips() {
  std::vector<AnimClipRef> out;

  {  // Standing, breathing, glancing aside now and then.
    // In a looping clip each track ends on its first value; a difference would show as a jump at
    // each repeat.
    ClipBuilder c("idle", 3.0f, WrapMode::Loop);
    c.rotCycle("Spine", {V(0, 0, 0), V(2, 0, 0), V(0, 0, 0)});
    c.rotCycle("Head", {V(0, 0, 0), V(0, 12, 0), V(0, 0, 0), V(0, -6, 0), V(0, 0, 0)});
    c.rotCycle("UpperArm_L", {V(0, 0, -5), V(2, 0, -6), V(0, 0, -5)});
    c.rotCycle("UpperArm_R", {V(0, 0, 5), V(2, 0, 6), V(0, 0, 5)});
    c.rotCycle("LowerArm_L", {V(-8, 0, 0), V(-10, 0, 0), V(-8, 0, 0)});
    c.rotCycle("LowerArm_R", {V(-8, 0, 0), V(-10, 0, 0), V(-8, 0, 0)});
    // Two equal keys hold a bone still for the whole clip.
    c.rotCycle("UpperLeg_L", {V(0, 0, -3), V(0, 0, -3)}).rotCycle("UpperLeg_R", {V(0, 0, 3), V(0, 0, 3)});
    c.rotCycle("LowerLeg_L", {V(2, 0, 0), V(2, 0, 0)}).rotCycle("LowerLeg_R", {V(2, 0, 0), V(2, 0, 0)});
    c.posCycle("Hips", {V(0, kHipsY, 0), V(0, kHipsY - 0.005f, 0), V(0, kHipsY, 0)});
    out.push_back(c.build());
  }
  {  // Shifts the weight and checks the watch on the left wrist.
    ClipBuilder c("idle2", 4.0f, WrapMode::Loop);
    // The three equal keys in the middle hold the wrist up while the head looks down at it; the
    // first and last bring the arm back to rest.
    c.rotCycle("UpperArm_L", {V(0, 0, -5), V(-35, 0, -10), V(-35, 0, -10), V(-35, 0, -10), V(0, 0, -5)});
    c.rotCycle("LowerArm_L", {V(-8, 0, 0), V(-95, 30, 0), V(-95, 30, 0), V(-95, 30, 0), V(-8, 0, 0)});
    c.rotCycle("Head", {V(0, 0, 0), V(25, -15, 0), V(28, -15, 0), V(25, -15, 0), V(0, 0, 0)});
    c.rotCycle("UpperArm_R", {V(0, 0, 6), V(0, 0, 6)}).rotCycle("LowerArm_R", {V(-10, 0, 0), V(-10, 0, 0)});
    c.posCycle("Hips", {V(0, kHipsY, 0), V(0.03f, kHipsY - 0.01f, 0), V(0.03f, kHipsY - 0.01f, 0),
                        V(0.03f, kHipsY - 0.01f, 0), V(0, kHipsY, 0)});
    c.rotCycle("Spine", {V(0, 0, 0), V(4, 0, -3), V(4, 0, -3), V(4, 0, -3), V(0, 0, 0)});
    // Both thighs lean the same way, against the hips' shift of 0.03 to the right, so the feet
    // stay near where they stood.
    c.rotCycle("UpperLeg_L", {V(0, 0, -3), V(0, 0, -6), V(0, 0, -6), V(0, 0, -6), V(0, 0, -3)});
    c.rotCycle("UpperLeg_R", {V(0, 0, 3), V(0, 0, 1), V(0, 0, 1), V(0, 0, 1), V(0, 0, 3)});
    out.push_back(c.build());
  }
  {
    ClipBuilder c("walk", 1.0f, WrapMode::Loop);
    walkLegs(c, 1.0f, 25.0f, 40.0f, 0.02f);
    walkArms(c, 1.0f, 20.0f, 15.0f);
    // The torso twists 4 degrees each way in step with the legs, over a steady forward lean of 3.
    c.rotCycle("Spine", {V(3, 4, 0), V(3, 0, 0), V(3, -4, 0), V(3, 0, 0), V(3, 4, 0)});
    out.push_back(c.build());
  }
  {  // Leaning in, fists pumping, knees high.
    ClipBuilder c("run", 0.6f, WrapMode::Loop);
    walkLegs(c, 0.6f, 45.0f, 95.0f, 0.05f);
    walkArms(c, 0.6f, 45.0f, 80.0f);
    c.rotCycle("Spine", {V(12, 6, 0), V(12, 0, 0), V(12, -6, 0), V(12, 0, 0), V(12, 6, 0)});
    // Tips the head back against the torso's lean of 12, so the runner looks ahead and not at the
    // ground.
    c.rotCycle("Head", {V(-8, 0, 0), V(-8, 0, 0)});
    out.push_back(c.build());
  }
  {  // Head bowed over a phone held in both hands, a thumb tapping.
    ClipBuilder c("text", 2.0f, WrapMode::Loop);
    c.rotCycle("Head", {V(30, 0, 0), V(32, 3, 0), V(30, 0, 0)});
    // The sideways turns have the opposite signs to the resting pose: left positive and right
    // negative bring the hands together in front of the body.
    c.rotCycle("UpperArm_L", {V(-20, 0, 12), V(-20, 0, 12)});
    c.rotCycle("UpperArm_R", {V(-20, 0, -12), V(-20, 0, -12)});
    c.rotCycle("LowerArm_L", {V(-85, -25, 0), V(-85, -25, 0)});
    c.rotCycle("LowerArm_R", {V(-85, 25, 0), V(-85, 25, 0)});
    c.rotCycle("Hand_R", {V(0, 0, 0), V(12, 0, 0), V(0, 0, 0), V(12, 0, 0), V(0, 0, 0)});
    c.rotCycle("Spine", {V(6, 0, 0), V(7, 0, 0), V(6, 0, 0)});
    out.push_back(c.build());
  }
  {  // The right hand holds a phone to the ear; the left one gestures.
    ClipBuilder c("talk", 3.0f, WrapMode::Loop);
    // The upper arm comes up to the front and the elbow folds by 140 to bring the hand to the
    // head, which leans 10 degrees towards that side.
    c.rotCycle("UpperArm_R", {V(-80, 0, -20), V(-78, 0, -20), V(-80, 0, -20)});
    c.rotCycle("LowerArm_R", {V(-140, -40, 0), V(-140, -40, 0)});
    c.rotCycle("UpperArm_L", {V(0, 0, -5), V(-30, 0, -15), V(-10, 0, -10), V(-35, 0, -20), V(0, 0, -5)});
    c.rotCycle("LowerArm_L", {V(-10, 0, 0), V(-60, 0, 0), V(-40, 0, 0), V(-70, 0, 0), V(-10, 0, 0)});
    c.rotCycle("Head", {V(0, 0, -10), V(6, 10, -10), V(0, -5, -10), V(6, 10, -10), V(0, 0, -10)});
    out.push_back(c.build());
  }
  {  // Crouched, hands raised, head snapping left and right.
    ClipBuilder c("scaredlook", 1.6f, WrapMode::Loop);
    // Head and torso turn together, so their angles add: 60 + 20 = 80 degrees to either side.
    c.rotCycle("Head", {V(0, -60, 0), V(-5, 60, 0), V(0, -60, 0)});
    c.rotCycle("Spine", {V(15, -20, 0), V(15, 20, 0), V(15, -20, 0)});
    c.rotCycle("UpperArm_L", {V(-70, 0, -20), V(-70, 0, -20)}).rotCycle("UpperArm_R", {V(-70, 0, 20), V(-70, 0, 20)});
    c.rotCycle("LowerArm_L", {V(-80, 0, 0), V(-80, 0, 0)}).rotCycle("LowerArm_R", {V(-80, 0, 0), V(-80, 0, 0)});
    c.rotCycle("UpperLeg_L", {V(-30, 0, -8), V(-30, 0, -8)}).rotCycle("UpperLeg_R", {V(-30, 0, 8), V(-30, 0, 8)});
    c.rotCycle("LowerLeg_L", {V(55, 0, 0), V(55, 0, 0)}).rotCycle("LowerLeg_R", {V(55, 0, 0), V(55, 0, 0)});
    // Cancels the tilt of the bent leg and keeps the soles level: -30 at the thigh, 55 at the knee
    // and -25 here add up to 0. A change to one of the three needs a matching change in another.
    c.rotCycle("Foot_L", {V(-25, 0, 0), V(-25, 0, 0)}).rotCycle("Foot_R", {V(-25, 0, 0), V(-25, 0, 0)});
    c.posCycle("Hips", {V(0, kHipsY - 0.12f, 0), V(0, kHipsY - 0.12f, 0)});
    out.push_back(c.build());
  }
  {  // Knees give, the body tips backwards and lies on its back.
    // ClampForever holds the last key, so the body stays down once the 1.4 seconds are over.
    ClipBuilder c("death", 1.4f, WrapMode::ClampForever);
    c.pos("Hips", 0.0f, {0, kHipsY, 0}).pos("Hips", 0.4f, {0, 0.65f, -0.1f}).pos("Hips", 1.0f, {0, 0.12f, -0.45f});
    // A small bounce: the hips touch down at 0.12, lift to 0.16 and settle at 0.12 again, while
    // the next turns go from -88 to -84 and then to -90.
    c.pos("Hips", 1.2f, {0, 0.16f, -0.5f}).pos("Hips", 1.4f, {0, 0.12f, -0.5f});
    c.rot("Hips", 0.0f, {0, 0, 0}).rot("Hips", 0.4f, {-15, 0, 0}).rot("Hips", 1.0f, {-88, 0, 0});
    c.rot("Hips", 1.2f, {-84, 0, 5}).rot("Hips", 1.4f, {-90, 0, 4});
    c.rot("Spine", 0.0f, {0, 0, 0}).rot("Spine", 0.4f, {20, 0, 0}).rot("Spine", 1.0f, {-5, 0, 0}).rot("Spine", 1.4f, {0, 0, 0});
    c.rot("Head", 0.0f, {0, 0, 0}).rot("Head", 0.5f, {30, 0, 0}).rot("Head", 1.1f, {-20, 25, 0}).rot("Head", 1.4f, {-10, 35, 0});
    c.rot("UpperArm_L", 0.0f, {0, 0, -5}).rot("UpperArm_L", 0.5f, {-50, 0, -30}).rot("UpperArm_L", 1.4f, {0, 0, -70});
    c.rot("UpperArm_R", 0.0f, {0, 0, 5}).rot("UpperArm_R", 0.5f, {-40, 0, 35}).rot("UpperArm_R", 1.4f, {10, 0, 60});
    c.rot("LowerArm_L", 0.0f, {0, 0, 0}).rot("LowerArm_L", 1.4f, {-20, 0, 0});
    c.rot("LowerArm_R", 0.0f, {0, 0, 0}).rot("LowerArm_R", 1.4f, {-35, 0, 0});
    // The thighs fold forward as the knees bend at 0.4 seconds, while the hips are still sinking;
    // by the end both legs are nearly stretched out again, unevenly.
    c.rot("UpperLeg_L", 0.0f, {0, 0, -3}).rot("UpperLeg_L", 0.4f, {-50, 0, -5}).rot("UpperLeg_L", 1.4f, {-5, 0, -10});
    c.rot("UpperLeg_R", 0.0f, {0, 0, 3}).rot("UpperLeg_R", 0.4f, {-45, 0, 5}).rot("UpperLeg_R", 1.4f, {-20, 0, 8});
    c.rot("LowerLeg_L", 0.0f, {0, 0, 0}).rot("LowerLeg_L", 0.4f, {90, 0, 0}).rot("LowerLeg_L", 1.4f, {10, 0, 0});
    c.rot("LowerLeg_R", 0.0f, {0, 0, 0}).rot("LowerLeg_R", 0.4f, {85, 0, 0}).rot("LowerLeg_R", 1.4f, {35, 0, 0});
    out.push_back(c.build());
  }
  {  // Hands meeting in front of the chest twice a second.
    ClipBuilder c("applause", 0.5f, WrapMode::Loop);
    // The arms mirror each other, so the hands close at the middle key and part again at the end.
    c.rotCycle("UpperArm_L", {V(-50, 0, 5), V(-50, 0, 15), V(-50, 0, 5)});
    c.rotCycle("UpperArm_R", {V(-50, 0, -5), V(-50, 0, -15), V(-50, 0, -5)});
    c.rotCycle("LowerArm_L", {V(-40, 20, 0), V(-40, 40, 0), V(-40, 20, 0)});
    c.rotCycle("LowerArm_R", {V(-40, -20, 0), V(-40, -40, 0), V(-40, -20, 0)});
    c.rotCycle("Head", {V(-8, 0, 0), V(-6, 0, 0), V(-8, 0, 0)});
    out.push_back(c.build());
  }
  {  // A gunman's patrol: walking with the rifle at the low ready.
    ClipBuilder c("WalkForward", 1.0f, WrapMode::Loop);
    walkLegs(c, 1.0f, 22.0f, 35.0f, 0.02f);
    // The arms are left out of the walk cycle because both hands are on the rifle. Equal poses at
    // the two ends keep it steady.
    for (float t : {0.0f, 1.0f}) rifleCarry(c, t);
    c.rotCycle("Spine", {V(4, 10, 0), V(4, 12, 0), V(4, 10, 0)});
    out.push_back(c.build());
  }
  {
    ClipBuilder c("RunForward", 0.6f, WrapMode::Loop);
    walkLegs(c, 0.6f, 42.0f, 90.0f, 0.05f);
    // The second time has to equal the clip's length, here 0.6.
    for (float t : {0.0f, 0.6f}) rifleCarry(c, t);
    c.rotCycle("Spine", {V(14, 10, 0), V(14, 14, 0), V(14, 10, 0)});
    out.push_back(c.build());
  }
  {  // Rifle at the shoulder and both arms out along it; a small kick each round.
    ClipBuilder c("ShootStraight", 0.6f, WrapMode::Loop);
    // The middle key lifts the arm by 4 degrees and the last one lets it drop, one kick per loop.
    c.rotCycle("UpperArm_R", {V(-78, 0, 10), V(-82, 0, 10), V(-78, 0, 10)});
    c.rotCycle("LowerArm_R", {V(-8, 0, 0), V(-8, 0, 0)});
    // Straight, where the carry pose bends this wrist by 15: the rifle lies along the hand, so it
    // now points where the forearm does.
    c.rotCycle("Hand_R", {V(0, 0, 0), V(0, 0, 0)});
    c.rotCycle("UpperArm_L", {V(-82, 0, -28), V(-88, 0, -28), V(-82, 0, -28)});
    c.rotCycle("LowerArm_L", {V(-20, -10, 0), V(-20, -10, 0)});
    c.rotCycle("Head", {V(8, 0, 0), V(8, 0, 0)});
    c.rotCycle("Spine", {V(0, 0, 0), V(-3, 0, 0), V(0, 0, 0)});
    c.rotCycle("UpperLeg_L", {V(-8, 0, -8), V(-8, 0, -8)}).rotCycle("UpperLeg_R", {V(8, 0, 8), V(8, 0, 8)});
    c.rotCycle("LowerLeg_L", {V(8, 0, 0), V(8, 0, 0)}).rotCycle("LowerLeg_R", {V(4, 0, 0), V(4, 0, 0)});
    out.push_back(c.build());
  }
  {  // A gunman standing guard, rifle held low.
    // Names are case-sensitive: this is a different clip from the unarmed "idle" above.
    ClipBuilder c("Idle", 3.0f, WrapMode::Loop);
    for (float t : {0.0f, 3.0f}) rifleCarry(c, t);
    c.rotCycle("Spine", {V(0, 0, 0), V(2, 5, 0), V(0, 0, 0)});
    c.rotCycle("Head", {V(0, -20, 0), V(0, 20, 0), V(0, -20, 0)});
    c.rotCycle("UpperLeg_L", {V(0, 0, -6), V(0, 0, -6)}).rotCycle("UpperLeg_R", {V(0, 0, 6), V(0, 0, 6)});
    c.posCycle("Hips", {V(0, kHipsY, 0), V(0, kHipsY - 0.006f, 0), V(0, kHipsY, 0)});
    out.push_back(c.build());
  }
  return out;
}

}  // namespace

const std::vector<AnimClipRef>& humanoidClips() {
  static const std::vector<AnimClipRef> clips = buildClips();
  return clips;
}

AnimClipRef humanoidClip(std::string_view name) {
  // Real names win over aliases. The result is null if neither list knows the name.
  for (const auto& c : humanoidClips())
    if (c->name == name) return c;
  // An alias is resolved by a second call with the real name, so "shoot" returns ShootStraight.
  // Pairs that map a name to itself are passed over, as following one would recurse without end.
  for (const auto& [alias, clip] : humanoidClipAliases())
    if (alias == name && alias != clip) return humanoidClip(clip);
  return nullptr;
}

const std::vector<std::pair<std::string, std::string>>& humanoidClipAliases() {
  static const std::vector<std::pair<std::string, std::string>> aliases = [] {
    std::vector<std::pair<std::string, std::string>> v;
    // The pairs of a clip with itself come first, which lets a caller register everything from
    // this one list.
    for (const auto& c : humanoidClips()) v.emplace_back(c->name, c->name);
    v.emplace_back("Idle2", "idle2");
    // Leads to the run with the rifle, not to the unarmed "run", which differs only in its first
    // letter.
    v.emplace_back("Run", "RunForward");
    v.emplace_back("shoot", "ShootStraight");
    return v;
  }();
  return aliases;
}

AnimatorControllerRef humanoidController() {
  // Built once and shared by every Animator that uses it, so nothing about one person may be
  // stored in it.
  static const AnimatorControllerRef ctrl = [] {
    auto c = std::make_shared<AnimatorController>();
    c->name = "Humanoid";
    c->defaultState = "idle";
    const char* names[] = {"idle", "idle2", "walk", "run", "text", "talk", "scaredlook", "death", "applause"};
    for (const char* n : names) {
      // The reference is used only until the next state is added.
      AnimatorState& s = c->addState(n, humanoidClip(n));
      const std::string state = n;
      // The phone comes out to text or to call and goes back in the pocket
      // otherwise, unless the person carries it in hand all along.
      s.onEnter = [state](Animator& a) {
        // The person is looked up from the Animator passed in, because the handler is shared. An
        // object without a Humanoid still animates, just without phones.
        Humanoid* h = a.getComponent<Humanoid>();
        if (!h) return;
        // Someone who carries a phone has it in hand in every state but "talk", where it moves to
        // the ear. Anyone else shows it in hand only in "text", and entering the next state hides
        // it.
        h->showProp(HumanoidProp::PhoneHand, state == "text" || (h->look.phone && state != "talk"));
        h->showProp(HumanoidProp::PhoneEar, state == "talk");
      };
      // Death is final: the any-state transitions may not leave it, and none of the others below
      // starts from it.
      if (state == "death") s.leaveOnAnyState = false;
    }
    // A second pass, so that every state exists before a transition names it. The trigger carries
    // the name of the state it leads to.
    for (const char* n : names) {
      const std::string state = n;
      if (state == "scaredlook") {
        // Someone already running for it does not stop to look about again,
        // however often the fright is fired.
        for (const char* calm : {"idle", "idle2", "walk", "text", "talk", "applause"})
          c->addTransition(calm, n, n, 0.25f);
        // Skips the any-state transition below, which would let the trigger in from "run" as well.
        continue;
      }
      // Urgent changes blend faster: 0.15 for death and 0.2 for a run, against 0.25 for the rest.
      c->addAnyStateTransition(n, n, state == "death" ? 0.15f : (state == "run" ? 0.2f : 0.25f));
    }
    return AnimatorControllerRef(c);
  }();
  return ctrl;
}

}  // namespace zv
