/*
 * Collects triangles in three flat arrays that stay in step: three floats per vertex, three
 * indices and one surface tag per triangle. The adding methods read the vertex count as their base
 * before inserting vertices, then shift the new indices by it, so triangles already stored keep
 * pointing at their own corners.
 */
#include "platform/nav/nav_input.hpp"

#include <algorithm>

namespace zv {

void NavInput::clear() {
  verts.clear();
  indices.clear();
  areas.clear();
}

void NavInput::append(const NavInput& other) {
  const int base = static_cast<int>(vertexCount());
  verts.insert(verts.end(), other.verts.begin(), other.verts.end());
  indices.reserve(indices.size() + other.indices.size());
  // With 8 vertices already here, the other soup's index 2 becomes 10.
  for (int i : other.indices) indices.push_back(i + base);
  areas.insert(areas.end(), other.areas.begin(), other.areas.end());
  // A soup without a tag per triangle counts as walkable.
  areas.resize(triangleCount(), NavSurface::Walkable);
}

void NavInput::appendTriangles(const std::vector<float>& vertsIn, const std::vector<int>& indicesIn,
                               NavSurface area) {
  const int base = static_cast<int>(vertexCount());
  const int count = static_cast<int>(vertsIn.size() / 3);
  // Copies whole vertices only: 7 floats give a count of 2 and 6 are copied, since a stray float
  // would shift each vertex added later.
  verts.insert(verts.end(), vertsIn.begin(), vertsIn.begin() + static_cast<long>(count) * 3);
  const size_t tris = indicesIn.size() / 3;
  for (size_t t = 0; t < tris; ++t) {
    const int a = indicesIn[t * 3], b = indicesIn[t * 3 + 1], c = indicesIn[t * 3 + 2];
    // A triangle that points outside its own vertex list would make Recast
    // read past the end; drop it.
    if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) continue;
    indices.push_back(a + base);
    indices.push_back(b + base);
    indices.push_back(c + base);
    areas.push_back(area);
  }
}

void NavInput::addBox(const Vec3& center, const Vec3& h, NavSurface area, const Quat& rotation) {
  const int base = static_cast<int>(vertexCount());
  for (int i = 0; i < 8; ++i) {
    // The bits of i choose the signs of x, y and z, so corner 5 is (+x, -y, +z); the face table
    // relies on this numbering.
    Vec3 local{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
    Vec3 p = center + rotation * local;
    verts.insert(verts.end(), {p.x, p.y, p.z});
  }
  // Counter-clockwise seen from outside, so every face points out (Recast
  // takes the normal from the winding).
  static const int faces[12][3] = {
      {2, 6, 7}, {2, 7, 3},  // +y
      {0, 1, 5}, {0, 5, 4},  // -y
      {1, 3, 7}, {1, 7, 5},  // +x
      {0, 4, 6}, {0, 6, 2},  // -x
      {4, 5, 7}, {4, 7, 6},  // +z
      {0, 2, 3}, {0, 3, 1},  // -z
  };
  for (auto& f : faces) {
    indices.insert(indices.end(), {base + f[0], base + f[1], base + f[2]});
    areas.push_back(area);
  }
}

void NavInput::addQuad(float minX, float minZ, float maxX, float maxZ, float y, NavSurface area) {
  const int base = static_cast<int>(vertexCount());
  verts.insert(verts.end(), {minX, y, minZ, maxX, y, minZ, maxX, y, maxZ, minX, y, maxZ});
  // Going from the first corner along +z and then +x makes the normal point up, provided min is
  // below max on both axes.
  indices.insert(indices.end(), {base, base + 3, base + 2, base, base + 2, base + 1});
  areas.push_back(area);
  areas.push_back(area);
}

// Vertices that no triangle uses count too, such as those left by dropped triangles. On false,
// both outputs stay untouched.
bool NavInput::bounds(Vec3& mn, Vec3& mx) const {
  if (verts.size() < 3) return false;
  mn = mx = Vec3{verts[0], verts[1], verts[2]};
  for (size_t i = 0; i + 2 < verts.size(); i += 3) {
    mn = glm::min(mn, Vec3{verts[i], verts[i + 1], verts[i + 2]});
    mx = glm::max(mx, Vec3{verts[i], verts[i + 1], verts[i + 2]});
  }
  return true;
}

}  // namespace zv
