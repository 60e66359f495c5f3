/*
 * Models a sniper rifle from simple shapes as a small tree of named objects, and makes the clips
 * that animate it. The look sets the sizes and colours of the meshes, while one set of clips is
 * shared by all the rigs and reaches the parts by name. Part names and rest positions must
 * therefore agree between the rig and the clips. The objects are created first, then the root gets
 * the animation component with the clips.
 */
#include "assets/rifle_model.hpp"

#include <algorithm>
#include <string>

#include "platform/anim/animation.hpp"
#include "platform/object/game_object.hpp"
#include "platform/object/world.hpp"
#include "platform/render/mesh.hpp"
#include "platform/render/mesh_renderer.hpp"

namespace zv {

namespace {

// Where the parts sit on the model, grip at the origin.
const Vec3 kBarrelAt{0.0f, 0.03f, 0.2f};
const Vec3 kScopeAt{0.0f, 0.1f, 0.08f};
// The clips key absolute local positions, so their rest keys reuse this constant and the
// magazine's. A rifle that placed its bolt elsewhere would see it jump here as soon as a clip
// played.
const Vec3 kBoltAt{0.03f, 0.035f, -0.01f};
const Vec3 kMagazineAt{0.0f, -0.04f, 0.09f};

Vec3 shade(const Vec3& c, float f) { return glm::clamp(c * f, Vec3(0.0f), Vec3(1.0f)); }

// MeshBuilder's cylinders run along y; the rifle's run along z.
constexpr float kAlongZ = 90.0f;

MeshRef stockMesh(const std::string& name, const RifleLook& l) {
  // The lambda captures the look by value, as do the other mesh functions here, so the recipe does
  // not depend on the caller's look staying alive.
  return deferredMesh("rifle_stock_" + name, [l](MeshBuilder& m) {
    // Receiver over the grip, the fore-end under the barrel.
    m.color(l.bodyColor).place({0, 0.03f, 0.07f}).bevelBox({0.05f, 0.05f, 0.3f}, 0.008f);
    m.color(l.stockColor).place({0, -0.005f, 0.25f}).bevelBox({0.055f, 0.05f, 0.28f}, 0.01f);
    // Pistol grip and trigger guard.
    m.color(l.stockColor).place({0, -0.06f, -0.02f}, {-20, 0, 0}).bevelBox({0.04f, 0.11f, 0.05f}, 0.008f);
    m.color(l.metalColor).place({0, -0.025f, 0.03f}).box({0.01f, 0.03f, 0.06f});
    // The stock, back to the butt pad.
    const float len = l.stockLength;
    // The front face stays at z -0.02 whatever the length, so a longer stock grows backwards only.
    // At 0.32 it ends at -0.34, which is where the butt pad is centred.
    m.color(l.stockColor).place({0, 0.0f, -0.02f - len * 0.5f}).bevelBox({0.05f, 0.07f, len}, 0.01f);
    m.color(l.stockColor).place({0, -0.05f, -0.04f - len * 0.6f}, {12, 0, 0}).bevelBox({0.045f, 0.06f, len * 0.7f}, 0.01f);
    m.color(shade(l.stockColor, 0.4f)).place({0, -0.02f, -0.02f - len}).box({0.052f, 0.13f, 0.02f});
    if (l.thumbholeStock)
      m.color(shade(l.stockColor, 0.2f)).place({0, -0.02f, -0.06f}).box({0.056f, 0.03f, 0.05f});
  });
}

MeshRef barrelMesh(const std::string& name, const RifleLook& l) {
  return deferredMesh("rifle_barrel_" + name, [l](MeshBuilder& m) {
    const float len = l.barrelLength;
    // Centring at half the length puts the rear end on the part's origin and the front at z = len.
    m.color(l.metalColor).place({0, 0, len * 0.5f}, {kAlongZ, 0, 0}).cone(l.barrelRadius * 1.4f, l.barrelRadius, len, 10);
    // The collar is 0.06 long and centred 0.03 short of the end, so its front is flush with the
    // barrel's, where the rig puts Muzzle.
    m.color(shade(l.metalColor, 1.6f)).place({0, 0, len - 0.03f}, {kAlongZ, 0, 0}).cylinder(l.barrelRadius * 1.8f, 0.06f, 10);
    if (l.bipod)
      for (float side : {-1.0f, 1.0f})
        m.color(l.metalColor).place({side * 0.03f, -0.12f, 0.18f}, {-15, 0, side * 15.0f}).box({0.01f, 0.22f, 0.01f});
  });
}

MeshRef scopeMesh(const std::string& name, const RifleLook& l) {
  return deferredMesh("rifle_scope_" + name, [l](MeshBuilder& m) {
    const float len = l.scopeLength, r = l.scopeRadius;
    m.color(l.metalColor).place({0, 0, 0}, {kAlongZ, 0, 0}).cylinder(r, len * 0.6f, 12);
    // The tube reaches 0.3 of the length each way and the two end cones start at 0.28, so they
    // overlap and leave no gap. This one ends at 0.44, just behind the glass at 0.445.
    m.color(l.metalColor).place({0, 0, len * 0.36f}, {kAlongZ, 0, 0}).cone(r, r * 1.35f, len * 0.16f, 12);
    m.color(l.metalColor).place({0, 0, -len * 0.36f}, {kAlongZ, 0, 0}).cone(r * 1.2f, r, len * 0.16f, 12);
    m.color(Vec3(0.2f, 0.35f, 0.5f)).place({0, 0, len * 0.445f}, {kAlongZ, 0, 0}).cylinder(r * 1.2f, 0.004f, 12);
    m.color(shade(l.metalColor, 1.4f)).place({0, r + 0.01f, 0}).cylinder(r * 0.35f, 0.03f, 8);  // turret
    // The mounts reach slightly into the tube above and the receiver below, so a thicker scope
    // still looks attached.
    for (float z : {-len * 0.22f, len * 0.22f}) m.color(l.metalColor).place({0, -r - 0.015f, z}).box({0.02f, 0.035f, 0.02f});
  });
}

MeshRef boltMesh(const std::string& name, const RifleLook& l) {
  return deferredMesh("rifle_bolt_" + name, [l](MeshBuilder& m) {
    // The handle extends along +x from the part's origin, which makes that origin the hinge:
    // turning the part about z swings the knob up.
    m.color(shade(l.metalColor, 2.2f)).place({0.035f, 0, 0}).box({0.07f, 0.012f, 0.012f});
    m.color(shade(l.metalColor, 2.2f)).place({0.072f, -0.008f, 0}).sphere(0.014f, 8, 5);
  });
}

MeshRef magazineMesh(const std::string& name, const RifleLook& l) {
  return deferredMesh("rifle_magazine_" + name, [l](MeshBuilder& m) {
    // Both kinds hang on the same Magazine object, so the Reload clip moves the internal one too.
    if (l.boxMagazine)
      m.color(l.metalColor).place({0, -0.04f, 0}, {-8, 0, 0}).bevelBox({0.035f, 0.09f, 0.08f}, 0.005f);
    else
      m.color(l.metalColor).place({0, -0.012f, 0}).box({0.04f, 0.025f, 0.07f});
  });
}

// A null mesh leaves an empty object that only marks a point, as Muzzle and ShellSpawn do.
GameObject& part(World& w, const char* name, GameObject& parent, const Vec3& at, MeshRef mesh) {
  GameObject& g = w.create(name, &parent);
  g.transform().setLocalPosition(at);
  if (mesh) g.addComponent<MeshRenderer>(std::move(mesh));
  return g;
}

std::vector<AnimClipRef> buildClips() {
  std::vector<AnimClipRef> out;
  {  // Held steady, a slow breath.
    ClipBuilder c("Idle", 2.0f, WrapMode::Loop);
    c.rotCycle("Model", {Vec3(0, 0, 0), Vec3(-0.6f, 0.2f, 0), Vec3(0, 0, 0)});
    c.posCycle("Model", {Vec3(0, 0, 0), Vec3(0, 0.002f, 0), Vec3(0, 0, 0)});
    // These constant tracks hold the handle and the magazine at their rest positions while Idle
    // plays, wherever another clip left them.
    c.posCycle("BoltHandle", {kBoltAt, kBoltAt});
    c.rotCycle("BoltHandle", {Vec3(0, 0, 0), Vec3(0, 0, 0)});
    c.posCycle("Magazine", {kMagazineAt, kMagazineAt});
    out.push_back(c.build());
  }
  {  // The kick: back into the shoulder and muzzle up, then settle.
    ClipBuilder c("Shoot", 0.35f, WrapMode::Once);
    c.pos("Model", 0.0f, {0, 0, 0}).pos("Model", 0.04f, {0, 0.01f, -0.07f}).pos("Model", 0.35f, {0, 0, 0});
    // A negative turn about x lifts +z: at 0.9 from the pivot, 7 degrees raises the muzzle by
    // about 0.11.
    c.rot("Model", 0.0f, {0, 0, 0}).rot("Model", 0.05f, {-7, 0, 1}).rot("Model", 0.35f, {0, 0, 0});
    out.push_back(c.build());
  }
  {  // Handle up, bolt back (the case flies at about a third), forward, down.
    ClipBuilder c("Bolt", 1.0f, WrapMode::Once);
    c.rot("BoltHandle", 0.0f, {0, 0, 0}).rot("BoltHandle", 0.18f, {0, 0, 70});
    c.rot("BoltHandle", 0.75f, {0, 0, 70}).rot("BoltHandle", 0.92f, {0, 0, 0}).rot("BoltHandle", 1.0f, {0, 0, 0});
    // Two equal keys hold the bolt in place until the handle is up at 0.18. It is home again at
    // 0.72, before the handle starts down at 0.75, so it never slides while locked.
    c.pos("BoltHandle", 0.0f, kBoltAt).pos("BoltHandle", 0.18f, kBoltAt);
    c.pos("BoltHandle", 0.38f, kBoltAt + Vec3(0, 0, -0.09f)).pos("BoltHandle", 0.5f, kBoltAt + Vec3(0, 0, -0.09f));
    c.pos("BoltHandle", 0.72f, kBoltAt).pos("BoltHandle", 1.0f, kBoltAt);
    c.rot("Model", 0.0f, {0, 0, 0}).rot("Model", 0.25f, {-2, 0, 10}).rot("Model", 0.8f, {-2, 0, 10});
    c.rot("Model", 1.0f, {0, 0, 0});
    out.push_back(c.build());
  }
  {  // Tilt, magazine out and a fresh one in, back to the shoulder.
    ClipBuilder c("Reload", 2.0f, WrapMode::Once);
    c.rot("Model", 0.0f, {0, 0, 0}).rot("Model", 0.3f, {-12, 10, 28}).rot("Model", 1.6f, {-12, 10, 28});
    c.rot("Model", 2.0f, {0, 0, 0});
    c.pos("Model", 0.0f, {0, 0, 0}).pos("Model", 0.3f, {0.02f, -0.05f, -0.03f}).pos("Model", 1.6f, {0.02f, -0.05f, -0.03f});
    c.pos("Model", 2.0f, {0, 0, 0});
    c.pos("Magazine", 0.0f, kMagazineAt).pos("Magazine", 0.35f, kMagazineAt);
    c.pos("Magazine", 0.65f, kMagazineAt + Vec3(0, -0.25f, -0.05f)).pos("Magazine", 0.95f, kMagazineAt + Vec3(0, -0.25f, -0.05f));
    c.pos("Magazine", 1.3f, kMagazineAt).pos("Magazine", 2.0f, kMagazineAt);
    // The magazine shrinks to almost nothing around 0.65, at the bottom of its travel, and grows
    // back around 0.95 as it starts up, so one object passes for the old and the new. A scale of
    // 0.001 instead of zero keeps the transform invertible.
    c.scale("Magazine", 0.0f, Vec3(1)).scale("Magazine", 0.64f, Vec3(1)).scale("Magazine", 0.66f, Vec3(0.001f));
    c.scale("Magazine", 0.94f, Vec3(0.001f)).scale("Magazine", 0.96f, Vec3(1)).scale("Magazine", 2.0f, Vec3(1));
    out.push_back(c.build());
  }
  return out;
}

}  // namespace

const std::vector<std::string>& rifleRigPartNames() {
  // These repeat by hand the names given in buildRifleRig, without the root, so a renamed or added
  // part must be changed in both places.
  static const std::vector<std::string> names = {"Model", "Stock", "Barrel", "Scope", "BoltHandle",
                                                 "Magazine", "Muzzle", "ShellSpawn"};
  return names;
}

GameObject& buildRifleRig(World& w, std::string_view rifleName, const RifleLook& look, GameObject* parent) {
  World::BuildScope scope(w);
  const std::string name(rifleName);
  GameObject& root = w.create(name, parent);
  GameObject& model = w.create("Model", &root);
  part(w, "Stock", model, {0, 0, 0}, stockMesh(name, look));
  part(w, "Barrel", model, kBarrelAt, barrelMesh(name, look));
  part(w, "Scope", model, kScopeAt, scopeMesh(name, look));
  part(w, "BoltHandle", model, kBoltAt, boltMesh(name, look));
  part(w, "Magazine", model, kMagazineAt, magazineMesh(name, look));
  // Follows the barrel length of the look: a 0.7 barrel puts it at z 0.9 on the model.
  part(w, "Muzzle", model, kBarrelAt + Vec3(0, 0, look.barrelLength), nullptr);
  part(w, "ShellSpawn", model, {0.05f, 0.05f, 0.02f}, nullptr);

  Animation& a = root.addComponent<Animation>();
  for (const auto& c : rifleClips()) a.addClip(c);
  a.defaultClip = "Idle";
  // The rifle is seen through its own camera and its clips drive the firing
  // cycle, so they must run whatever the view.
  a.cullingType = AnimationCulling::AlwaysAnimate;
  return root;
}

const std::vector<AnimClipRef>& rifleClips() {
  // Built on the first call and kept for the rest of the program, so references to the list stay
  // valid and the rigs share the same clips.
  static const std::vector<AnimClipRef> clips = buildClips();
  return clips;
}

AnimClipRef rifleClip(std::string_view name) {
  // The match is exact and case-sensitive, and an unknown name gives null, so callers must check
  // the result.
  for (const auto& c : rifleClips())
    if (c->name == name) return c;
  return nullptr;
}

}  // namespace zv
