// What the renderer's files share: the GL objects kept for the whole run
// (GlRenderer::Impl) with each group of steps defined in the file named
// beside it, the per-object instance record and the view-volume test. Only
// this folder includes it (it brings in GL).
#pragma once

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/object/game_object.hpp"
#include "platform/render/gl_renderer.hpp"
#include "platform/render/mesh.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/particle_emitter.hpp"
#include "platform/render/render_system.hpp"
#include "platform/render/render_texture.hpp"

namespace zv {

class Camera;

namespace gl {

// One drawn object as the mesh shader reads it (per instance or as constant
// attributes): model matrix, colour and alpha, emissive colour with the
// surface kind in w, window spacing and share of lit windows.
struct InstanceData {
  Mat4 model;
  Vec4 color;
  Vec4 emissive;
  Vec4 params;
};
static_assert(sizeof(InstanceData) == 112);

struct SpriteVertex {
  Vec3 pos;
  Vec2 uv;
  Vec4 color;
};

// Sets attributes 0-2 (position, normal, colour) of the bound vertex array to
// the bound buffer of mesh vertices.
void bindMeshVertexLayout();

// A mesh's shared corners and its triangles as indices into them (16-bit
// where the corners allow), bound together in one vertex array.
struct GpuMesh {
  GLuint vao = 0, vbo = 0, ebo = 0;
  GLsizei count = 0;  // indices, 3 a triangle
  GLenum indexType = GL_UNSIGNED_SHORT;
  std::weak_ptr<const Mesh> source;
};

struct GpuTarget {
  GLuint fbo = 0, color = 0, depth = 0;
  int w = 0, h = 0;
  std::weak_ptr<RenderTexture> source;
};

struct Plane {
  Vec3 n;
  float d;
};

// Gribb and Hartmann: the six clip planes straight from the matrix.
inline std::array<Plane, 6> frustumPlanes(const Mat4& m) {
  std::array<Plane, 6> out;
  Vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
  Vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
  Vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
  Vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
  Vec4 p[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  for (int i = 0; i < 6; ++i) {
    float len = glm::length(Vec3(p[i]));
    out[static_cast<size_t>(i)] = {Vec3(p[i]) / len, p[i].w / len};
  }
  return out;
}

inline bool sphereVisible(const std::array<Plane, 6>& planes, const Vec3& c, float r) {
  for (const Plane& p : planes)
    if (glm::dot(p.n, c) + p.d < -r) return false;
  return true;
}

}  // namespace gl

struct GlRenderer::Impl {
  // ---- gl_renderer.cpp: programs and the objects every frame uses -----------
  Engine& engine;
  bool ready = false;
  bool failed = false;
  bool es = false;
  // A software rasteriser (Mesa's llvmpipe, softpipe) keeps every triangle
  // of a pass binned in memory, half a kilobyte or more each, until the pass
  // is handed over: for a view over the whole city that is tens of
  // megabytes. It gets the pass in parts of about kFlushEvery triangles, and
  // while its threads draw one part the next is binned. It would go on
  // binning part after part while they fall behind (on a busy machine a
  // whole frame's parts sit in memory at once), so no more than kPartsAhead
  // parts wait for them. A GPU gets the pass whole.
  bool softwareRaster = false;
  static constexpr long kFlushEvery = 5000;
  static constexpr size_t kPartsAhead = 2;
  long trianglesSinceFlush = 0;
  std::vector<GLsync> partsInFlight;  // oldest first
  void drew(long triangles) {
    if (!softwareRaster || (trianglesSinceFlush += triangles) < kFlushEvery) return;
    trianglesSinceFlush = 0;
    partsInFlight.push_back(glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
    glFlush();
    if (partsInFlight.size() <= kPartsAhead) return;
    glClientWaitSync(partsInFlight.front(), GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED);
    glDeleteSync(partsInFlight.front());
    partsInFlight.erase(partsInFlight.begin());
  }
  GLuint meshProg = 0, shadowProg = 0, skyProg = 0, spriteProg = 0;
  GLuint emptyVao = 0;
  GLuint instanceVbo = 0;
  size_t instanceCapacity = 0;
  GLuint spriteVao = 0, spriteVbo = 0;
  size_t spriteCapacity = 0;
  GLuint shadowFbo = 0, shadowTex = 0;
  int shadowSize = 0;
  std::unordered_map<uint64_t, gl::GpuMesh> meshes;
  std::unordered_map<const RenderTexture*, gl::GpuTarget> targets;
  long frame = 0;

  // Per pass scratch, kept to avoid reallocating every frame.
  struct Batch {
    const gl::GpuMesh* gpu = nullptr;
    const Mesh* mesh = nullptr;
    GLsizei count = 0;  // indices (3 a triangle) drawn: all, or those that cast shadows
    long triangles = 0;
    std::vector<std::pair<float, uint32_t>> order;  // distance, index into items
    std::vector<gl::InstanceData> gathered;
    std::vector<gl::InstanceData> items;  // near to far
  };
  std::unordered_map<uint64_t, Batch> batches;
  std::vector<std::pair<float, const MeshRenderer*>> blended;
  // Small meshes drawn once or twice in a pass (the body parts of people
  // each dressed their own way) are put into world space on the CPU and go
  // out in one draw per kind of surface: hundreds of calls become a few.
  struct Merged {
    Vec4 emissive, params;  // what the objects in it share
    std::vector<Vertex> vertices;
    long triangles = 0;
    int objects = 0;
  };
  std::vector<Merged> merged;
  GLuint mergedVao = 0, mergedVbo = 0;
  size_t mergedCapacity = 0;
  std::vector<gl::SpriteVertex> sprites;
  struct SpriteRef {
    const Particle* p;
    bool add;
  };
  std::vector<std::pair<float, SpriteRef>> particleOrder;

  explicit Impl(Engine& e) : engine(e) {}
  ~Impl();
  static void freeTarget(gl::GpuTarget& t);
  GLuint compile(GLenum type, const std::string& body, const char* what);
  GLuint program(const std::string& vs, const std::string& fs, const char* what);
  bool init();

  // ---- gl_resources.cpp: mesh buffers, render targets, instance data --------
  const gl::GpuMesh* gpuMesh(const MeshRef& mesh);
  void setInstanceArrays(bool on);
  // Lets go of the buffers of meshes and render textures nobody holds.
  void purge();
  gl::GpuTarget* target(const RenderTextureRef& rt);
  static gl::InstanceData instanceOf(const MeshRenderer& r) {
    gl::InstanceData d;
    d.model = r.transform().localToWorld();
    d.color = Vec4(r.color, std::clamp(r.alpha, 0.0f, 1.0f));
    d.emissive = Vec4(r.emissive, static_cast<float>(static_cast<int>(r.surface)));
    d.params = Vec4(std::max(r.windowSpacing.x, 0.1f), std::max(r.windowSpacing.y, 0.1f), r.windowsLit, 0.0f);
    return d;
  }
  void uploadInstances(const std::vector<gl::InstanceData>& items);
  // Points the bound vertex array's per-object attributes at the instance
  // buffer from its record `first` on.
  void pointInstances(size_t first);
  // Indices [0, count) of a mesh bound with its vertex array: for the first
  // `instances` records of the instance buffer, or with no instancing (0) for
  // the object in the constant attributes. A software rasteriser gets them
  // in parts of whole objects, or of one object's triangles where it alone
  // is larger than a part, so that no single call bins more than kFlushEvery
  // triangles; the triangles and their order are the same.
  void drawIndexed(const gl::GpuMesh& g, GLsizei count, long instances);
  // Vertices [first, first + count) of the bound merged stream, likewise.
  void drawArrays(GLint first, GLsizei count);
  static void setConstantInstance(const gl::InstanceData& d);

  // ---- gl_shadow_pass.cpp: the sun's shadow map -------------------------------
  bool ensureShadowMap(int size);
  static float firstHit(const RenderSystem& scene, const Camera& cam, const Vec3& eye, const Vec3& dir);
  Mat4 shadowMatrix(const RenderSystem& scene, const Camera& cam);
  void shadowPass(RenderSystem& scene, const Mat4& lightVp, const Camera& main);

  // ---- gl_camera_pass.cpp: one camera's view ----------------------------------
  // Groups what `measure` sees by the mesh drawn for it (the mesh or the
  // stand-in for its size on the screen), each group near to far from `eye`
  // so the depth test throws away hidden facades before they are shaded.
  // measure(centre, radius) gives the bounding sphere's radius in pixels, or
  // a negative number for what is not drawn.
  template <class Measure>
  void gather(RenderSystem& scene, uint32_t mask, Measure measure, bool castersOnly, RenderStats* stats,
              const Vec3& eye);
  void drawBatches(const RenderSettings& s, RenderStats* stats);
  // Whether a batch goes into the merged stream instead of its own draw.
  // Merging reads the triangles on the CPU, so only a mesh that still holds
  // them qualifies: a large mesh that let them go may still cast only a few
  // triangles, which must not be read from its emptied list.
  static bool mergeable(const RenderSettings& s, const Batch& b) {
    return s.mergeSmallMeshes && b.items.size() <= 3 && b.mesh && b.count <= 1600 && b.mesh->resident();
  }
  void mergeBatch(const Batch& b);
  void drawMerged(RenderStats* stats);
  void setSkyUniforms(GLuint prog, const RenderSystem& scene);
  void drawCamera(RenderSystem& scene, Camera& cam, RenderStats& stats, bool shadowsReady, const Mat4& lightVp);
  void drawSky(RenderSystem& scene, Camera& cam);
  void drawSprites(RenderSystem& scene, Camera& cam, const Mat4& vp, RenderStats& stats);
};

template <class Measure>
void GlRenderer::Impl::gather(RenderSystem& scene, uint32_t mask, Measure measure, bool castersOnly, RenderStats* stats,
                              const Vec3& eye) {
  for (auto& [id, b] : batches) {
    b.items.clear();
    b.gathered.clear();
    b.order.clear();
  }
  blended.clear();
  for (MeshRenderer* r : scene.meshRenderers()) {
    if (!r->mesh || r->mesh->vertexCount() == 0) continue;
    if (!(mask & (1u << static_cast<unsigned>(r->gameObject().layer())))) continue;
    if (castersOnly && (!r->castShadows || r->alpha < 0.999f)) continue;
    Bounds b = r->worldBounds();
    float pixels = measure(b.center(), b.radius());
    if (pixels < 0.0f) {
      if (stats) ++stats->objectsCulled;
      continue;
    }
    if (!castersOnly && r->alpha < 0.999f) {
      blended.emplace_back(0.0f, r);
      continue;
    }
    const MeshRef& mesh = *r->mesh->forPixels(r->mesh, pixels);
    const size_t triangles = !mesh ? 0 : castersOnly ? mesh->casterTriangleCount() : mesh->triangleCount();
    if (triangles == 0) {
      if (stats) ++stats->objectsCulled;
      continue;
    }
    Batch& batch = batches[mesh->id()];
    batch.gpu = gpuMesh(mesh);
    batch.mesh = mesh.get();
    batch.count = static_cast<GLsizei>(triangles * 3);
    batch.triangles = static_cast<long>(triangles);
    batch.order.emplace_back(glm::dot(b.center() - eye, b.center() - eye), static_cast<uint32_t>(batch.gathered.size()));
    batch.gathered.push_back(instanceOf(*r));
  }
  for (auto& [id, b] : batches) {
    std::sort(b.order.begin(), b.order.end());
    b.items.reserve(b.order.size());
    for (auto& [d, i] : b.order) b.items.push_back(b.gathered[i]);
  }
}

}  // namespace zv
