// Meshes: flat-shaded triangle lists, uploaded to the GPU by the renderer on
// first draw as shared vertices and indices, after which most let go of their
// CPU copy. Every vertex carries its face normal and a colour, so one mesh
// can be a whole painted model; a renderer's colour multiplies it. A mesh
// made from a recipe (Mesh(name, MeshMaker)) builds its triangles only when
// something reads them; headless nothing does, and its bounds and counts come
// from a pass that stores no vertex. Units: world units (metres).
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/math/math.hpp"

namespace zv {

struct Bounds {
  Vec3 min{0.0f}, max{0.0f};
  Vec3 center() const { return (min + max) * 0.5f; }
  Vec3 size() const { return max - min; }
  float radius() const { return glm::length(max - min) * 0.5f; }
};

struct Vertex {
  Vec3 position{0.0f};
  Vec3 normal{0.0f, 1.0f, 0.0f};
  Vec4 color{1.0f};
};

class Mesh;
class MeshBuilder;
using MeshRef = std::shared_ptr<const Mesh>;
// Adds a mesh's primitives to the builder it is handed; called again each
// time the mesh's triangles are needed after they were let go, so it must
// build the same triangles every time (capture by value).
using MeshMaker = std::function<void(MeshBuilder&)>;

// A coarser stand-in for a mesh, in the same local space, drawn while the
// mesh's bounding sphere covers fewer than `belowPixels` pixels of radius on
// the screen (a null mesh: nothing is drawn). Far trees and lamps need a
// fraction of their triangles; narrow views magnify, so through the scope the
// full mesh comes back.
struct MeshLod {
  float belowPixels = 0.0f;
  MeshRef mesh;
};

// The triangles of a mesh with shared corners: each distinct vertex once and
// three indices a triangle, in the mesh's triangle order (so the first
// casterTriangleCount() * 3 indices are the shadow casters). Flat shading
// shares only corners of one face (a box: 24 vertices, not 36).
struct IndexedMesh {
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;
};
IndexedMesh shareCorners(const std::vector<Vertex>& triangles);

// Never changes after it is built; share it through MeshRef.
class Mesh {
 public:
  // `lods` go from finer to coarser (falling thresholds). Only the first
  // `casterTriangles` triangles cast shadows (all of them by default).
  Mesh(std::string name, std::vector<Vertex> vertices, std::vector<MeshLod> lods = {},
       size_t casterTriangles = static_cast<size_t>(-1));
  // Made by `make` when first read (see MeshMaker); the casters are what
  // `make` puts before its builder's endCasters(), as with MeshBuilder::build.
  Mesh(std::string name, MeshMaker make, std::vector<MeshLod> lods = {});
  const std::string& name() const { return name_; }
  // 3 per triangle. Empty once a large mesh has been handed to the GPU and
  // cannot be made again (see releaseVertices); the counts, bounds and
  // stand-ins stay.
  const std::vector<Vertex>& vertices() const;
  size_t vertexCount() const { return shape().vertexCount; }
  size_t triangleCount() const { return shape().vertexCount / 3; }
  size_t casterTriangleCount() const { return shape().casterTriangles; }
  const Bounds& bounds() const { return shape().bounds; }
  uint64_t id() const { return id_; }  // unique per mesh for the run
  const std::vector<MeshLod>& lods() const { return lods_; }
  // Whether the triangles are held on the CPU right now.
  bool resident() const { return filled_; }
  // The renderer keeps its own copy of what it draws; then a mesh of more
  // than kKeptUpTo vertices (a district of the city, a landmark) lets go of
  // the CPU one, which nothing reads after the build (one made from a recipe
  // is made again if it is read later). Small meshes keep theirs: the
  // renderer merges them on the CPU.
  static constexpr size_t kKeptUpTo = 1600;
  bool releaseVertices() const;
  bool released() const { return !filled_ && !make_ && shape().vertexCount > 0; }
  // What to draw at a bounding-sphere radius of `pixels` on the screen: this
  // mesh, one of its stand-ins, or null for nothing.
  const MeshRef* forPixels(const MeshRef& self, float pixels) const {
    const MeshRef* out = &self;
    for (const MeshLod& l : lods_)
      if (pixels < l.belowPixels) out = &l.mesh;
    return out;
  }

 private:
  struct Shape {
    size_t vertexCount = 0;
    size_t casterTriangles = 0;
    Bounds bounds;
  };
  const Shape& shape() const {
    if (!shaped_) measure();
    return shape_;
  }
  void measure() const;
  void setShape(size_t casterTriangles) const;

  std::string name_;
  MeshMaker make_;
  // Filled lazily from make_ (single-threaded, like the rest of the scene).
  mutable std::vector<Vertex> vertices_;
  mutable bool filled_ = false;
  mutable bool shaped_ = false;
  mutable Shape shape_;
  std::vector<MeshLod> lods_;
  uint64_t id_;
};

// The calls made on a recording MeshBuilder, kept as a few numbers each (a
// box is a colour, a placement and its size instead of 36 vertices); played
// into a real builder they add exactly the triangles the calls would have.
struct MeshRecord {
  std::vector<uint8_t> ops;
  std::vector<float> args;
  void replay(MeshBuilder& into) const;
  size_t bytes() const { return ops.capacity() + args.capacity() * sizeof(float); }
};

// Builds meshes by code: primitives placed with a matrix and a colour, in any
// number, merged into one mesh. Faces wind counter-clockwise seen from outside.
//
// A recording builder (MeshBuilder(MeshBuilder::Recording{})) only writes
// its calls down, and build() gives a mesh made from that record when first
// read: the city's thousands of parts cost a few bytes each until something
// draws them, and headless nothing does.
class MeshBuilder {
 public:
  struct Recording {};
  MeshBuilder() = default;
  explicit MeshBuilder(Recording) : record_(std::make_unique<MeshRecord>()) {}
  MeshBuilder(const MeshBuilder& o) { *this = o; }
  MeshBuilder& operator=(const MeshBuilder& o);
  MeshBuilder(MeshBuilder&&) noexcept = default;
  MeshBuilder& operator=(MeshBuilder&&) noexcept = default;

  // The placement and colour of the primitives added next.
  MeshBuilder& color(const Vec4& c);
  MeshBuilder& color(const Vec3& c) { return color(Vec4(c, 1.0f)); }
  MeshBuilder& transform(const Mat4& m);
  // Shorthand for transform(): translate, rotate (Euler degrees), scale.
  MeshBuilder& place(const Vec3& position, const Vec3& eulerDegrees = Vec3(0.0f), const Vec3& scale = Vec3(1.0f));
  MeshBuilder& resetTransform();

  // One flat face; the normal comes from the winding.
  MeshBuilder& triangle(const Vec3& a, const Vec3& b, const Vec3& c);
  MeshBuilder& quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d);
  // Unit-sized primitives centred on the origin before the transform:
  MeshBuilder& box(const Vec3& size = Vec3(1.0f));
  // A box whose edges and corners are cut by `bevel` (world units, clamped to
  // a third of the smallest side).
  MeshBuilder& bevelBox(const Vec3& size, float bevel);
  // Along y, from -height/2 to +height/2. segments >= 3.
  MeshBuilder& cylinder(float radius, float height, int segments = 12, bool caps = true);
  // Cone frustum along y with different end radii (barrels, limbs, tapering posts).
  MeshBuilder& cone(float bottomRadius, float topRadius, float height, int segments = 12);
  // Along y; height is the whole length including the two half-spheres.
  MeshBuilder& capsule(float radius, float height, int segments = 12, int rings = 4);
  MeshBuilder& sphere(float radius, int segments = 12, int rings = 8);
  // In the x-z plane facing +y.
  MeshBuilder& plane(const Vec2& size, int divisions = 1);
  // Another mesh's triangles, recoloured by the current colour (multiplied).
  MeshBuilder& append(const Mesh& other);
  // Another builder's triangles as they are (its placement and colours;
  // where it ended its casters does not matter here).
  MeshBuilder& merge(const MeshBuilder& other);
  // The triangles added so far cast shadows, the ones added after do not
  // (flat ground merged with what stands on it).
  MeshBuilder& endCasters();

  bool recording() const { return record_ != nullptr; }
  // A recording works its count out by playing itself through the measuring
  // pass; it is empty when nothing that draws was recorded.
  size_t vertexCount() const;
  bool empty() const { return record_ ? !drawn_ : count_ == 0; }
  // A recording gives a mesh made from its record when first read (see
  // deferredMesh), the same triangles, bit for bit, as building them now.
  MeshRef build(std::string name, std::vector<MeshLod> lods = {}) const;

 private:
  friend class Mesh;
  friend struct MeshRecord;
  enum class Op : uint8_t;
  void put(Op op, std::initializer_list<float> args);
  // While recording: writes down a call that draws, and says so (the
  // primitive is then not built now).
  bool recorded(Op op, std::initializer_list<float> args);
  static float bits(int v);
  // Counting only: what a mesh's bounds and counts need, no vertex kept.
  struct Measuring {};
  explicit MeshBuilder(Measuring) : measuring_(true) {}
  Vec3 point(const Vec3& p) const { return Vec3(xf_ * Vec4(p, 1.0f)); }
  void emit(const Vec3& a, const Vec3& b, const Vec3& c, const Vec4& col);
  void include(const Vec3& p);
  size_t casterTriangles() const {
    return casterVertices_ == static_cast<size_t>(-1) ? casterVertices_ : casterVertices_ / 3;
  }

  std::vector<Vertex> vertices_;
  bool measuring_ = false;
  size_t count_ = 0;
  Bounds bounds_;  // while measuring
  size_t casterVertices_ = static_cast<size_t>(-1);
  Vec4 color_{1.0f};
  Mat4 xf_{1.0f};
  // While recording: the calls and whether any of them draws. color_ is
  // then the colour last written down (a repeat is not written again).
  std::unique_ptr<MeshRecord> record_;
  bool drawn_ = false;
};

// A mesh built from `make` only when first read (see MeshMaker).
inline MeshRef deferredMesh(std::string name, MeshMaker make, std::vector<MeshLod> lods = {}) {
  return std::make_shared<const Mesh>(std::move(name), std::move(make), std::move(lods));
}

// The shared unit primitives (built once per run): a 1x1x1 box, a bevelled
// box, a cylinder and capsule of diameter 1 and height 2 (capsule) / 2
// (cylinder), a sphere of diameter 1, a 10x10 plane. Scale them with the
// object's transform.
namespace meshes {
MeshRef box();
MeshRef bevelBox();
MeshRef cylinder();
MeshRef capsule();
MeshRef sphere();
MeshRef plane();
// By name ("box", "bevelBox", "cylinder", "capsule", "sphere", "plane");
// null for any other name.
MeshRef byName(const std::string& name);
}  // namespace meshes

}  // namespace zv
