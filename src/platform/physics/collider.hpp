// Colliders: the shapes of a scene object in the physics world. A collider
// on an object (or below an object) that carries a Rigidbody is part of that
// body; one without a body is static, or kinematic once code or a navigation
// agent moves its object (poses are read from Transform::version()).
// The fields that shape a collider are read as members and written through
// their setters: a setter tells the physics world, so the next step or query
// sees the new shape while colliders that nobody changes are never looked at.
// A disabled collider, or one on an inactive object, takes no ray hits and
// raises no trigger events.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/object/component.hpp"
#include "platform/physics/physics_types.hpp"

class btCollisionShape;

namespace zv {

class PhysicsWorld;
class Rigidbody;
struct ColliderBinding;

// How the navigation bake treats a collider's triangles.
enum class NavArea { None, Walkable, Obstacle };

class Collider : public Component {
  ZV_COMPONENT(Collider)
 public:
  Collider();
  ~Collider() override;

  // Triggers take part in overlaps and queries but never push bodies.
  const bool& isTrigger = isTrigger_;
  const Vec3& center = center_;  // local offset of the shape, in the object's space
  void setIsTrigger(bool on);
  void setCenter(const Vec3& c);
  NavArea navArea = NavArea::None;
  // One of the parts of an articulated figure (a limb on a bone). The solid
  // parts under one top object that no body carries share one broadphase
  // entry; rays, sweeps, overlaps and trigger events still see each part.
  // Read when the collider is placed.
  bool figurePart = false;

  // World-space box around the shape as it is now.
  Aabb bounds() const;
  // The body this collider moves with: the nearest Rigidbody on its object or
  // a parent, or null.
  Rigidbody* attachedRigidbody() const;
  // A ray against this collider alone (ignores layers, enabled and trigger).
  bool raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance = kInfinity);
  // Appends the shape's world-space triangles (counter-clockwise seen from
  // outside) to `verts` / `indices`; indices point into `verts`.
  virtual void appendTriangles(std::vector<Vec3>& verts, std::vector<int>& indices) const = 0;

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  // ---- engine side -------------------------------------------------------
  // Builds the Bullet shape for the current fields and the object's scale.
  virtual std::unique_ptr<btCollisionShape> makeShape(const Vec3& scale) const = 0;
  // Changes whenever a field that shapes the collider changes.
  virtual size_t shapeKey() const;
  ColliderBinding* binding() const { return binding_.get(); }
  // The shape's own frame in the world (object pose plus `center`, without
  // scale) and the object's absolute scale.
  void shapeFrame(Vec3& position, Quat& rotation, Vec3& scale) const;

 protected:
  // Every setter of a field behind shapeKey ends here.
  void shapeChanged();
  // Writes a shape field, telling the physics world when it really changed.
  template <class T>
  void setShapeField(T& field, const T& value) {
    if (field == value) return;
    field = value;
    shapeChanged();
  }

 private:
  friend class PhysicsWorld;
  bool isTrigger_ = false;
  Vec3 center_{0.0f};
  std::unique_ptr<ColliderBinding> binding_;
};

class BoxCollider : public Collider {
  ZV_COMPONENT(BoxCollider)
 public:
  const Vec3& size = size_;  // local size before the object's scale
  void setSize(const Vec3& s) { setShapeField(size_, s); }
  void appendTriangles(std::vector<Vec3>& verts, std::vector<int>& indices) const override;
  std::unique_ptr<btCollisionShape> makeShape(const Vec3& scale) const override;
  size_t shapeKey() const override;

 private:
  Vec3 size_{1.0f};
};

class SphereCollider : public Collider {
  ZV_COMPONENT(SphereCollider)
 public:
  const float& radius = radius_;  // scaled by the object's largest absolute scale
  void setRadius(float r) { setShapeField(radius_, r); }
  void appendTriangles(std::vector<Vec3>& verts, std::vector<int>& indices) const override;
  std::unique_ptr<btCollisionShape> makeShape(const Vec3& scale) const override;
  size_t shapeKey() const override;

 private:
  float radius_ = 0.5f;
};

// A capsule along one local axis: 0 = x, 1 = y (default), 2 = z. `height`
// counts the two half-spheres; a height below 2 * radius makes a sphere.
class CapsuleCollider : public Collider {
  ZV_COMPONENT(CapsuleCollider)
 public:
  const float& radius = radius_;
  const float& height = height_;
  const int& direction = direction_;
  void setRadius(float r) { setShapeField(radius_, r); }
  void setHeight(float h) { setShapeField(height_, h); }
  void setDirection(int axis) { setShapeField(direction_, axis); }
  void appendTriangles(std::vector<Vec3>& verts, std::vector<int>& indices) const override;
  std::unique_ptr<btCollisionShape> makeShape(const Vec3& scale) const override;
  size_t shapeKey() const override;

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

// A triangle mesh in the object's local space, for static level geometry.
// Ray hits report the triangle index and, when `uvs` has one entry per
// vertex, the interpolated texture coordinate. A mesh collider never joins
// a compound body: below a Rigidbody it follows the object kinematically.
class MeshCollider : public Collider {
  ZV_COMPONENT(MeshCollider)
 public:
  MeshCollider();
  ~MeshCollider() override;
  // Replaces the mesh (3 indices per triangle). Call before or after enabling.
  void setMesh(std::vector<Vec3> vertices, std::vector<int> indices, std::vector<Vec2> uvs = {});
  const std::vector<Vec3>& vertices() const { return vertices_; }
  const std::vector<int>& indices() const { return indices_; }
  const std::vector<Vec2>& uvs() const { return uvs_; }
  int triangleCount() const { return static_cast<int>(indices_.size() / 3); }
  // Texture coordinate of a point on triangle `tri` (world point), or zero.
  Vec2 textureCoordAt(int tri, const Vec3& worldPoint) const;

  void appendTriangles(std::vector<Vec3>& verts, std::vector<int>& indices) const override;
  std::unique_ptr<btCollisionShape> makeShape(const Vec3& scale) const override;
  size_t shapeKey() const override;

 private:
  struct MeshData;
  std::vector<Vec3> vertices_;
  std::vector<int> indices_;
  std::vector<Vec2> uvs_;
  size_t revision_ = 0;
  mutable std::shared_ptr<MeshData> data_;  // Bullet's view of the mesh, shared by its shapes
};

}  // namespace zv
