#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/mesh.hpp"

using zv::MeshBuilder;
using zv::MeshRef;
using zv::Vec3;

namespace {

// Signed volume by the divergence theorem: positive when every face points
// outwards, near zero for a shell with holes only by luck.
double signedVolume(const zv::Mesh& m) {
  double v = 0.0;
  const auto& vs = m.vertices();
  for (size_t i = 0; i + 2 < vs.size(); i += 3)
    v += glm::dot(glm::dvec3(vs[i].position), glm::cross(glm::dvec3(vs[i + 1].position), glm::dvec3(vs[i + 2].position))) / 6.0;
  return v;
}

// The area-weighted normals of a closed surface cancel out.
Vec3 openness(const zv::Mesh& m) {
  glm::dvec3 sum(0.0);
  const auto& vs = m.vertices();
  for (size_t i = 0; i + 2 < vs.size(); i += 3)
    sum += glm::cross(glm::dvec3(vs[i + 1].position - vs[i].position), glm::dvec3(vs[i + 2].position - vs[i].position));
  return Vec3(sum);
}

struct Primitive {
  const char* name;
  std::function<MeshRef()> make;
  size_t triangles;
  double volume;     // of the ideal solid
  double tolerance;  // share of it the facets may miss
  Vec3 size;
};

std::ostream& operator<<(std::ostream& o, const Primitive& p) { return o << p.name; }

const double kPiD = 3.14159265358979;

const Primitive kPrimitives[] = {
    {"box", [] { return MeshBuilder().box({2, 3, 4}).build("b"); }, 12, 24.0, 1e-6, {2, 3, 4}},
    {"bevelBox", [] { return MeshBuilder().bevelBox({1, 1, 1}, 0.1f).build("bb"); }, 44,
     1.0 - 12 * 0.5 * 0.01 * 0.8 - 8 * 0.01 * 0.1 / 6.0 * 0.0, 0.02, {1, 1, 1}},
    {"cylinder", [] { return MeshBuilder().cylinder(0.5f, 2.0f, 16).build("c"); }, 16 * 4,
     kPiD * 0.25 * 2.0, 0.03, {1, 2, 1}},
    {"cone", [] { return MeshBuilder().cone(0.5f, 0.0f, 1.0f, 16).build("k"); }, 16 * 2,
     kPiD * 0.25 / 3.0, 0.03, {1, 1, 1}},
    {"sphere", [] { return MeshBuilder().sphere(0.5f, 16, 10).build("s"); }, 16 * (2 * 10 - 2),
     4.0 / 3.0 * kPiD * 0.125, 0.08, {1, 1, 1}},
    {"capsule", [] { return MeshBuilder().capsule(0.5f, 2.0f, 12, 4).build("p"); }, 12 * (2 * (2 * 4 + 1) - 2),
     kPiD * 0.25 * 1.0 + 4.0 / 3.0 * kPiD * 0.125, 0.1, {1, 2, 1}},
};

}  // namespace

class Primitives : public ::testing::TestWithParam<Primitive> {};

TEST_P(Primitives, AreClosedOutwardFacingAndTheRightSize) {
  const Primitive& p = GetParam();
  MeshRef m = p.make();
  EXPECT_EQ(m->triangleCount(), p.triangles) << p.name;
  EXPECT_EQ(m->vertices().size() % 3, 0u);
  for (const zv::Vertex& v : m->vertices()) ASSERT_NEAR(zv::length(v.normal), 1.0f, 1e-4f) << p.name;
  // Every face of these convex solids points away from their centre.
  const auto& vs = m->vertices();
  for (size_t i = 0; i < vs.size(); i += 3) {
    Vec3 c = (vs[i].position + vs[i + 1].position + vs[i + 2].position) / 3.0f;
    ASSERT_GT(glm::dot(vs[i].normal, c), 0.0f) << p.name << " face " << i / 3;
  }
  EXPECT_LT(zv::length(openness(*m)), 1e-4f) << p.name;
  EXPECT_NEAR(signedVolume(*m), p.volume, p.volume * p.tolerance) << p.name;
  EXPECT_TRUE(zv::approxEqual(m->bounds().size(), p.size)) << p.name;
}

INSTANTIATE_TEST_SUITE_P(All, Primitives, ::testing::ValuesIn(kPrimitives),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MeshBuilder, MirroredPlacementStillFacesOutwards) {
  MeshRef plain = MeshBuilder().box().build("a");
  MeshRef mirrored = MeshBuilder().place({5, 0, 0}, {0, 30, 0}, {-1, 2, 1}).box().build("b");
  EXPECT_NEAR(signedVolume(*plain), 1.0, 1e-6);
  // Volume about the origin is translation-free for a closed mesh.
  EXPECT_NEAR(signedVolume(*mirrored), 2.0, 1e-4);
}

TEST(MeshBuilder, MergesPrimitivesWithTheirColoursAndTransforms) {
  MeshBuilder b;
  b.color(zv::Vec4(1, 0, 0, 1)).place({0, 0.5f, 0}).box();
  b.color(zv::Vec4(0, 0, 1, 1)).place({0, 2, 0}).sphere(0.5f, 8, 4);
  MeshRef part = MeshBuilder().color(zv::Vec4(0.5f, 0.5f, 0.5f, 1)).box().build("part");
  b.color(zv::Vec4(1, 1, 0, 1)).place({3, 0, 0}).append(*part);
  MeshRef m = b.build("figure");
  EXPECT_EQ(m->triangleCount(), 12u + 8u * 6u + 12u);
  EXPECT_EQ(m->vertices().front().color, zv::Vec4(1, 0, 0, 1));
  EXPECT_EQ(m->vertices().back().color, zv::Vec4(0.5f, 0.5f, 0, 1));  // appended colours multiply
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(m->bounds().min[i], Vec3(-0.5f, -0.5f, -0.5f)[i], 1e-5f) << i;
    EXPECT_NEAR(m->bounds().max[i], Vec3(3.5f, 2.5f, 0.5f)[i], 1e-5f) << i;
  }
  EXPECT_NE(m->id(), part->id());
}

TEST(MeshBuilder, PlanesFaceUpAndDegenerateFacesAreDropped) {
  MeshRef p = MeshBuilder().plane({4, 2}, 3).build("p");
  EXPECT_EQ(p->triangleCount(), 18u);
  for (const zv::Vertex& v : p->vertices()) ASSERT_TRUE(zv::approxEqual(v.normal, zv::vec3::up));
  MeshRef none = MeshBuilder().triangle({0, 0, 0}, {1, 1, 1}, {2, 2, 2}).build("line");
  EXPECT_EQ(none->triangleCount(), 0u);
  // An over-sized bevel is clamped to a third of the smallest side.
  MeshRef flat = MeshBuilder().bevelBox({1, 0.3f, 1}, 5.0f).build("flat");
  EXPECT_TRUE(zv::approxEqual(flat->bounds().size(), Vec3(1, 0.3f, 1)));
}

TEST(Meshes, SharedPrimitivesByName) {
  for (const char* n : {"box", "bevelBox", "cylinder", "capsule", "sphere", "plane"}) {
    MeshRef a = zv::meshes::byName(n), b = zv::meshes::byName(n);
    ASSERT_TRUE(a) << n;
    EXPECT_EQ(a.get(), b.get()) << n;  // built once and shared
    EXPECT_GT(a->triangleCount(), 0u);
  }
  EXPECT_EQ(zv::meshes::byName("teapot"), nullptr);
}

namespace {

struct Recipe {
  const char* name;
  zv::MeshMaker make;
};

// Recipes that exercise what the measuring pass must count as building
// does: casters ended part-way, a mirroring placement, lathe slivers that
// are dropped, a whole triangle that is dropped, another builder merged in
// and another mesh appended.
const Recipe kRecipes[] = {
    {"casters", [](MeshBuilder& m) { m.place({1, 2, 3}).box({2, 1, 1}).endCasters().plane({10, 10}, 4); }},
    {"mirrored", [](MeshBuilder& m) { m.place({-4, 0, 1}, {10, 20, 30}, {-1, 1, 2}).bevelBox({1, 2, 3}, 0.2f); }},
    {"slivers", [](MeshBuilder& m) { m.cone(1.0f, 0.0f, 2.0f, 9).capsule(0.3f, 1.5f, 7, 3); }},
    {"degenerate", [](MeshBuilder& m) { m.triangle({0, 0, 0}, {1, 1, 1}, {2, 2, 2}).sphere(0.5f, 6, 4); }},
    {"merged",
     [](MeshBuilder& m) {
       MeshBuilder other;
       other.color(Vec3(0.2f, 0.4f, 0.6f)).place({0, -3, 0}).cylinder(0.5f, 1.0f, 5);
       m.box().endCasters().merge(other);
     }},
    {"appended", [](MeshBuilder& m) { m.place({2, 0, 0}, {0, 45, 0}).append(*zv::meshes::bevelBox()); }},
    // A matrix handed over whole, a colour set twice, faces given corner by
    // corner and the placement reset between them.
    {"corners",
     [](MeshBuilder& m) {
       zv::Mat4 turn = glm::rotate(zv::Mat4(1.0f), 0.7f, glm::normalize(Vec3(1, 0, 1)));
       m.color(Vec3(0.3f, 0.6f, 0.9f)).transform(glm::scale(turn, Vec3(2, -1, 1))).quad({0, 0, 0}, {1, 0, 0}, {1, 1, 0},
                                                                                        {0, 1, 0});
       m.color(Vec3(0.3f, 0.6f, 0.9f)).resetTransform().triangle({0, 0, 0}, {0, 0, 1}, {1, 0, 0}).plane({2, 3}, 2);
     }},
    // Another builder merged in twice (recording when this one records):
    // its colour, placement and casters stay its own, and this one goes on
    // with its own after each.
    {"mergedTwice",
     [](MeshBuilder& m) {
       MeshBuilder inner = m.recording() ? MeshBuilder(MeshBuilder::Recording{}) : MeshBuilder();
       inner.box().color(zv::Vec4(0.1f, 0.2f, 0.3f, 0.5f)).place({0, 5, 0}, {0, 0, 30}).box().endCasters().sphere(1.0f, 5, 3);
       m.color(Vec3(0.9f, 0.1f, 0.1f)).place({3, 0, 0}).cone(1.0f, 0.5f, 2.0f, 7).endCasters().merge(inner).box();
       m.merge(inner).capsule(0.4f, 2.0f, 6, 2);
     }},
};

std::ostream& operator<<(std::ostream& o, const Recipe& r) { return o << r.name; }

class Deferred : public ::testing::TestWithParam<Recipe> {};

// Bounds, counts and casters read from a recipe are exactly those of the
// mesh built from it, and reading them keeps no triangle.
TEST_P(Deferred, FiguresMatchTheBuiltMeshWithoutHoldingItsTriangles) {
  const Recipe& r = GetParam();
  MeshBuilder b;
  r.make(b);
  MeshRef built = b.build("built");
  int calls = 0;
  MeshRef lazy = zv::deferredMesh("lazy", [&](MeshBuilder& m) {
    ++calls;
    r.make(m);
  });
  EXPECT_EQ(calls, 0) << "nothing is made before it is asked for";
  EXPECT_EQ(lazy->vertexCount(), built->vertexCount());
  EXPECT_EQ(lazy->casterTriangleCount(), built->casterTriangleCount());
  EXPECT_EQ(std::memcmp(&lazy->bounds(), &built->bounds(), sizeof(zv::Bounds)), 0);
  EXPECT_FALSE(lazy->resident());
  EXPECT_EQ(calls, 1);
  ASSERT_EQ(lazy->vertices().size(), built->vertices().size());
  EXPECT_EQ(std::memcmp(lazy->vertices().data(), built->vertices().data(), built->vertices().size() * sizeof(zv::Vertex)),
            0);
  EXPECT_TRUE(lazy->resident());
  EXPECT_EQ(calls, 2);
  lazy->vertices();
  EXPECT_EQ(calls, 2) << "kept once made";
}

// The same calls made on a recording give, when the mesh is read, the
// triangles of building them at once, bit for bit, and the same figures
// without keeping any; what is recorded after build() is not in that mesh.
TEST_P(Deferred, ARecordingBuildsTheSameTrianglesWhenRead) {
  const Recipe& r = GetParam();
  MeshBuilder b;
  r.make(b);
  MeshRef built = b.build("built");
  MeshBuilder rec{MeshBuilder::Recording{}};
  r.make(rec);
  EXPECT_EQ(rec.vertexCount(), b.vertexCount());
  EXPECT_EQ(rec.empty(), b.empty());
  MeshRef lazy = rec.build("recorded");
  rec.box().endCasters();
  EXPECT_FALSE(lazy->resident());
  EXPECT_EQ(lazy->vertexCount(), built->vertexCount());
  EXPECT_EQ(lazy->casterTriangleCount(), built->casterTriangleCount());
  EXPECT_EQ(std::memcmp(&lazy->bounds(), &built->bounds(), sizeof(zv::Bounds)), 0);
  EXPECT_FALSE(lazy->resident()) << "the figures come from the measuring pass";
  ASSERT_EQ(lazy->vertices().size(), built->vertices().size());
  EXPECT_EQ(std::memcmp(lazy->vertices().data(), built->vertices().data(), built->vertices().size() * sizeof(zv::Vertex)),
            0);

  // Merged into a plain builder, or into another recording and built.
  MeshBuilder plain, recorded{MeshBuilder::Recording{}};
  plain.merge(b);
  MeshBuilder again{MeshBuilder::Recording{}};
  r.make(again);
  MeshBuilder intoPlain;
  intoPlain.merge(again);
  recorded.merge(again);
  MeshRef a = intoPlain.build("into plain"), c = recorded.build("into recording");
  for (const MeshRef& m : {a, c}) {
    SCOPED_TRACE(m->name());
    ASSERT_EQ(m->vertices().size(), built->vertices().size());
    EXPECT_EQ(std::memcmp(m->vertices().data(), built->vertices().data(), built->vertices().size() * sizeof(zv::Vertex)),
              0);
  }
}

INSTANTIATE_TEST_SUITE_P(Recipes, Deferred, ::testing::ValuesIn(kRecipes),
                         [](const auto& info) { return std::string(info.param.name); });

// A recording is empty until something that draws is written down, and
// merging an empty one adds nothing.
TEST(MeshBuilder, ARecordingIsEmptyUntilSomethingDraws) {
  MeshBuilder rec{MeshBuilder::Recording{}};
  EXPECT_TRUE(rec.recording());
  rec.color(Vec3(1, 0, 0)).place({1, 2, 3}).endCasters();
  EXPECT_TRUE(rec.empty());
  MeshBuilder other{MeshBuilder::Recording{}};
  other.merge(rec).merge(MeshBuilder());
  EXPECT_TRUE(other.empty());
  other.box();
  EXPECT_FALSE(other.empty());
  EXPECT_EQ(other.vertexCount(), 36u);
  MeshBuilder copy = other;
  copy.box();
  EXPECT_EQ(copy.vertexCount(), 72u);
  EXPECT_EQ(other.vertexCount(), 36u) << "a copy records on its own";
}

// After upload a large mesh lets its triangles go (a recipe makes them again
// when read); a small one keeps them for merging.
TEST(Mesh, LargeMeshesLetTheirTrianglesGoAndRecipesMakeThemAgain) {
  auto large = [](MeshBuilder& m) { m.plane({10, 10}, 20); };  // 2,400 corners
  MeshBuilder b;
  large(b);
  ASSERT_GT(b.vertexCount(), zv::Mesh::kKeptUpTo);
  MeshRef eager = b.build("eager");
  const std::vector<zv::Vertex> before = eager->vertices();
  EXPECT_TRUE(eager->releaseVertices());
  EXPECT_TRUE(eager->released());
  EXPECT_TRUE(eager->vertices().empty());
  EXPECT_EQ(eager->vertexCount(), before.size()) << "the counts and bounds stay";

  MeshRef lazy = zv::deferredMesh("lazy", large);
  lazy->vertices();
  EXPECT_TRUE(lazy->releaseVertices());
  EXPECT_FALSE(lazy->released()) << "a recipe can make it again";
  ASSERT_EQ(lazy->vertices().size(), before.size());
  EXPECT_EQ(std::memcmp(lazy->vertices().data(), before.data(), before.size() * sizeof(zv::Vertex)), 0);

  MeshRef small = MeshBuilder().box().build("small");
  EXPECT_FALSE(small->releaseVertices());
  EXPECT_EQ(small->vertices().size(), 36u);
}

// Corners are shared only where they are the same in every byte, and the
// indices give back the triangle list exactly, in its order.
TEST(SharedCorners, GiveBackTheTriangleListExactly) {
  for (const char* n : {"box", "bevelBox", "cylinder", "capsule", "sphere", "plane"}) {
    SCOPED_TRACE(n);
    const auto& tris = zv::meshes::byName(n)->vertices();
    zv::IndexedMesh im = zv::shareCorners(tris);
    ASSERT_EQ(im.indices.size(), tris.size());
    EXPECT_LT(im.vertices.size(), tris.size());
    for (size_t i = 0; i < tris.size(); ++i)
      ASSERT_EQ(std::memcmp(&im.vertices[im.indices[i]], &tris[i], sizeof(zv::Vertex)), 0) << i;
  }
  // A box's faces share their own four corners and none of another face's.
  EXPECT_EQ(zv::shareCorners(zv::meshes::box()->vertices()).vertices.size(), 24u);
  // The same place in two colours is two corners.
  MeshBuilder two;
  two.color(Vec3(1, 0, 0)).triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}).color(Vec3(0, 1, 0)).triangle({0, 0, 0}, {1, 0, 0},
                                                                                                    {0, 1, 0});
  EXPECT_EQ(zv::shareCorners(two.build("two")->vertices()).vertices.size(), 6u);
}

}  // namespace
