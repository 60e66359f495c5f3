/*
 * Builds a low-poly person from static tables and hands it out bare, as a ragdoll or as a prefab.
 * One table lists the bones, parents first, and another the prop slots; buildHumanoid walks both,
 * makes a named object for each row and gives it a mesh found by the colours that row wears. It
 * records each bone's fit in the Humanoid on the root, and addPartColliders and addRagdollBodies
 * later work from that record instead of from the tables' geometry. The skeleton is bound once the
 * whole tree exists, and the chosen player comes last.
 */
#include "assets/humanoid.hpp"

#include <algorithm>
#include <array>
#include <compare>
#include <map>
#include <memory>
#include <string>

#include "assets/humanoid_clips.hpp"
#include "platform/anim/animator.hpp"
#include "platform/anim/animation.hpp"
#include "platform/object/register.hpp"
#include "platform/object/skeleton.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/joint.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/mesh.hpp"
#include "platform/render/mesh_renderer.hpp"

ZV_REGISTER_AS(zv::Humanoid, "Humanoid") {
  b.op("ShowPhoneHand", &zv::Humanoid::ShowPhoneHand);
  b.op("ShowPhoneEar", &zv::Humanoid::ShowPhoneEar);
  b.op("ShowBriefcase", &zv::Humanoid::ShowBriefcase);
  b.op("ShowBackpack", &zv::Humanoid::ShowBackpack);
  b.op("ShowRifle", &zv::Humanoid::ShowRifle);
}

namespace zv {

namespace {

// The skeleton of a 1.8-unit person; the Armature scales it to the look's height.
constexpr float kBaseHeight = 1.8f;

struct BoneDef {
  const char* name;
  const char* parent;  // nullptr: the Armature
  Vec3 pos;            // local, in the parent
  Vec3 center;         // of the part's volume, local
  Vec3 size;
  int axis;            // the long axis of the part
};

// Parents must stand above their children, because buildHumanoid looks each parent up by name
// among the objects it has already made. Positions add up down a chain: the hips at 0.92, the
// thigh 0.05 lower at 0.87, the knee at 0.45 and the ankle at 0.05.
const BoneDef kBones[] = {
    {"Hips", nullptr, {0, kHumanoidHipsY, 0}, {0, 0, 0}, {0.34f, 0.18f, 0.22f}, 0},
    {"Spine", "Hips", {0, 0.06f, 0}, {0, 0.25f, 0}, {0.38f, 0.5f, 0.22f}, 1},
    {"Head", "Spine", {0, 0.52f, 0}, {0, 0.16f, 0.01f}, {0.21f, 0.3f, 0.23f}, 1},
    {"UpperArm_L", "Spine", {-0.24f, 0.46f, 0}, {0, -0.15f, 0}, {0.1f, 0.3f, 0.1f}, 1},
    {"LowerArm_L", "UpperArm_L", {0, -0.3f, 0}, {0, -0.135f, 0}, {0.09f, 0.27f, 0.09f}, 1},
    {"Hand_L", "LowerArm_L", {0, -0.27f, 0}, {0, -0.06f, 0}, {0.08f, 0.12f, 0.05f}, 1},
    {"UpperArm_R", "Spine", {0.24f, 0.46f, 0}, {0, -0.15f, 0}, {0.1f, 0.3f, 0.1f}, 1},
    {"LowerArm_R", "UpperArm_R", {0, -0.3f, 0}, {0, -0.135f, 0}, {0.09f, 0.27f, 0.09f}, 1},
    {"Hand_R", "LowerArm_R", {0, -0.27f, 0}, {0, -0.06f, 0}, {0.08f, 0.12f, 0.05f}, 1},
    {"UpperLeg_L", "Hips", {-0.1f, -0.05f, 0}, {0, -0.21f, 0}, {0.15f, 0.42f, 0.15f}, 1},
    {"LowerLeg_L", "UpperLeg_L", {0, -0.42f, 0}, {0, -0.2f, 0}, {0.12f, 0.4f, 0.12f}, 1},
    {"Foot_L", "LowerLeg_L", {0, -0.4f, 0}, {0, -0.025f, 0.05f}, {0.1f, 0.07f, 0.24f}, 2},
    {"UpperLeg_R", "Hips", {0.1f, -0.05f, 0}, {0, -0.21f, 0}, {0.15f, 0.42f, 0.15f}, 1},
    {"LowerLeg_R", "UpperLeg_R", {0, -0.42f, 0}, {0, -0.2f, 0}, {0.12f, 0.4f, 0.12f}, 1},
    {"Foot_R", "LowerLeg_R", {0, -0.4f, 0}, {0, -0.025f, 0.05f}, {0.1f, 0.07f, 0.24f}, 2},
};

struct PropDef {
  HumanoidProp prop;
  const char* parent;
  Vec3 pos;
  Vec3 euler;
};

// The order of the rows is free, as slots are stored by enum value, but the number of rows sizes
// that storage: the enum values have to run from 0 without gaps, with one row for each.
const PropDef kProps[] = {
    {HumanoidProp::PhoneHand, "Hand_R", {0.0f, -0.1f, 0.03f}, {-70, 0, 0}},
    {HumanoidProp::PhoneEar, "Hand_R", {-0.02f, -0.08f, 0.0f}, {0, 0, 0}},
    {HumanoidProp::Briefcase, "Hand_L", {0.0f, -0.1f, 0.0f}, {0, 0, 0}},
    {HumanoidProp::Backpack, "Spine", {0.0f, 0.28f, -0.17f}, {0, 0, 0}},
    {HumanoidProp::Rifle, "Hand_R", {0.0f, -0.07f, 0.0f}, {0, 0, 0}},
};

Vec3 shade(const Vec3& c, float f) { return glm::clamp(c * f, Vec3(0.0f), Vec3(1.0f)); }

MeshRef partMesh(const BoneDef& b, const HumanoidLook& look) {
  // The recipe captures the bone and the look by value, since the look passed in is a local of
  // buildHumanoid. The copied bone still points at its name, which is a string literal and
  // outlives everything.
  return deferredMesh(std::string("humanoid_") + b.name, [b, look](MeshBuilder& m) {
    const std::string n = b.name;
    // The bevel is a fifth of the thinnest side, so it can never eat a thin box away: 0.03 on a
    // thigh 0.15 wide, 0.002 on an eye 0.01 deep.
    auto box = [&](const Vec3& at, const Vec3& size, const Vec3& col, const Vec3& euler = Vec3(0.0f)) {
      m.color(col).place(at, euler).bevelBox(size, std::min({size.x, size.y, size.z}) * 0.2f);
    };
    if (n == "Hips") {
      box(b.center, b.size, look.trousers);
      box({0, 0.07f, 0}, {0.36f, 0.04f, 0.235f}, shade(look.trousers, 0.6f));  // belt
    } else if (n == "Spine") {
      box(b.center, b.size, look.shirt);
      box({0, 0.5f, 0}, {0.3f, 0.06f, 0.2f}, look.shirt);  // shoulders
      // Just in front of the torso's face: 0.11 + 0.004 = 0.114. A chevron bar 0.01 thick then
      // runs from 0.109 to 0.119, rooted in the shirt and standing out of it, so no two faces
      // share a plane and flicker.
      const float fz = b.size.z * 0.5f + 0.004f;
      if (look.pattern == ShirtPattern::Stripes) {
        // The bands are 0.01 wider and deeper than the torso, which lets them stand 0.005 proud on
        // every side.
        for (float y : {0.1f, 0.22f, 0.34f})
          box({0, y, 0}, {b.size.x + 0.01f, 0.05f, b.size.z + 0.01f}, look.patternColor);
      } else if (look.pattern == ShirtPattern::Chevron) {
        // Two bars tilted opposite ways make the mark, and the pair is repeated at -fz so that it
        // can also be read from behind.
        for (float side : {-1.0f, 1.0f})
          for (float z : {fz, -fz})
            box({side * 0.075f, 0.3f, z}, {0.2f, 0.05f, 0.01f}, look.patternColor, {0, 0, side * 35.0f});
      }
    } else if (n == "Head") {
      m.color(look.skin).place({0, 0.03f, 0}).cylinder(0.05f, 0.08f, 8);
      box({0, 0.17f, 0.01f}, {0.2f, 0.24f, 0.22f}, look.skin);
      box({0, 0.16f, 0.125f}, {0.035f, 0.05f, 0.03f}, shade(look.skin, 0.92f));  // nose
      // The eyes straddle the front of the face, which lies at 0.01 + 0.11 = 0.12: they reach from
      // 0.116 to 0.126.
      for (float side : {-1.0f, 1.0f}) box({side * 0.05f, 0.2f, 0.121f}, {0.035f, 0.02f, 0.01f}, {0.05f, 0.05f, 0.06f});
      if (look.cap) {
        box({0, 0.29f, 0.0f}, {0.225f, 0.08f, 0.235f}, look.capColor);
        // The peak runs from z 0.10 to 0.20, so 0.08 of it juts out past the face.
        box({0, 0.265f, 0.15f}, {0.2f, 0.02f, 0.1f}, shade(look.capColor, 0.8f));
      } else {
        box({0, 0.3f, -0.005f}, {0.215f, 0.07f, 0.235f}, look.hair);
        box({0, 0.2f, -0.1f}, {0.215f, 0.16f, 0.05f}, look.hair);
      }
    } else if (n.starts_with("UpperArm") || n.starts_with("LowerArm")) {
      // The forearm is a shade darker than the upper arm, as the shin is than the thigh, which
      // lets the joint show between two parts of one colour.
      box(b.center, b.size, n.starts_with("Upper") ? look.shirt : shade(look.shirt, 0.95f));
      if (look.pattern == ShirtPattern::Stripes && n.starts_with("Upper"))
        box({0, -0.05f, 0}, {b.size.x + 0.01f, 0.04f, b.size.z + 0.01f}, look.patternColor);
    } else if (n.starts_with("Hand")) {
      box(b.center, b.size, look.skin);
    } else if (n.starts_with("UpperLeg") || n.starts_with("LowerLeg")) {
      box(b.center, b.size, n.starts_with("Upper") ? look.trousers : shade(look.trousers, 0.95f));
    } else if (n.starts_with("Foot")) {
      box(b.center, b.size, look.shoes);
    }
  });
}

// What a part's or a prop's mesh is made from: the few colours it wears
// (quantised, as equal colours should match) and nothing else. People who
// wear the same trousers share their legs' meshes whatever their shirts, so
// a crowd of varied looks is a few dozen meshes instead of twenty a person:
// less to make and let go, and fewer calls for the renderer, which draws one
// mesh on many people in instanced calls.
struct MeshKey {
  int kind = 0;  // index of the bone, or kBoneCount + the prop
  // Values sit in the order they were added and the rest stay zero. The longest keys, a head or a
  // patterned torso, use seven: a colour, a flag and a second colour. Ten is the hard limit, as
  // KeyWriter does not check it.
  std::array<int, 10> v{};
  // The member-wise order is what std::map needs. The kind compares first, so a hand and a foot of
  // the same colour still have different keys.
  auto operator<=>(const MeshKey&) const = default;
};

constexpr int kBoneCount = static_cast<int>(std::size(kBones));

class KeyWriter {
 public:
  explicit KeyWriter(MeshKey& k) : k_(k) {}
  void add(const Vec3& c) {
    // Rounds to the nearest thousandth, for channels that are not negative: 0.86 becomes 860. Two
    // colours that round alike share the mesh of whichever was asked for first.
    for (int i = 0; i < 3; ++i) k_.v[n_++] = static_cast<int>(c[i] * 1000.0f + 0.5f);
  }
  void add(int x) { k_.v[n_++] = x; }

 private:
  MeshKey& k_;
  size_t n_ = 0;
};

// The look as one part sees it: the fields its mesh reads, the rest left at
// their defaults. The part's recipe keeps this copy, so two people whose
// looks agree where it matters get the very same triangles.
HumanoidLook partLook(const BoneDef& b, const HumanoidLook& look, MeshKey& key) {
  // Anything a part's mesh reads has to be both copied here and added to the key. A field that is
  // copied but not added would let two different looks share one mesh.
  HumanoidLook p;
  p.name.clear();
  KeyWriter k(key);
  const std::string_view n = b.name;
  if (n == "Hips" || n.starts_with("UpperLeg") || n.starts_with("LowerLeg")) {
    p.trousers = look.trousers;
    k.add(p.trousers);
  } else if (n == "Spine" || n.starts_with("UpperArm") || n.starts_with("LowerArm")) {
    p.shirt = look.shirt;
    k.add(p.shirt);
    // The torso shows either pattern, an upper arm only stripes, a forearm neither.
    const bool shows = n == "Spine" ? look.pattern != ShirtPattern::Plain
                                    : n.starts_with("UpperArm") && look.pattern == ShirtPattern::Stripes;
    if (shows) {
      p.pattern = look.pattern;
      p.patternColor = look.patternColor;
    }
    // The pattern is written even when it is plain. Without it, stripes and a chevron in the same
    // colours would give the torso one key. An upper arm under a chevron writes 0 here and shares
    // its mesh with a plain sleeve.
    k.add(static_cast<int>(p.pattern));
    if (shows) k.add(p.patternColor);
  } else if (n == "Head") {
    p.skin = look.skin;
    p.cap = look.cap;
    k.add(p.skin);
    // The flag keeps a black cap apart from black hair. The colour that is not worn stays out of
    // the key, so two people in the same cap share a head whatever their hair, if their skin
    // matches.
    k.add(p.cap ? 1 : 0);
    if (p.cap) {
      p.capColor = look.capColor;
      k.add(p.capColor);
    } else {
      p.hair = look.hair;
      k.add(p.hair);
    }
  } else if (n.starts_with("Hand")) {
    p.skin = look.skin;
    k.add(p.skin);
  } else if (n.starts_with("Foot")) {
    p.shoes = look.shoes;
    k.add(p.shoes);
  }
  return p;
}

// The phones and the rifle look the same on everyone; the briefcase and the
// backpack wear the look's prop colour.
HumanoidLook propLook(HumanoidProp prop, const HumanoidLook& look, MeshKey& key) {
  HumanoidLook p;
  p.name.clear();
  // For the phones and the rifle the key keeps its zeros, and the kind alone tells them apart.
  if (prop == HumanoidProp::Briefcase || prop == HumanoidProp::Backpack) {
    p.propColor = look.propColor;
    KeyWriter(key).add(p.propColor);
  }
  return p;
}

// Held weakly: a look that nobody in the scene wears any more (a crowd of a
// mission that is over, a group that was not the one played) lets its meshes
// go instead of keeping every look ever dressed for the rest of the run.
template <class Make>
MeshRef cachedMesh(const MeshKey& key, Make make) {
  // The function is a template, so each calling lambda has its own copy of these statics: bones
  // and props live in two separate caches, each with its own pruning limit.
  static std::map<MeshKey, std::weak_ptr<const Mesh>> cache;
  static size_t pruneAt = 256;
  // An entry whose mesh has died counts as a miss and is overwritten below. A live one is locked
  // into a strong reference before it is returned, so it cannot expire on the way.
  if (auto it = cache.find(key); it != cache.end())
    if (MeshRef m = it->second.lock()) return m;
  MeshRef m = make();
  cache[key] = m;
  // Dead entries are swept only when the map reaches the limit, and the limit is then set to twice
  // what survived: 200 live meshes put the next sweep at 400, 100 leave it at 256. This keeps the
  // sweeps rare as the map grows. The new entry survives, as m still holds it.
  if (cache.size() >= pruneAt) {
    std::erase_if(cache, [](const auto& e) { return e.second.expired(); });
    pruneAt = std::max<size_t>(256, cache.size() * 2);
  }
  return m;
}

MeshRef propMesh(HumanoidProp p, const HumanoidLook& look) {
  return deferredMesh(std::string("humanoid_") + humanoidPropName(p), [p, look](MeshBuilder& m) {
    const Vec3 dark{0.06f, 0.06f, 0.07f};
    switch (p) {
      case HumanoidProp::PhoneHand:
      case HumanoidProp::PhoneEar:
        m.color(dark).box({0.055f, 0.11f, 0.012f});
        // The screen is centred at 0.0065 and the body's face lies at 0.006, so the glass stands
        // 0.0015 proud of it.
        m.color(Vec3(0.35f, 0.6f, 0.85f)).place({0, 0, 0.0065f}).box({0.045f, 0.09f, 0.002f});
        break;
      case HumanoidProp::Briefcase:
        // Hangs below the hand: the case fills y from -0.30 to -0.04, and the handle takes the
        // last 0.04 up to the slot's origin.
        m.color(look.propColor).place({0, -0.17f, 0}).bevelBox({0.08f, 0.26f, 0.36f}, 0.012f);
        m.color(dark).place({0, -0.02f, 0}).box({0.025f, 0.04f, 0.1f});
        break;
      case HumanoidProp::Backpack:
        m.color(look.propColor).bevelBox({0.3f, 0.4f, 0.14f}, 0.03f);
        // The pocket lies on the -z side, away from the wearer's back, and sinks partly into the
        // pack so that no gap shows.
        m.color(shade(look.propColor, 0.7f)).place({0, -0.08f, -0.08f}).bevelBox({0.22f, 0.16f, 0.05f}, 0.015f);
        break;
      case HumanoidProp::Rifle:
        // Held in the right hand: along the hand's -y, i.e. forward once the arm aims.
        m.color(Vec3(0.12f, 0.12f, 0.11f)).place({0, -0.25f, 0.03f}).box({0.05f, 0.5f, 0.08f});
        // The barrel starts at y -0.5, exactly where the body ends, and reaches -1.0. The stock on
        // the other side overlaps the body by 0.02.
        m.color(dark).place({0, -0.75f, 0.04f}).box({0.025f, 0.5f, 0.025f});
        m.color(Vec3(0.3f, 0.2f, 0.1f)).place({0, 0.12f, 0.0f}).box({0.045f, 0.28f, 0.12f});
        m.color(dark).place({0, -0.28f, 0.1f}).box({0.035f, 0.2f, 0.04f});
        break;
    }
  });
}

}  // namespace

const char* humanoidPropName(HumanoidProp p) {
  switch (p) {
    case HumanoidProp::PhoneHand: return "PhoneHand";
    case HumanoidProp::PhoneEar: return "PhoneEar";
    case HumanoidProp::Briefcase: return "Briefcase";
    case HumanoidProp::Backpack: return "Backpack";
    case HumanoidProp::Rifle: return "Rifle";
  }
  // Reached only by a value outside the enum.
  return "";
}

const std::vector<std::string>& humanoidBoneNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    for (const auto& b : kBones) v.emplace_back(b.name);
    return v;
  }();
  return names;
}

// Matches the exact name and gives null for an unknown one, or when the object reference holds
// nothing, so callers have to check.
GameObject* Humanoid::bone(std::string_view n) const {
  for (const auto& p : parts)
    if (p.bone == n) return p.object.get();
  return nullptr;
}

// The pointer goes into the parts vector and is good only until that vector changes or the
// component goes.
const HumanoidPart* Humanoid::part(std::string_view n) const {
  for (const auto& p : parts)
    if (p.bone == n) return &p;
  return nullptr;
}

GameObject* Humanoid::prop(HumanoidProp p) const {
  size_t i = static_cast<size_t>(p);
  // Before buildHumanoid has filled the slots the list is empty, and each prop reads as null;
  // showProp then does nothing and propShown says false.
  return i < props_.size() ? props_[i].get() : nullptr;
}

void Humanoid::showProp(HumanoidProp p, bool shown) {
  if (GameObject* g = prop(p)) g->setActive(shown);
}

bool Humanoid::propShown(HumanoidProp p) const {
  GameObject* g = prop(p);
  return g && g->activeSelf();
}

GameObject& buildHumanoid(World& world, const HumanoidLook& look, HumanoidPlayer player, GameObject* parent) {
  // Held until the return, so that the look, the parts, the controller and the default clip are
  // all set before the components' creation calls run.
  World::BuildScope scope(world);
  GameObject& root = world.create(look.name, parent);
  GameObject& armature = world.create("Armature", &root);
  // The floor of 0.1 keeps a zero or negative height from collapsing or mirroring the person. A
  // height of 1.98 gives a scale of 1.1. It goes on the Armature, which leaves the root unscaled.
  const float s = std::max(look.height, 0.1f) / kBaseHeight;
  armature.transform().setLocalScale(Vec3(s));

  Humanoid& h = root.addComponent<Humanoid>();
  h.look = look;
  for (int bi = 0; bi < kBoneCount; ++bi) {
    const BoneDef& b = kBones[bi];
    GameObject* p = b.parent ? root.findDescendant(b.parent) : &armature;
    GameObject& bone = world.create(b.name, p);
    bone.transform().setLocalPosition(b.pos);
    MeshKey key;
    key.kind = bi;
    // Fills the key as well as returning the reduced look, so it has to run before the cache is
    // asked. The lambda in the next call runs only on a miss.
    const HumanoidLook seen = partLook(b, look, key);
    bone.addComponent<MeshRenderer>(cachedMesh(key, [&] { return partMesh(b, seen); }));
    HumanoidPart part;
    part.bone = b.name;
    part.object = &bone;
    part.center = b.center;
    part.size = b.size;
    part.axis = b.axis;
    // The two axes across the part. The thinner one sets the radius, and the height is never less
    // than the diameter, since a capsule cannot be shorter than its round ends. A foot (axis 2)
    // gets min(0.1, 0.07) / 2 = 0.035 and a height of 0.24.
    const int a1 = (b.axis + 1) % 3, a2 = (b.axis + 2) % 3;
    part.radius = std::min(b.size[a1], b.size[a2]) * 0.5f;
    part.height = std::max(b.size[b.axis], part.radius * 2.0f);
    h.parts.push_back(std::move(part));
  }
  // Sized before the loop because the slots are written by enum value, not appended.
  h.props_.resize(std::size(kProps));
  for (const PropDef& ps : kProps) {
    GameObject& slot = world.create(humanoidPropName(ps.prop), root.findDescendant(ps.parent));
    slot.transform().setLocalPosition(ps.pos);
    slot.transform().setLocalEulerAngles(ps.euler);
    MeshKey key;
    // Prop kinds follow the bones' 0 to 14: PhoneHand is 15 and Rifle 19.
    key.kind = kBoneCount + static_cast<int>(ps.prop);
    const HumanoidLook seen = propLook(ps.prop, look, key);
    slot.addComponent<MeshRenderer>(cachedMesh(key, [&] { return propMesh(ps.prop, seen); }));
    h.props_[static_cast<size_t>(ps.prop)] = &slot;
  }
  // Each slot exists on every person, and only its active flag differs, so a prop can appear later
  // without building anything. The phone at the ear has no setting in the look and starts hidden.
  h.showProp(HumanoidProp::PhoneHand, look.phone);
  h.showProp(HumanoidProp::PhoneEar, false);
  h.showProp(HumanoidProp::Briefcase, look.briefcase);
  h.showProp(HumanoidProp::Backpack, look.backpack);
  h.showProp(HumanoidProp::Rifle, look.rifle);
  // The bones and props move as one: the root's every step marks the
  // skeleton once instead of each of its twenty-odd objects.
  Skeleton::bind(armature.transform());

  if (player == HumanoidPlayer::StateMachine) {
    Animator& a = root.addComponent<Animator>();
    // One controller is shared by all people; only the Animator belongs to this one.
    a.controller = humanoidController();
  } else if (player == HumanoidPlayer::ClipPlayer) {
    Animation& a = root.addComponent<Animation>();
    // The alias list also pairs each clip with its own name, so this one loop adds the clips under
    // both sorts of name.
    for (const auto& [name, clip] : humanoidClipAliases()) a.addClip(humanoidClip(clip), name);
    a.defaultClip = "idle";
  }
  return root;
}

std::vector<Collider*> addPartColliders(Humanoid& person, bool isTrigger) {
  std::vector<Collider*> out;
  for (const HumanoidPart& p : person.parts) {
    GameObject* bone = p.object.get();
    // A part whose object is gone is skipped, so the result can be shorter than the parts list and
    // its indices need not match.
    if (!bone) continue;
    Collider* c = nullptr;
    if (p.bone == "Hips" || p.bone == "Spine" || p.bone.starts_with("Foot")) {
      auto& box = bone->addComponent<BoxCollider>();
      box.setSize(p.size);
      c = &box;
    } else {
      auto& cap = bone->addComponent<CapsuleCollider>();
      cap.setRadius(p.radius);
      cap.setHeight(p.height);
      cap.setDirection(p.axis);
      c = &cap;
    }
    c->setCenter(p.center);
    c->setIsTrigger(isTrigger);
    c->figurePart = true;
    out.push_back(c);
  }
  return out;
}

namespace {

struct JointDef {
  const char* bone;
  float massShare;   // of the whole body
  // Points along the bone away from its joint: up for the torso and the head, down for the limbs.
  Vec3 axis;         // twist axis, bone space
  // The zeros of the hips are not read, as that bone gets no joint.
  float swing, twist;  // degrees
};

// The shares follow a grown man's segment masses, rounded.
const JointDef kJoints[] = {
    {"Hips", 0.15f, {0, 1, 0}, 0, 0},           {"Spine", 0.30f, {0, 1, 0}, 30, 20},
    {"Head", 0.08f, {0, 1, 0}, 40, 35},         {"UpperArm_L", 0.03f, {0, -1, 0}, 80, 40},
    {"LowerArm_L", 0.02f, {0, -1, 0}, 70, 10},  {"Hand_L", 0.007f, {0, -1, 0}, 40, 15},
    {"UpperArm_R", 0.03f, {0, -1, 0}, 80, 40},  {"LowerArm_R", 0.02f, {0, -1, 0}, 70, 10},
    {"Hand_R", 0.007f, {0, -1, 0}, 40, 15},     {"UpperLeg_L", 0.10f, {0, -1, 0}, 60, 15},
    {"LowerLeg_L", 0.045f, {0, -1, 0}, 70, 5},  {"Foot_L", 0.015f, {0, -1, 0}, 30, 10},
    {"UpperLeg_R", 0.10f, {0, -1, 0}, 60, 15},  {"LowerLeg_R", 0.045f, {0, -1, 0}, 70, 5},
    {"Foot_R", 0.015f, {0, -1, 0}, 30, 10},
};

}  // namespace

void addRagdollBodies(Humanoid& person, float totalMass) {
  // The rows also run parents first. A child finds its parent's body only if that was added
  // earlier in this loop; in the wrong order it would be left unjoined and fall off.
  for (const JointDef& j : kJoints) {
    GameObject* bone = person.bone(j.bone);
    if (!bone) continue;
    auto& rb = bone->addComponent<Rigidbody>();
    // At 70 kilograms a hand weighs 0.49. The floor matters only for very light bodies: a hand
    // reaches it below about 7 kilograms.
    rb.mass = std::max(totalMass * j.massShare, 0.05f);
    rb.angularDrag = 0.5f;
    GameObject* parent = bone->parent();
    // The parent of the hips is the Armature, which has no body, so they are the one bone that
    // ends here on a complete person.
    Rigidbody* parentBody = parent ? parent->getComponent<Rigidbody>() : nullptr;
    if (!parentBody) continue;  // the hips move free
    auto& joint = bone->addComponent<Joint>();
    joint.kind = JointKind::ConeTwist;
    joint.connectedBody = parentBody;
    joint.anchor = Vec3(0.0f);
    joint.axis = j.axis;
    joint.swingLimit = j.swing;
    joint.twistLimit = j.twist;
  }
}

GameObject& buildRagdoll(World& world, const HumanoidLook& look, int layer, GameObject* parent) {
  World::BuildScope scope(world);
  GameObject& root = buildHumanoid(world, look, HumanoidPlayer::None, parent);
  Humanoid& h = *root.getComponent<Humanoid>();
  // Only the bones that got a collider change layer; the root, the Armature and the prop slots
  // keep theirs.
  for (Collider* c : addPartColliders(h)) c->gameObject().setLayer(layer);
  addRagdollBodies(h);
  return root;
}

PrefabRef humanoidTemplate(const HumanoidLook& look, HumanoidPlayer player) {
  // The look is captured by value, because the recipe can run long after the caller's look is
  // gone.
  return makePrefab(look.name, [look, player](World& w) -> GameObject& { return buildHumanoid(w, look, player); });
}

PrefabRef ragdollTemplate(const HumanoidLook& look, int layer) {
  // The suffix names the template only; the root it builds still carries the plain look name.
  return makePrefab(look.name + " Ragdoll", [look, layer](World& w) -> GameObject& { return buildRagdoll(w, look, layer); });
}

}  // namespace zv
