/*
 * Builds triangle meshes from primitives, at once or on demand. A MeshBuilder stores triangles,
 * measures them (counting corners and widening bounds without keeping them) or records the calls
 * made on it. A MeshRecord replays such calls on a builder that stores or measures. build() turns
 * stored triangles into a filled Mesh, and a record into a deferred one whose maker is the replay.
 * A deferred mesh can drop its vertices and make them again. shareCorners() turns a triangle list
 * into an indexed one.
 */
#include "platform/render/mesh.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <utility>

namespace zv {

namespace {
// Atomic, so that meshes made on different threads get different ids; counting starts at 1.
std::atomic<uint64_t> nextMeshId{1};
}

Mesh::Mesh(std::string name, std::vector<Vertex> vertices, std::vector<MeshLod> lods, size_t casterTriangles)
    : name_(std::move(name)), vertices_(std::move(vertices)), filled_(true), lods_(std::move(lods)), id_(nextMeshId++) {
  setShape(casterTriangles);
}

// Runs nothing yet: measure() calls the maker for the figures alone and vertices() calls it for
// the triangles, so it must be callable more than once with the same result.
Mesh::Mesh(std::string name, MeshMaker make, std::vector<MeshLod> lods)
    : name_(std::move(name)), make_(std::move(make)), lods_(std::move(lods)), id_(nextMeshId++) {}

// Must run after vertices_ is filled. The caster count is capped at the whole triangles present:
// 12 vertices and a count of 9 give 4. An empty mesh gets default bounds.
void Mesh::setShape(size_t casterTriangles) const {
  shape_.vertexCount = vertices_.size();
  shape_.casterTriangles = std::min(casterTriangles, vertices_.size() / 3);
  shape_.bounds = {};
  if (!vertices_.empty()) {
    shape_.bounds.min = shape_.bounds.max = vertices_.front().position;
    for (const Vertex& v : vertices_) {
      shape_.bounds.min = glm::min(shape_.bounds.min, v.position);
      shape_.bounds.max = glm::max(shape_.bounds.max, v.position);
    }
  }
  shaped_ = true;
}

// The same pass as building, but each corner only widens the bounds: the
// figures come out exactly as from the stored triangles.
void Mesh::measure() const {
  // Without a maker, the constructor has already set the shape from the given vertices.
  if (!make_) return;
  MeshBuilder b{MeshBuilder::Measuring{}};
  make_(b);
  shape_.vertexCount = b.count_;
  shape_.casterTriangles = std::min(b.casterTriangles(), b.count_ / 3);
  shape_.bounds = b.bounds_;
  shaped_ = true;
}

// Makes the vertices on first use and again after a release. The reference is to the mesh's own
// vector, which releaseVertices() empties, so its contents must not be used across that call.
const std::vector<Vertex>& Mesh::vertices() const {
  if (!filled_ && make_) {
    MeshBuilder b;
    // Counted already (the measuring pass): made in one block, not grown.
    if (shaped_) b.vertices_.reserve(shape_.vertexCount);
    make_(b);
    vertices_ = std::move(b.vertices_);
    filled_ = true;
    setShape(b.casterTriangles());
  }
  return vertices_;
}

bool Mesh::releaseVertices() const {
  if (!filled_ || vertices_.size() <= kKeptUpTo) return false;
  // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
  // The shape stays, so a later vertices() call can still reserve the right size.
  std::vector<Vertex>().swap(vertices_);
  filled_ = false;
  return true;
}

namespace {
// Corners are shared only where every byte matches: the same place, face
// normal and colour, so what is drawn is exactly the triangle list.
struct CornerKey {
  // Points into the caller's list, which must not move or change while the map lives. Bytes are
  // stricter than float comparison: 0.0 and -0.0 stay two corners, which costs a vertex but
  // changes nothing drawn.
  const Vertex* v;
  bool operator==(const CornerKey& o) const { return std::memcmp(v, o.v, sizeof(Vertex)) == 0; }
};
struct CornerHash {
  // Runs over the same bytes that CornerKey compares, so equal corners get equal hashes.
  size_t operator()(const CornerKey& k) const {
    const auto* b = reinterpret_cast<const unsigned char*>(k.v);
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < sizeof(Vertex); ++i) h = (h ^ b[i]) * 1099511628211ull;
    return static_cast<size_t>(h);
  }
};
// Three floats of position, three of normal and four of colour make 10 * 4 = 40 bytes. Padding
// could hold arbitrary bytes and keep equal corners apart.
static_assert(sizeof(Vertex) == 40, "Vertex must have no padding: corners are compared byte by byte");
}  // namespace

IndexedMesh shareCorners(const std::vector<Vertex>& triangles) {
  IndexedMesh out;
  out.indices.reserve(triangles.size());
  std::unordered_map<CornerKey, uint32_t, CornerHash> seen;
  seen.reserve(triangles.size());
  for (const Vertex& v : triangles) {
    // The size is read before the push, so a new corner gets the index it is about to take. A flat
    // quad in one colour, split into a b c and a c d, goes from six corners to four vertices with
    // indices 0 1 2 0 2 3.
    auto [it, added] = seen.try_emplace(CornerKey{&v}, static_cast<uint32_t>(out.vertices.size()));
    if (added) out.vertices.push_back(v);
    out.indices.push_back(it->second);
  }
  return out;
}

// ---- recording ---------------------------------------------------------------
enum class MeshBuilder::Op : uint8_t {
  // The numbers count the floats a call adds to the record's args. Nothing marks where one call's
  // floats end, so replay() must step by exactly what was written, or the calls after it read the
  // wrong numbers.
  Color,       // 4 floats
  Transform,   // 16
  Place,       // position, Euler degrees, scale: 9
  Reset,       // 0
  Triangle,    // 9
  Quad,        // 12
  Box,         // 3
  BevelBox,    // size, bevel: 4
  Cylinder,    // radius, height, segments, caps: 4
  Cone,        // bottom, top, height, segments: 4
  Capsule,     // radius, height, segments, rings: 4
  Sphere,      // radius, segments, rings: 3
  Plane,       // size, divisions: 3
  Append,      // n triangles, then each: three corners and a colour (13)
  Vertices,    // n vertices as they are, then each: 10 floats
  MergeBegin,  // another builder's calls follow, from its own fresh state
  MergeEnd,
  EndCasters,
};

// Keeps the integer's bit pattern, not its value, so all 32 bits survive; a plain conversion to
// float would turn 16777217 into 16777216.
float MeshBuilder::bits(int v) { return std::bit_cast<float>(static_cast<int32_t>(v)); }

namespace {
int unbits(float f) { return std::bit_cast<int32_t>(f); }
}  // namespace

void MeshBuilder::put(Op op, std::initializer_list<float> args) {
  record_->ops.push_back(static_cast<uint8_t>(op));
  record_->args.insert(record_->args.end(), args.begin(), args.end());
}

// On true the call is written down and the caller must return without making triangles, so a box
// is one entry, not twelve triangles. Colour and transform calls leave drawn_ alone, which lets
// merge() skip a record that draws nothing.
bool MeshBuilder::recorded(Op op, std::initializer_list<float> args) {
  if (!record_) return false;
  put(op, args);
  drawn_ = true;
  return true;
}

MeshBuilder& MeshBuilder::operator=(const MeshBuilder& o) {
  if (this == &o) return *this;
  vertices_ = o.vertices_;
  measuring_ = o.measuring_;
  count_ = o.count_;
  bounds_ = o.bounds_;
  casterVertices_ = o.casterVertices_;
  color_ = o.color_;
  xf_ = o.xf_;
  // A full copy, so that both builders can go on recording independently.
  record_ = o.record_ ? std::make_unique<MeshRecord>(*o.record_) : nullptr;
  drawn_ = o.drawn_;
  return *this;
}

// Each call is made again with the numbers it was made with, so the
// triangles (and the measuring pass's figures) come out exactly as if the
// calls had been made on `into` itself.
void MeshRecord::replay(MeshBuilder& b) const {
  using Op = MeshBuilder::Op;
  struct Saved {
    Vec4 color;
    Mat4 xf;
    size_t casterVertices;
  };
  // A stack, because a merged record may itself contain merges.
  std::vector<Saved> merges;
  const float* a = args.data();
  auto v3 = [&](size_t i) { return Vec3(a[i], a[i + 1], a[i + 2]); };
  for (uint8_t raw : ops) {
    switch (static_cast<Op>(raw)) {
      case Op::Color:
        b.color(Vec4(a[0], a[1], a[2], a[3]));
        a += 4;
        break;
      case Op::Transform:
        b.transform(glm::make_mat4(a));
        a += 16;
        break;
      case Op::Place:
        b.place(v3(0), v3(3), v3(6));
        a += 9;
        break;
      case Op::Reset:
        b.resetTransform();
        break;
      case Op::Triangle:
        b.triangle(v3(0), v3(3), v3(6));
        a += 9;
        break;
      case Op::Quad:
        b.quad(v3(0), v3(3), v3(6), v3(9));
        a += 12;
        break;
      case Op::Box:
        b.box(v3(0));
        a += 3;
        break;
      case Op::BevelBox:
        b.bevelBox(v3(0), a[3]);
        a += 4;
        break;
      case Op::Cylinder:
        b.cylinder(a[0], a[1], unbits(a[2]), unbits(a[3]) != 0);
        a += 4;
        break;
      case Op::Cone:
        b.cone(a[0], a[1], a[2], unbits(a[3]));
        a += 4;
        break;
      case Op::Capsule:
        b.capsule(a[0], a[1], unbits(a[2]), unbits(a[3]));
        a += 4;
        break;
      case Op::Sphere:
        b.sphere(a[0], unbits(a[1]), unbits(a[2]));
        a += 3;
        break;
      case Op::Plane:
        b.plane(Vec2(a[0], a[1]), unbits(a[2]));
        a += 3;
        break;
      case Op::Append: {
        size_t n = static_cast<size_t>(unbits(a[0]));
        ++a;
        bool flip = glm::determinant(glm::mat3(b.xf_)) < 0.0f;
        for (size_t t = 0; t < n; ++t, a += 13) {
          // The corners were recorded untransformed, so the transform and colour in force at this
          // point of the replay are applied here, as append() does when it is not recording.
          Vec3 p = b.point(v3(0)), q = b.point(v3(3)), r = b.point(v3(6));
          if (flip) std::swap(q, r);
          b.emit(p, q, r, Vec4(a[9], a[10], a[11], a[12]) * b.color_);
        }
        break;
      }
      case Op::Vertices: {
        size_t n = static_cast<size_t>(unbits(a[0]));
        ++a;
        for (size_t k = 0; k < n; ++k, a += 10) {
          // Merged vertices go in as they are, without transform, tint or sliver test, as in the
          // direct path of merge().
          Vertex v{v3(0), v3(3), Vec4(a[6], a[7], a[8], a[9])};
          if (b.measuring_) {
            b.include(v.position);
          } else {
            b.vertices_.push_back(v);
            ++b.count_;
          }
        }
        break;
      }
      case Op::MergeBegin:
        merges.push_back({b.color_, b.xf_, b.casterVertices_});
        // Must equal the colour a new builder starts with: color() writes nothing when the colour
        // does not change, so setting the starting colour leaves no entry to replay.
        b.color_ = Vec4(1.0f);
        b.xf_ = Mat4(1.0f);
        break;
      case Op::MergeEnd:
        b.color_ = merges.back().color;
        b.xf_ = merges.back().xf;
        // The merged builder's endCasters() must not move the mark of the receiving one.
        b.casterVertices_ = merges.back().casterVertices;
        merges.pop_back();
        break;
      case Op::EndCasters:
        b.endCasters();
        break;
    }
  }
}

MeshBuilder& MeshBuilder::color(const Vec4& c) {
  // Unlike xf_, color_ is kept up to date while recording, so that a repeated colour can be left
  // out.
  if (record_ && std::memcmp(&c, &color_, sizeof c) != 0) put(Op::Color, {c.x, c.y, c.z, c.w});
  color_ = c;
  return *this;
}

MeshBuilder& MeshBuilder::transform(const Mat4& m) {
  if (record_) {
    record_->ops.push_back(static_cast<uint8_t>(Op::Transform));
    const float* f = &m[0][0];
    record_->args.insert(record_->args.end(), f, f + 16);
    return *this;
  }
  xf_ = m;
  return *this;
}

MeshBuilder& MeshBuilder::resetTransform() {
  if (record_) put(Op::Reset, {});
  else xf_ = Mat4(1.0f);
  return *this;
}

// Parts that cast must be built before this call, since the mark is the corner count reached so
// far. While recording that count is not known, so the mark is set on replay.
MeshBuilder& MeshBuilder::endCasters() {
  if (record_) put(Op::EndCasters, {});
  else casterVertices_ = count_;
  return *this;
}

// A record cannot simply be added up, because emit() drops slivers. It is replayed in full on a
// measuring builder, and each call pays for that again.
size_t MeshBuilder::vertexCount() const {
  if (!record_) return count_;
  MeshBuilder m{Measuring{}};
  record_->replay(m);
  return m.count_;
}

MeshBuilder& MeshBuilder::place(const Vec3& position, const Vec3& eulerDegrees, const Vec3& scale) {
  if (record_) {
    put(Op::Place, {position.x, position.y, position.z, eulerDegrees.x, eulerDegrees.y, eulerDegrees.z, scale.x, scale.y,
                    scale.z});
    return *this;
  }
  // Scales first, then rotates, then moves: with scale 2, no rotation and position (5, 0, 0), the
  // point (1, 0, 0) lands at (7, 0, 0). The former transform is replaced, not added to.
  xf_ = glm::translate(Mat4(1.0f), position) * glm::mat4_cast(fromEuler(eulerDegrees)) *
        glm::scale(Mat4(1.0f), scale);
  return *this;
}

void MeshBuilder::include(const Vec3& p) {
  // The first point sets both bounds; otherwise they would still include the values they started
  // from.
  if (count_++ == 0) bounds_.min = bounds_.max = p;
  bounds_.min = glm::min(bounds_.min, p);
  bounds_.max = glm::max(bounds_.max, p);
}

// Takes corners already transformed and wound. All three get the face's normal, which gives flat
// shading. The sliver test comes before the measuring branch so that measured and stored counts
// agree, and before the division, which a zero length would spoil.
void MeshBuilder::emit(const Vec3& a, const Vec3& b, const Vec3& c, const Vec4& col) {
  Vec3 n = glm::cross(b - a, c - a);
  float len = glm::length(n);
  if (len < 1e-12f) return;  // slivers at a lathe's axis add nothing
  if (measuring_) {
    include(a);
    include(b);
    include(c);
    return;
  }
  n /= len;
  count_ += 3;
  vertices_.push_back({a, n, col});
  vertices_.push_back({b, n, col});
  vertices_.push_back({c, n, col});
}

MeshBuilder& MeshBuilder::triangle(const Vec3& a, const Vec3& b, const Vec3& c) {
  if (recorded(Op::Triangle, {a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z})) return *this;
  Vec3 pa = point(a), pb = point(b), pc = point(c);
  // A mirroring transform turns the winding inside out; turn it back.
  if (glm::determinant(glm::mat3(xf_)) < 0.0f) std::swap(pb, pc);
  emit(pa, pb, pc, color_);
  return *this;
}

// Corners go round the edge in order and the split runs from a to c. Each half gets its own
// normal, so corners that are not in one plane show a crease.
MeshBuilder& MeshBuilder::quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
  if (recorded(Op::Quad, {a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z, d.x, d.y, d.z})) return *this;
  triangle(a, b, c);
  triangle(a, c, d);
  return *this;
}

namespace {
// The primitives below are convex and contain their own origin, so a face
// whose normal points at the origin is simply the wrong way round; fixing it
// here keeps every primitive's winding right without hand-ordering corners.
struct Outward {
  MeshBuilder& b;
  void tri(Vec3 p, Vec3 q, Vec3 r) {
    Vec3 n = glm::cross(q - p, r - p);
    // The sum is three times the triangle's centre, and only the sign matters. The test must use
    // local corners, before triangle() applies a transform that may move the shape off the origin.
    if (glm::dot(n, p + q + r) < 0.0f) std::swap(q, r);
    b.triangle(p, q, r);
  }
  void quad(const Vec3& p, const Vec3& q, const Vec3& r, const Vec3& s) {
    tri(p, q, r);
    tri(p, r, s);
  }
};

// Revolves a profile of (radius, height) points around y.
void lathe(MeshBuilder& b, const std::vector<Vec2>& profile, int segments) {
  Outward o{b};
  segments = std::max(segments, 3);
  for (size_t i = 0; i + 1 < profile.size(); ++i) {
    Vec2 p0 = profile[i], p1 = profile[i + 1];
    for (int s = 0; s < segments; ++s) {
      float a0 = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
      float a1 = 2.0f * kPi * static_cast<float>(s + 1) / static_cast<float>(segments);
      Vec3 d0(std::sin(a0), 0.0f, std::cos(a0)), d1(std::sin(a1), 0.0f, std::cos(a1));
      Vec3 v00 = d0 * p0.x + Vec3(0, p0.y, 0), v01 = d1 * p0.x + Vec3(0, p0.y, 0);
      Vec3 v10 = d0 * p1.x + Vec3(0, p1.y, 0), v11 = d1 * p1.x + Vec3(0, p1.y, 0);
      // A profile point on the axis makes two of the four corners coincide, so one triangle does.
      // A capped cylinder of 16 segments thus has 16 + 32 + 16 = 64 triangles.
      if (p0.x <= 0.0f) o.tri(v00, v10, v11);
      else if (p1.x <= 0.0f) o.tri(v00, v01, v10);
      else o.quad(v00, v01, v11, v10);
    }
  }
}

// The six faces of a box of half extents `h`, each face's corners drawn in
// to `in` along the two axes it spans (`in` == `h` for a sharp box).
void boxFaces(Outward& o, const Vec3& h, const Vec3& in) {
  for (int axis = 0; axis < 3; ++axis) {
    int u = (axis + 1) % 3, v = (axis + 2) % 3;
    for (float side : {-1.0f, 1.0f}) {
      Vec3 c[4];
      for (int k = 0; k < 4; ++k) {
        // With axis 0, side 1 and h = in = 0.5 the corners are (0.5, -0.5, -0.5), (0.5, 0.5,
        // -0.5), (0.5, 0.5, 0.5) and (0.5, -0.5, 0.5), whose normal is +x. Side -1 turns the same
        // way, so Outward reverses it.
        c[k][axis] = side * h[axis];
        c[k][u] = (k == 0 || k == 3 ? -1.0f : 1.0f) * in[u];
        c[k][v] = (k < 2 ? -1.0f : 1.0f) * in[v];
      }
      o.quad(c[0], c[1], c[2], c[3]);
    }
  }
}
}  // namespace

MeshBuilder& MeshBuilder::box(const Vec3& size) {
  if (recorded(Op::Box, {size.x, size.y, size.z})) return *this;
  Vec3 h = size * 0.5f;
  Outward o{*this};
  boxFaces(o, h, h);
  return *this;
}

MeshBuilder& MeshBuilder::bevelBox(const Vec3& size, float bevel) {
  if (recorded(Op::BevelBox, {size.x, size.y, size.z, bevel})) return *this;
  Vec3 h = size * 0.5f;
  // At most a third of the shortest side, so that a face keeps at least a third of that side
  // between its bevels. A unit cube with bevel 0.08 has h = 0.5 and in = 0.42.
  float b = std::clamp(bevel, 0.0f, std::min({size.x, size.y, size.z}) / 3.0f);
  if (b <= 0.0f) return box(size);
  Vec3 in = h - Vec3(b);
  Outward o{*this};
  // Six faces, inset by the bevel.
  boxFaces(o, h, in);
  // Twelve edge strips: between the faces of axes a and b, running along c.
  for (int a = 0; a < 3; ++a) {
    int bAxis = (a + 1) % 3, c = (a + 2) % 3;
    for (float sa : {-1.0f, 1.0f})
      for (float sb : {-1.0f, 1.0f}) {
        Vec3 p[4];
        for (int k = 0; k < 4; ++k) {
          // Corners 0 and 1 lie on the face of a, 2 and 3 on that of b. For that cube, a = 0 and
          // both signs positive: (0.5, 0.42, -0.42), (0.5, 0.42, 0.42), (0.42, 0.5, 0.42), (0.42,
          // 0.5, -0.42).
          bool onA = k < 2;
          p[k][a] = sa * (onA ? h[a] : in[a]);
          p[k][bAxis] = sb * (onA ? in[bAxis] : h[bAxis]);
          p[k][c] = (k == 0 || k == 3 ? -1.0f : 1.0f) * in[c];
        }
        o.quad(p[0], p[1], p[2], p[3]);
      }
  }
  // Eight corner triangles.
  for (float sx : {-1.0f, 1.0f})
    for (float sy : {-1.0f, 1.0f})
      for (float sz : {-1.0f, 1.0f})
        o.tri(Vec3(sx * h.x, sy * in.y, sz * in.z), Vec3(sx * in.x, sy * h.y, sz * in.z),
              Vec3(sx * in.x, sy * in.y, sz * h.z));
  return *this;
}

MeshBuilder& MeshBuilder::cylinder(float radius, float height, int segments, bool caps) {
  if (recorded(Op::Cylinder, {radius, height, bits(segments), bits(caps ? 1 : 0)})) return *this;
  float y = height * 0.5f;
  // The caps are profile steps from the axis out to the rim and back in; without them the tube is
  // open at both ends.
  if (caps) lathe(*this, {{0.0f, -y}, {radius, -y}, {radius, y}, {0.0f, y}}, segments);
  else lathe(*this, {{radius, -y}, {radius, y}}, segments);
  return *this;
}

MeshBuilder& MeshBuilder::cone(float bottomRadius, float topRadius, float height, int segments) {
  if (recorded(Op::Cone, {bottomRadius, topRadius, height, bits(segments)})) return *this;
  float y = height * 0.5f;
  std::vector<Vec2> prof{{0.0f, -y}, {bottomRadius, -y}, {topRadius, y}};
  // A pointed end needs no cap. With topRadius 0 the profile already ends on the axis, and with
  // bottomRadius 0 the extra axis point at the start is removed.
  if (topRadius > 0.0f) prof.push_back({0.0f, y});
  if (bottomRadius <= 0.0f) prof.erase(prof.begin());
  lathe(*this, prof, segments);
  return *this;
}

MeshBuilder& MeshBuilder::capsule(float radius, float height, int segments, int rings) {
  if (recorded(Op::Capsule, {radius, height, bits(segments), bits(rings)})) return *this;
  rings = std::max(rings, 1);
  // The height includes both round ends: radius 0.5 and height 2 give half = 0.5 and a shape from
  // -1 to 1. A height under two radii gives 0, a sphere of that radius, and emit() drops the empty
  // wall.
  float half = std::max(height * 0.5f - radius, 0.0f);
  std::vector<Vec2> prof;
  for (int i = 0; i <= rings; ++i) {
    float a = -0.5f * kPi + 0.5f * kPi * static_cast<float>(i) / static_cast<float>(rings);
    prof.push_back({radius * std::cos(a), -half + radius * std::sin(a)});
  }
  for (int i = 0; i <= rings; ++i) {
    float a = 0.5f * kPi * static_cast<float>(i) / static_cast<float>(rings);
    prof.push_back({radius * std::cos(a), half + radius * std::sin(a)});
  }
  // The cosine of a rounded quarter turn is not exactly zero. Putting the poles on the axis closes
  // the ends and lets lathe() use single triangles there.
  prof.front().x = 0.0f;
  prof.back().x = 0.0f;
  lathe(*this, prof, segments);
  return *this;
}

MeshBuilder& MeshBuilder::sphere(float radius, int segments, int rings) {
  if (recorded(Op::Sphere, {radius, bits(segments), bits(rings)})) return *this;
  // With one ring both profile points would be poles and there would be no surface between them.
  rings = std::max(rings, 2);
  std::vector<Vec2> prof;
  for (int i = 0; i <= rings; ++i) {
    float a = -0.5f * kPi + kPi * static_cast<float>(i) / static_cast<float>(rings);
    prof.push_back({radius * std::cos(a), radius * std::sin(a)});
  }
  prof.front().x = 0.0f;
  prof.back().x = 0.0f;
  lathe(*this, prof, segments);
  return *this;
}

// Uses quad() without Outward, because a plane through the origin has no outer side to test for.
// size.y runs along z, and 3 divisions give 9 quads.
MeshBuilder& MeshBuilder::plane(const Vec2& size, int divisions) {
  if (recorded(Op::Plane, {size.x, size.y, bits(divisions)})) return *this;
  divisions = std::max(divisions, 1);
  Vec2 step = size / static_cast<float>(divisions);
  Vec2 o = -size * 0.5f;
  for (int i = 0; i < divisions; ++i)
    for (int j = 0; j < divisions; ++j) {
      float x0 = o.x + step.x * static_cast<float>(i), x1 = x0 + step.x;
      float z0 = o.y + step.y * static_cast<float>(j), z1 = z0 + step.y;
      // Counter-clockwise seen from above.
      quad({x0, 0, z0}, {x0, 0, z1}, {x1, 0, z1}, {x1, 0, z0});
    }
  return *this;
}

// The other mesh's normals are not used: emit() works them out from the transformed corners. A
// triangle takes its first corner's colour, multiplied by the current one.
MeshBuilder& MeshBuilder::append(const Mesh& other) {
  const auto& v = other.vertices();
  if (record_) {
    // The other mesh's corners are written down: the record must not
    // depend on that mesh staying alive.
    size_t n = v.size() / 3;
    if (n == 0) return *this;
    record_->ops.push_back(static_cast<uint8_t>(Op::Append));
    std::vector<float>& out = record_->args;
    out.push_back(bits(static_cast<int>(n)));
    // Runs exactly n times, leaving out one or two spare corners, so the count written above
    // matches what replay() reads.
    for (size_t i = 0; i + 2 < v.size(); i += 3) {
      for (int k = 0; k < 3; ++k) out.insert(out.end(), {v[i + k].position.x, v[i + k].position.y, v[i + k].position.z});
      out.insert(out.end(), {v[i].color.x, v[i].color.y, v[i].color.z, v[i].color.w});
    }
    drawn_ = true;
    return *this;
  }
  bool flip = glm::determinant(glm::mat3(xf_)) < 0.0f;
  for (size_t i = 0; i + 2 < v.size(); i += 3) {
    Vec3 a = point(v[i].position), b = point(v[i + 1].position), c = point(v[i + 2].position);
    if (flip) std::swap(b, c);
    emit(a, b, c, v[i].color * color_);
  }
  return *this;
}

// The other builder's triangles join as it made them; this builder's transform and colour do not
// touch them.
MeshBuilder& MeshBuilder::merge(const MeshBuilder& other) {
  if (other.record_) {
    // A record that draws nothing holds only state changes, which the end of the merge would undo.
    if (!other.drawn_) return *this;
    if (record_) {
      // The other's calls, bracketed so they start from its fresh state and
      // leave ours as it was.
      put(Op::MergeBegin, {});
      record_->ops.insert(record_->ops.end(), other.record_->ops.begin(), other.record_->ops.end());
      record_->args.insert(record_->args.end(), other.record_->args.begin(), other.record_->args.end());
      put(Op::MergeEnd, {});
    } else {
      // This builder keeps no record, so the bracketed calls are replayed on it at once, whether
      // it stores or measures.
      MeshRecord wrapped;
      wrapped.ops.push_back(static_cast<uint8_t>(Op::MergeBegin));
      wrapped.ops.insert(wrapped.ops.end(), other.record_->ops.begin(), other.record_->ops.end());
      wrapped.ops.push_back(static_cast<uint8_t>(Op::MergeEnd));
      wrapped.args = other.record_->args;
      wrapped.replay(*this);
    }
    drawn_ = true;
    return *this;
  }
  if (record_) {
    if (other.vertices_.empty()) return *this;
    record_->ops.push_back(static_cast<uint8_t>(Op::Vertices));
    std::vector<float>& out = record_->args;
    out.push_back(bits(static_cast<int>(other.vertices_.size())));
    for (const Vertex& v : other.vertices_)
      out.insert(out.end(), {v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y, v.normal.z, v.color.x,
                             v.color.y, v.color.z, v.color.w});
    drawn_ = true;
    return *this;
  }
  if (measuring_) {
    for (const Vertex& v : other.vertices_) include(v.position);
    return *this;
  }
  vertices_.insert(vertices_.end(), other.vertices_.begin(), other.vertices_.end());
  count_ += other.vertices_.size();
  return *this;
}

MeshRef MeshBuilder::build(std::string name, std::vector<MeshLod> lods) const {
  if (record_) {
    // A copy, so the builder may record on or be destroyed while the mesh still replays it.
    auto rec = std::make_shared<const MeshRecord>(*record_);
    return deferredMesh(std::move(name), [rec](MeshBuilder& b) { rec->replay(b); }, std::move(lods));
  }
  return std::make_shared<const Mesh>(std::move(name), vertices_, std::move(lods), casterTriangles());
}

namespace meshes {
// Each shape here is built on its first call and held by a static, so callers share one mesh.
MeshRef box() {
  static MeshRef m = MeshBuilder().box().build("box");
  return m;
}
MeshRef bevelBox() {
  static MeshRef m = MeshBuilder().bevelBox(Vec3(1.0f), 0.08f).build("bevelBox");
  return m;
}
MeshRef cylinder() {
  static MeshRef m = MeshBuilder().cylinder(0.5f, 2.0f, 16).build("cylinder");
  return m;
}
MeshRef capsule() {
  static MeshRef m = MeshBuilder().capsule(0.5f, 2.0f, 12, 4).build("capsule");
  return m;
}
MeshRef sphere() {
  static MeshRef m = MeshBuilder().sphere(0.5f, 16, 10).build("sphere");
  return m;
}
MeshRef plane() {
  static MeshRef m = MeshBuilder().plane(Vec2(10.0f)).build("plane");
  return m;
}
// Names must match exactly, case included; an unknown one gives null, which the caller has to
// handle.
MeshRef byName(const std::string& name) {
  if (name == "box") return box();
  if (name == "bevelBox") return bevelBox();
  if (name == "cylinder") return cylinder();
  if (name == "capsule") return capsule();
  if (name == "sphere") return sphere();
  if (name == "plane") return plane();
  return nullptr;
}
}  // namespace meshes

}  // namespace zv
