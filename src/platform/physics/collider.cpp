/*
 * Turns the box, sphere, capsule and mesh colliders into Bullet shapes for the simulation and into
 * world-space triangles for bounds and the navigation bake. A changed value passes through
 * shapeChanged, which marks the binding and tells the physics world that holds it. shapeFrame
 * supplies the position, rotation and scale that go with makeShape, so the shapes themselves carry
 * neither the centre offset nor the object's rotation. Each shapeKey override extends the base key
 * with the values its own shape is built from.
 */
#include "platform/physics/collider.hpp"

#include <btBulletCollisionCommon.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>

#include <cstring>

#include "platform/object/register.hpp"
#include "platform/physics/physics_internal.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"

namespace zv {

// ---- plain values -------------------------------------------------------------

bool Aabb::contains(const Vec3& p) const {
  Vec3 d = glm::abs(p - center);
  return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
}

// Two boxes overlap when their centres are no further apart on each axis than the extents added
// together; boxes that merely touch count as overlapping.
bool Aabb::intersects(const Aabb& o) const {
  Vec3 d = glm::abs(o.center - center);
  Vec3 e = extents + o.extents;
  return d.x <= e.x && d.y <= e.y && d.z <= e.z;
}

void Aabb::encapsulate(const Vec3& p) { *this = fromMinMax(glm::min(min(), p), glm::max(max(), p)); }
void Aabb::encapsulate(const Aabb& b) { *this = fromMinMax(glm::min(min(), b.min()), glm::max(max(), b.max())); }

// Corners (0,0,0) and (2,4,6) give centre (1,2,3) and extents (1,2,3). The corners must be
// ordered: a lo above hi makes a negative extent, and contains then rejects every point.
Aabb Aabb::fromMinMax(const Vec3& lo, const Vec3& hi) { return {(lo + hi) * 0.5f, (hi - lo) * 0.5f}; }

// A result that holds no collider answers null here and in the two getters below.
GameObject* RaycastHit::gameObject() const { return collider ? &collider->gameObject() : nullptr; }
Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }
Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }

namespace {

// The running hash is shifted into each step, so the order of the values matters: swapping a
// radius and a height gives a different key.
size_t mix(size_t h, size_t v) { return h ^ (v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2)); }
size_t mix(size_t h, float f) {
  uint32_t bits;
  // Hashes the exact bits, so 0.0f and -0.0f give different keys although they compare equal.
  std::memcpy(&bits, &f, sizeof bits);
  return mix(h, static_cast<size_t>(bits));
}
size_t mix(size_t h, const Vec3& v) { return mix(mix(mix(h, v.x), v.y), v.z); }

float maxAbs(const Vec3& s) { return std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)}); }

// Appends a closed ring-grid surface of a capsule along local y (a sphere when
// halfLine is 0), mapped to world space by `toWorld`.
template <class ToWorld>
void appendCapsule(std::vector<Vec3>& verts, std::vector<int>& indices, float radius, float halfLine, ToWorld toWorld) {
  constexpr int kSeg = 12;   // around
  constexpr int kRing = 4;   // per half-sphere, pole excluded
  // The lists may already hold other colliders' triangles, so new indices start after the vertices
  // present.
  int base = static_cast<int>(verts.size());
  // Rings from the top pole down to the bottom pole; local y is the axis.
  std::vector<std::pair<float, float>> rings;  // (y, ring radius)
  // The poles are rings of radius 0. A capsule gets 10 rings (120 vertices); a sphere gets 9
  // (108), because both halves share the equator.
  rings.push_back({halfLine + radius, 0.0f});
  for (int i = 1; i <= kRing; ++i) {
    // Runs 67.5, 45, 22.5 and 0 degrees above the equator, ending on the upper half's rim.
    float a = (kPi / 2) * (1.0f - static_cast<float>(i) / kRing);
    rings.push_back({halfLine + radius * std::sin(a), radius * std::cos(a)});
  }
  for (int i = 0; i <= kRing; ++i) {
    float a = (kPi / 2) * (static_cast<float>(i) / kRing);
    if (i == 0 && halfLine <= 0.0f) continue;  // the equator is already there
    rings.push_back({-halfLine - radius * std::sin(a), radius * std::cos(a)});
  }
  int n = static_cast<int>(rings.size());
  for (int r = 0; r < n; ++r) {
    // Even a pole is written as 12 equal points, so each ring has the same length and the index
    // arithmetic below needs no special case. The price is a zero-area triangle per segment at
    // each pole.
    for (int s = 0; s < kSeg; ++s) {
      float a = 2 * kPi * s / kSeg;
      verts.push_back(toWorld(Vec3(rings[r].second * std::cos(a), rings[r].first, rings[r].second * std::sin(a))));
    }
  }
  for (int r = 0; r + 1 < n; ++r) {
    for (int s = 0; s < kSeg; ++s) {
      // The modulo joins the last segment back to the first, closing the surface.
      int a = base + r * kSeg + s, b = base + r * kSeg + (s + 1) % kSeg;
      int c = a + kSeg, d = b + kSeg;
      // Seen from outside, going down the rings and round with +angle (x to z)
      // turns clockwise, so list a, b, c for counter-clockwise.
      indices.insert(indices.end(), {a, b, c, b, d, c});
    }
  }
}

}  // namespace

// ---- Collider ---------------------------------------------------------------

ZV_REGISTER_AS(zv::Collider, "Collider") {
  b.property<bool>("isTrigger", [](const Collider& c) { return c.isTrigger; },
                   [](Collider& c, bool on) { c.setIsTrigger(on); });
  b.property<Vec3>("center", [](const Collider& c) { return c.center; },
                   [](Collider& c, const Vec3& v) { c.setCenter(v); });
  b.field("navArea", &Collider::navArea);
}

Collider::Collider() = default;
Collider::~Collider() = default;

void Collider::onEnable() { world().system<PhysicsWorld>().addCollider(*this); }

// The binding names the physics world that holds it, if any: a crowd's
// limbs leave without each one looking for its world's physics.
void Collider::onDisable() {
  PhysicsWorld* pw = binding_ ? binding_->world : nullptr;
  if (!pw) return;
  // A world letting all of its own colliders go has dropped their Bullet
  // parts already; what it still lists of this one is let go with the
  // binding. One kept across the load leaves it as usual.
  if (pw->lettingAllGo() && &pw->world() == &world()) return;
  pw->removeCollider(*this);
}

// Takes the same way out as disabling, which does nothing when no binding or world is left.
void Collider::onDestroy() { onDisable(); }

void Collider::setIsTrigger(bool on) { setShapeField(isTrigger_, on); }
void Collider::setCenter(const Vec3& c) { setShapeField(center_, c); }

void Collider::shapeChanged() {
  // Without a world there is no live shape to replace; makeShape reads the current values whenever
  // it is called.
  if (!binding_ || !binding_->world) return;
  // Set before the call below so that the world already finds the mark when it is told.
  binding_->reshape = true;
  binding_->world->colliderChanged(*this);
}

// The centre and trigger flag are in the key although makeShape does not use them, so changing
// either changes the key as well.
size_t Collider::shapeKey() const { return mix(mix(0, center), static_cast<size_t>(isTrigger)); }

// Searches this object first and then its parents, so the nearest body wins. A disabled or dead
// one is passed over, and a body further up can take its place; null means there is none.
Rigidbody* Collider::attachedRigidbody() const {
  // Asked per contact and per hit: walk the components without collecting.
  for (GameObject* g = &gameObject(); g; g = g->parent())
    for (const auto& c : g->components())
      if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->alive() && rb->enabled()) return rb;
  return nullptr;
}

void Collider::shapeFrame(Vec3& position, Quat& rotation, Vec3& scale) const {
  const Transform& t = transform();
  // The centre is in local space, so the object's scale and rotation act on it: centre (0,1,0) on
  // an unrotated object at the origin with scale 2 ends up at (0,2,0).
  position = t.transformPoint(center);
  rotation = t.rotation();
  scale = glm::abs(t.lossyScale());
}

// Measured from the triangles on every call, so it works without a physics world but costs a full
// vertex list each time. Round shapes are sampled, so a rotated sphere's box can come out slightly
// smaller than the true one.
Aabb Collider::bounds() const {
  std::vector<Vec3> verts;
  std::vector<int> idx;
  appendTriangles(verts, idx);
  // A mesh without vertices yields a box of no size at the collider's centre.
  if (verts.empty()) return {transform().transformPoint(center), Vec3(0.0f)};
  Vec3 lo = verts[0], hi = verts[0];
  for (const Vec3& v : verts) {
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  return Aabb::fromMinMax(lo, hi);
}

// Tests this collider alone, on a temporary shape and object, so it needs no binding and sees the
// transform as it is now. On a miss, or with a zero direction, `hit` is left untouched.
bool Collider::raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance) {
  Vec3 dir = normalized(direction);
  if (dir == vec3::zero) return false;
  // Bullet casts between two points, so an endless ray needs a finite end.
  float len = std::isfinite(maxDistance) ? maxDistance : 100000.0f;
  Vec3 p, s;
  Quat q;
  shapeFrame(p, q, s);
  std::unique_ptr<btCollisionShape> shape = makeShape(s);
  btCollisionObject obj;
  obj.setCollisionShape(shape.get());
  obj.setWorldTransform(toBt(p, q));
  btVector3 from = toBt(origin), to = toBt(origin + dir * len);
  btCollisionWorld::ClosestRayResultCallback cb(from, to);
  btTransform fromT(btQuaternion::getIdentity(), from), toT(btQuaternion::getIdentity(), to);
  btCollisionWorld::rayTestSingle(fromT, toT, &obj, shape.get(), obj.getWorldTransform(), cb);
  if (!cb.hasHit()) return false;
  // Clears whatever an earlier query left in the fields that are not set below.
  hit = RaycastHit{};
  hit.collider = this;
  // The fraction runs from 0 to 1 along the ray: 0.25 of a 40 unit ray is a distance of 10.
  hit.distance = cb.m_closestHitFraction * len;
  hit.point = origin + dir * hit.distance;
  hit.normal = normalized(fromBt(cb.m_hitNormalWorld));
  return true;
}

// ---- BoxCollider ------------------------------------------------------------------

ZV_REGISTER_AS(zv::BoxCollider, "BoxCollider") {
  b.base<Collider>();
  b.property<Vec3>("size", [](const BoxCollider& c) { return c.size; },
                   [](BoxCollider& c, const Vec3& v) { c.setSize(v); });
}

size_t BoxCollider::shapeKey() const { return mix(Collider::shapeKey(), size); }

std::unique_ptr<btCollisionShape> BoxCollider::makeShape(const Vec3& scale) const {
  // A flat box keeps a sliver of thickness: size (2,1,0) at scale 1 gives half extents (1, 0.5,
  // 0.0001).
  Vec3 half = glm::max(glm::abs(size * scale) * 0.5f, Vec3(1e-4f));
  auto box = std::make_unique<Pooled<btBoxShape>>(toBt(half));
  // Bullet keeps its margin inside the box; thin boxes need a thinner one.
  float minHalf = std::min({half.x, half.y, half.z});
  // A smallest half extent of 0.05 gives a margin of 0.01; from 0.2 upwards it stays at 0.04.
  box->setMargin(std::min(0.04f, minHalf * 0.2f));
  return box;
}

void BoxCollider::appendTriangles(std::vector<Vec3>& verts, std::vector<int>& indices) const {
  const Transform& t = transform();
  int base = static_cast<int>(verts.size());
  Vec3 h = size * 0.5f;
  for (int i = 0; i < 8; ++i) {
    // Bits 0, 1 and 2 of i pick the sign on x, y and z, so corner 5 is (+x, -y, +z). The face
    // table below relies on this numbering.
    Vec3 c(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
    verts.push_back(t.transformPoint(center + c));
  }
  // Counter-clockwise seen from outside for a right-handed basis; a mirrored
  // scale flips the winding, which the bake does not rely on.
  static const int kFaces[36] = {
      0, 2, 1, 1, 2, 3,  // -z
      4, 5, 6, 5, 7, 6,  // +z
      0, 1, 4, 1, 5, 4,  // -y
      2, 6, 3, 3, 6, 7,  // +y
      0, 4, 2, 2, 4, 6,  // -x
      1, 3, 5, 3, 7, 5,  // +x
  };
  for (int i : kFaces) indices.push_back(base + i);
}

// ---- SphereCollider -------------------------------------------------------------

ZV_REGISTER_AS(zv::SphereCollider, "SphereCollider") {
  b.base<Collider>();
  b.property<float>("radius", [](const SphereCollider& c) { return c.radius; },
                    [](SphereCollider& c, float r) { c.setRadius(r); });
}

size_t SphereCollider::shapeKey() const { return mix(Collider::shapeKey(), radius); }

std::unique_ptr<btCollisionShape> SphereCollider::makeShape(const Vec3& scale) const {
  // A Bullet sphere cannot be stretched, so the largest scale axis decides: radius 0.5 at scale
  // (1,3,2) becomes 1.5.
  return std::make_unique<Pooled<btSphereShape>>(std::max(1e-4f, std::abs(radius) * maxAbs(scale)));
}

void SphereCollider::appendTriangles(std::vector<Vec3>& verts, std::vector<int>& indices) const {
  const Transform& t = transform();
  Vec3 c = t.transformPoint(center);
  float r = std::abs(radius) * maxAbs(t.lossyScale());
  Quat q = t.rotation();
  appendCapsule(verts, indices, r, 0.0f, [&](const Vec3& v) { return c + q * v; });
}

// ---- CapsuleCollider -------------------------------------------------------------

ZV_REGISTER_AS(zv::CapsuleCollider, "CapsuleCollider") {
  b.base<Collider>();
  b.property<float>("radius", [](const CapsuleCollider& c) { return c.radius; },
                    [](CapsuleCollider& c, float r) { c.setRadius(r); });
  b.property<float>("height", [](const CapsuleCollider& c) { return c.height; },
                    [](CapsuleCollider& c, float h) { c.setHeight(h); });
  b.property<int>("direction", [](const CapsuleCollider& c) { return c.direction; },
                  [](CapsuleCollider& c, int axis) { c.setDirection(axis); });
}

size_t CapsuleCollider::shapeKey() const {
  return mix(mix(mix(Collider::shapeKey(), radius), height), static_cast<size_t>(direction));
}

namespace {
// Radius and half length of the straight part after the object's scale.
void scaledCapsule(float radius, float height, int axis, const Vec3& scale, float& r, float& halfLine) {
  axis = std::clamp(axis, 0, 2);
  Vec3 s = glm::abs(scale);
  // The two axes across the capsule are the next ones round: for axis 0 they are y and z. Radius
  // 0.5, height 4 and scale (2,1,3) along x give side = 3, r = 1.5 and halfLine = 4 - 1.5 = 2.5.
  float side = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
  r = std::max(1e-4f, std::abs(radius) * side);
  halfLine = std::max(0.0f, std::abs(height) * s[axis] * 0.5f - r);
}
// Rotation taking local y to the capsule's axis.
Quat axisRotation(int axis) {
  switch (std::clamp(axis, 0, 2)) {
    case 0: return angleAxis(-90.0f, vec3::forward);  // y -> x
    case 2: return angleAxis(90.0f, vec3::right);     // y -> z
    default: return kIdentity;
  }
}
}  // namespace

std::unique_ptr<btCollisionShape> CapsuleCollider::makeShape(const Vec3& scale) const {
  float r, halfLine;
  scaledCapsule(radius, height, direction, scale, r, halfLine);
  // Bullet has a capsule class for each axis, so the direction is built into the shape and the
  // object's rotation stays as shapeFrame gives it.
  switch (std::clamp(direction, 0, 2)) {
    case 0: return std::make_unique<Pooled<btCapsuleShapeX>>(r, halfLine * 2);
    case 2: return std::make_unique<Pooled<btCapsuleShapeZ>>(r, halfLine * 2);
    default: return std::make_unique<Pooled<btCapsuleShape>>(r, halfLine * 2);
  }
}

void CapsuleCollider::appendTriangles(std::vector<Vec3>& verts, std::vector<int>& indices) const {
  Vec3 p, s;
  Quat q;
  shapeFrame(p, q, s);
  float r, halfLine;
  scaledCapsule(radius, height, direction, s, r, halfLine);
  // The outline is made along y, so it is first turned onto the capsule's axis and then by the
  // object's rotation; the reverse order would tilt rotated capsules wrongly.
  Quat a = q * axisRotation(direction);
  appendCapsule(verts, indices, r, halfLine, [&](const Vec3& v) { return p + a * v; });
}

// ---- MeshCollider ----------------------------------------------------------------

struct MeshCollider::MeshData {
  // The Bullet array points straight into verts and indices, and the shape points to the array.
  // The vectors must not change once these are built, and the member order matters: the shape is
  // destroyed first and the vectors last.
  std::vector<btVector3> verts;
  std::vector<int> indices;
  std::unique_ptr<btTriangleIndexVertexArray> array;
  std::unique_ptr<btBvhTriangleMeshShape> shape;
  // The mesh revision this was built from; makeShape rebuilds when it no longer matches.
  size_t revision = 0;
};

namespace {
// A scaled view of a shared mesh that keeps the mesh alive.
class OwnedScaledMesh : public btScaledBvhTriangleMeshShape {
 public:
  OwnedScaledMesh(std::shared_ptr<void> keep, btBvhTriangleMeshShape* mesh, const btVector3& scale)
      : btScaledBvhTriangleMeshShape(mesh, scale), keep_(std::move(keep)) {}

 private:
  // Shares ownership of the MeshData, so a shape still in use survives setMesh and a later rebuild
  // replacing the collider's own copy.
  std::shared_ptr<void> keep_;
};
}  // namespace

ZV_REGISTER_AS(zv::MeshCollider, "MeshCollider") { b.base<Collider>(); }

MeshCollider::MeshCollider() = default;
MeshCollider::~MeshCollider() = default;

void MeshCollider::setMesh(std::vector<Vec3> vertices, std::vector<int> indices, std::vector<Vec2> uvs) {
  // Drop a dangling last triangle and any index outside the vertex list, so a
  // bad mesh cannot make Bullet read past the arrays.
  indices.resize(indices.size() / 3 * 3);
  std::vector<int> clean;
  clean.reserve(indices.size());
  for (size_t i = 0; i < indices.size(); i += 3) {
    bool ok = true;
    for (int k = 0; k < 3; ++k)
      if (indices[i + k] < 0 || indices[i + k] >= static_cast<int>(vertices.size())) ok = false;
    // One bad index drops its whole triangle: with 4 vertices, {0,1,2, 2,3,4} keeps just the
    // first. Later triangles move up, so triangle numbers refer to this filtered list.
    if (ok) clean.insert(clean.end(), {indices[i], indices[i + 1], indices[i + 2]});
  }
  vertices_ = std::move(vertices);
  indices_ = std::move(clean);
  // Compared with vertices_ because `vertices` has been moved from by now. Coordinates that do not
  // match one to one are dropped altogether, and textureCoordAt then answers (0,0).
  uvs_ = uvs.size() == vertices_.size() ? std::move(uvs) : std::vector<Vec2>{};
  // Raised before shapeChanged, so that a shapeKey or makeShape call from there already sees the
  // new mesh.
  ++revision_;
  shapeChanged();
}

size_t MeshCollider::shapeKey() const { return mix(Collider::shapeKey(), revision_); }

std::unique_ptr<btCollisionShape> MeshCollider::makeShape(const Vec3& scale) const {
  // With no triangles there is nothing to build a tree over, so an empty shape stands in.
  if (indices_.empty()) return std::make_unique<btEmptyShape>();
  // Building the tree is the costly part, so it is done once per revision in unscaled local space
  // and shared by all scaled views made from it.
  if (!data_ || data_->revision != revision_) {
    auto d = std::make_shared<MeshData>();
    d->revision = revision_;
    d->verts.reserve(vertices_.size());
    for (const Vec3& v : vertices_) d->verts.push_back(toBt(v));
    d->indices = indices_;
    btIndexedMesh mesh;
    mesh.m_numTriangles = static_cast<int>(d->indices.size() / 3);
    mesh.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(d->indices.data());
    mesh.m_triangleIndexStride = 3 * sizeof(int);
    mesh.m_numVertices = static_cast<int>(d->verts.size());
    mesh.m_vertexBase = reinterpret_cast<const unsigned char*>(d->verts.data());
    // A btVector3 carries a fourth, padding float, so the step is its full size and not three
    // floats.
    mesh.m_vertexStride = sizeof(btVector3);
    mesh.m_indexType = PHY_INTEGER;
    // Holds as long as Bullet's btScalar is a float; in a double precision build the vertices
    // would be read wrongly.
    mesh.m_vertexType = PHY_FLOAT;
    d->array = std::make_unique<btTriangleIndexVertexArray>();
    d->array->addIndexedMesh(mesh, PHY_INTEGER);
    // The constructor walks the triangles to build its tree, so the array has to be filled by now.
    // The `true` asks for compressed, quantized bounds.
    d->shape = std::make_unique<btBvhTriangleMeshShape>(d->array.get(), true);
    data_ = std::move(d);
  }
  // The floor keeps a zero scale from flattening the mesh. A negative factor would be floored too,
  // so the scale is expected positive, as shapeFrame returns it.
  return std::make_unique<OwnedScaledMesh>(data_, data_->shape.get(), toBt(glm::max(scale, Vec3(1e-4f))));
}

void MeshCollider::appendTriangles(std::vector<Vec3>& verts, std::vector<int>& indices) const {
  const Transform& t = transform();
  int base = static_cast<int>(verts.size());
  // The centre is added before the transform, which puts the vertices where shapeFrame's position
  // puts the Bullet shape.
  for (const Vec3& v : vertices_) verts.push_back(t.transformPoint(center + v));
  for (int i : indices_) indices.push_back(base + i);
}

// Finds the point's barycentric weights in triangle `tri` and blends the corners' coordinates with
// them. Without coordinates, or with a triangle number out of range, the answer is (0,0).
Vec2 MeshCollider::textureCoordAt(int tri, const Vec3& worldPoint) const {
  if (uvs_.empty() || tri < 0 || tri >= triangleCount()) return Vec2(0.0f);
  int i0 = indices_[tri * 3], i1 = indices_[tri * 3 + 1], i2 = indices_[tri * 3 + 2];
  // Stored vertices leave out the collider's centre, so it is taken off the local point too.
  Vec3 p = transform().inverseTransformPoint(worldPoint) - center;
  Vec3 a = vertices_[i0], b = vertices_[i1], c = vertices_[i2];
  Vec3 v0 = b - a, v1 = c - a, v2 = p - a;
  // With corners (0,0,0), (2,0,0), (0,2,0) and point (0.5,1,0): d00 = d11 = 4, d01 = 0, d20 = 1,
  // d21 = 2 and den = 16, so v = 0.25, w = 0.5 and u = 0.25.
  float d00 = glm::dot(v0, v0), d01 = glm::dot(v0, v1), d11 = glm::dot(v1, v1);
  float d20 = glm::dot(v2, v0), d21 = glm::dot(v2, v1);
  float den = d00 * d11 - d01 * d01;
  // The denominator is four times the squared area, so a triangle with hardly any area would
  // divide by almost zero; its first corner answers instead.
  if (std::abs(den) < 1e-12f) return uvs_[i0];
  float v = (d11 * d20 - d01 * d21) / den;
  float w = (d00 * d21 - d01 * d20) / den;
  float u = 1.0f - v - w;
  // The weights add up to 1 but are not clamped, so a point outside the triangle extrapolates
  // beyond its corners' coordinates.
  return uvs_[i0] * u + uvs_[i1] * v + uvs_[i2] * w;
}

}  // namespace zv
