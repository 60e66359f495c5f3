// The geometry the navigation mesh is built from: a plain triangle soup in
// world units (y up), each triangle tagged with what it means to walkers.
// Colliders append their triangles here; scenes and tests may add their own.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/math.hpp"

namespace zv {

// What a triangle is to the navigation mesh.
enum class NavSurface : uint8_t {
  None = 0,      // ignored by the bake
  Walkable = 1,  // walkable where its slope allows
  Obstacle = 2,  // solid: blocks walkers, never walked on
};

struct NavInput {
  std::vector<float> verts;      // x, y, z per vertex
  std::vector<int> indices;      // three vertex indices per triangle
  std::vector<NavSurface> areas; // one per triangle

  size_t vertexCount() const { return verts.size() / 3; }
  size_t triangleCount() const { return indices.size() / 3; }
  bool empty() const { return indices.empty(); }
  void clear();

  // Appends another soup; its indices are shifted past ours.
  void append(const NavInput& other);
  // Appends triangles given as a vertex and index list (as colliders produce
  // them), all with one surface.
  void appendTriangles(const std::vector<float>& vertsIn, const std::vector<int>& indicesIn, NavSurface area);
  // A box (all six faces), centre and half extents in world units, turned by
  // `rotation`. Walkable boxes are walkable on top; their sides are too steep.
  void addBox(const Vec3& center, const Vec3& halfExtents, NavSurface area, const Quat& rotation = Quat{1, 0, 0, 0});
  // A flat rectangle at height `y` from (minX, minZ) to (maxX, maxZ), facing up.
  void addQuad(float minX, float minZ, float maxX, float maxZ, float y, NavSurface area);
  // Bounds of every vertex; false when there are none.
  bool bounds(Vec3& min, Vec3& max) const;
};

}  // namespace zv
