// The procedural low-poly person that every character of the city is made
// from: a bone hierarchy of named child objects, each drawn by its own mesh,
// clothes colours per part, an optional shirt pattern (so a target can be
// told apart without colour), props that can be shown and hidden, collider
// fits and ragdolls. Its clips and default state machine are in
// humanoid_clips.hpp.
//
//   <root>                      the person; navigation and behaviours go here
//     Armature                  carries the height scale
//       Hips
//         Spine
//           Head
//           UpperArm_L  LowerArm_L  Hand_L     (Hand_L holds Briefcase)
//           UpperArm_R  LowerArm_R  Hand_R     (Hand_R holds PhoneHand, PhoneEar, Rifle)
//           Backpack
//         UpperLeg_L  LowerLeg_L  Foot_L
//         UpperLeg_R  LowerLeg_R  Foot_R
//
// The person stands on its root's origin facing +z, about 1.8 units tall.
// Every bone's `HumanoidPart` says where a collider fits it, in the bone's
// local space (before the Armature's scale, as colliders expect).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/math/math.hpp"
#include "platform/object/component.hpp"
#include "platform/object/prefab.hpp"

namespace zv {

class World;
class Collider;

// The hips' height above the feet on a person of the base height (1.8 units).
inline constexpr float kHumanoidHipsY = 0.92f;

enum class ShirtPattern { Plain = 0, Stripes = 1, Chevron = 2 };

enum class HumanoidProp { PhoneHand = 0, PhoneEar = 1, Briefcase = 2, Backpack = 3, Rifle = 4 };

// Which player drives the clips.
enum class HumanoidPlayer {
  StateMachine = 0,  // an Animator with humanoidController()
  ClipPlayer = 1,    // an Animation holding every humanoid clip
  None = 2,
};

struct HumanoidLook {
  std::string name = "Person";
  float height = 1.8f;  // world units, feet to crown
  Vec3 skin{0.86f, 0.68f, 0.54f};
  Vec3 hair{0.18f, 0.12f, 0.08f};
  Vec3 shirt{0.3f, 0.45f, 0.7f};
  Vec3 trousers{0.2f, 0.2f, 0.25f};
  Vec3 shoes{0.12f, 0.1f, 0.09f};
  ShirtPattern pattern = ShirtPattern::Plain;
  Vec3 patternColor{0.95f, 0.95f, 0.95f};
  bool cap = false;  // a cap instead of bare hair
  Vec3 capColor{0.15f, 0.15f, 0.15f};
  Vec3 propColor{0.55f, 0.1f, 0.08f};  // the backpack and the briefcase
  // Props shown from the start. The phone is shown by the "text" and "talk"
  // states of the default machine whatever this says.
  bool phone = false;
  bool briefcase = false;
  bool backpack = false;
  bool rifle = false;
};

// Where a collider fits one bone: a capsule along `axis` (0 x, 1 y, 2 z)
// with `radius` and `height` (the whole length), or a box of `size`, both
// centred on `center`, in the bone's local space.
struct HumanoidPart {
  std::string bone;
  Ref<GameObject> object;
  Vec3 center{0.0f};
  Vec3 size{0.0f};
  float radius = 0.0f;
  float height = 0.0f;
  int axis = 1;
};

// On the root of every built person: its look, parts and prop slots.
class Humanoid : public Component {
  ZV_COMPONENT(Humanoid)
 public:
  HumanoidLook look;
  std::vector<HumanoidPart, PoolAllocator<HumanoidPart>> parts;  // held in the object pool, as the objects are

  GameObject* bone(std::string_view name) const;
  const HumanoidPart* part(std::string_view bone) const;
  GameObject* prop(HumanoidProp p) const;
  void showProp(HumanoidProp p, bool shown);
  bool propShown(HumanoidProp p) const;

  // By name (scripts, animation events).
  void ShowPhoneHand(bool on) { showProp(HumanoidProp::PhoneHand, on); }
  void ShowPhoneEar(bool on) { showProp(HumanoidProp::PhoneEar, on); }
  void ShowBriefcase(bool on) { showProp(HumanoidProp::Briefcase, on); }
  void ShowBackpack(bool on) { showProp(HumanoidProp::Backpack, on); }
  void ShowRifle(bool on) { showProp(HumanoidProp::Rifle, on); }

 private:
  friend GameObject& buildHumanoid(World&, const HumanoidLook&, HumanoidPlayer, GameObject*);
  std::vector<Ref<GameObject>, PoolAllocator<Ref<GameObject>>> props_;
};

// Builds a person at the origin (or under `parent`). Call inside a
// World::BuildScope when fields must be set before the creation calls run.
GameObject& buildHumanoid(World& world, const HumanoidLook& look,
                          HumanoidPlayer player = HumanoidPlayer::StateMachine, GameObject* parent = nullptr);

// Puts a collider on every bone from its part fit: boxes for the hips, the
// torso and the feet, capsules for the head and the limbs. Returns them in
// bone order, for the caller to tag, layer or give hit components.
std::vector<Collider*> addPartColliders(Humanoid& person, bool isTrigger = false);

// Turns a person into a ragdoll: a body on every bone, joined to its parent
// bone's body at the bone's origin (hip, knee, shoulder ...) with limits that
// bend the way a body bends, masses adding up to `totalMass` kilograms.
// Call after addPartColliders. The root and the Armature get no body.
void addRagdollBodies(Humanoid& person, float totalMass = 70.0f);

// A person built to be a ragdoll template: no player, colliders on every part
// (on `layer`), bodies and joints. Copy a live body's pose onto a fresh copy
// (copyPose) the moment it takes over.
GameObject& buildRagdoll(World& world, const HumanoidLook& look, int layer = 0, GameObject* parent = nullptr);

// The same two as templates for World::instantiate (a damage receiver's list
// of ragdolls, a spawner of passers-by).
PrefabRef humanoidTemplate(const HumanoidLook& look, HumanoidPlayer player = HumanoidPlayer::StateMachine);
PrefabRef ragdollTemplate(const HumanoidLook& look, int layer = 0);

// Every bone name, parents before children.
const std::vector<std::string>& humanoidBoneNames();
const char* humanoidPropName(HumanoidProp p);  // the slot object's name

}  // namespace zv
