#include "platform/render/gl_renderer.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/object/world.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/light.hpp"
#include "platform/render/line_renderer.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/particle_emitter.hpp"
#include "platform/render/render_system.hpp"

namespace zv {

namespace {

// ---- shaders ----------------------------------------------------------------
// Written once for GLSL 3.30 core and GLSL ES 3.00; the #version line (and the
// precision line ES needs) is put in front at load.

const char* kSkyCommon = R"(
uniform vec3 uSkyZenith;
uniform vec3 uSkyHorizon;
uniform vec3 uSkyGround;
uniform vec3 uSunDir;     // where sunlight travels
uniform vec3 uSunColor;
vec3 skyGradient(vec3 d) {
  if (d.y >= 0.0) return mix(uSkyHorizon, uSkyZenith, pow(d.y, 0.55));
  return mix(uSkyHorizon, uSkyGround, min(1.0, -d.y * 12.0));
}
// The horizon brightens towards the sun; fog takes the same colour, so far
// buildings melt into the sky instead of into a flat grey.
vec3 skyHaze(vec3 d) {
  float s = max(dot(d, -uSunDir), 0.0);
  return skyGradient(d) + uSunColor * (pow(s, 8.0) * 0.12);
}
)";

const char* kMeshVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iEmissive;  // rgb, surface kind in w
layout(location = 9) in vec4 iParams;    // window spacing xy, share lit, unused
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec4 vEmissive;
out vec4 vParams;
out vec4 vShadow;
void main() {
  mat4 m = mat4(iM0, iM1, iM2, iM3);
  vec4 wp = m * vec4(aPos, 1.0);
  vWorld = wp.xyz;
  // For a placement of rotation and scale the inverse transpose is the
  // matrix itself divided by the squared scales: far cheaper per vertex than
  // inverting, which software GL does on the CPU for every vertex.
  mat3 m3 = mat3(m);
  vec3 s2 = vec3(dot(m3[0], m3[0]), dot(m3[1], m3[1]), dot(m3[2], m3[2]));
  vNormal = m3 * (aNormal / max(s2, vec3(1e-12)));
  vColor = aColor * iColor;
  vEmissive = iEmissive;
  vParams = iParams;
  vShadow = uShadowMatrix * wp;
  gl_Position = uViewProj * wp;
}
)";

const char* kMeshFs = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec4 vEmissive;
in vec4 vParams;
in vec4 vShadow;
uniform vec3 uCamPos;
uniform vec3 uAmbSky;
uniform vec3 uAmbGround;
uniform vec4 uFog;  // on, start, density, unused
uniform int uShadowOn;
uniform highp sampler2DShadow uShadowMap;
uniform float uShadowTexel;
out vec4 fragColor;

float hash(vec2 p) {
  p = fract(p * vec2(123.34, 456.21));
  p += dot(p, p + 45.32);
  return fract(p.x * p.y);
}

float shadowAt() {
  if (uShadowOn == 0) return 1.0;
  vec3 s = vShadow.xyz / vShadow.w;
  if (s.x <= 0.0 || s.x >= 1.0 || s.y <= 0.0 || s.y >= 1.0 || s.z >= 1.0) return 1.0;
  float sum = 0.0;
  for (int i = -1; i <= 1; i += 2)
    for (int j = -1; j <= 1; j += 2)
      sum += texture(uShadowMap, vec3(s.xy + vec2(float(i), float(j)) * 0.5 * uShadowTexel, s.z));
  // Fade out towards the map's edge so its end is never a line on the ground.
  float edge = min(min(s.x, 1.0 - s.x), min(s.y, 1.0 - s.y));
  return mix(1.0, sum * 0.25, smoothstep(0.0, 0.1, edge));
}

void main() {
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 base = vColor.rgb;
  int kind = int(vEmissive.w + 0.5);
  vec3 glow = vEmissive.rgb;
  vec3 view = normalize(vWorld - uCamPos);
  float gloss = 0.0;
  if (kind == 2 && abs(n.y) < 0.5) {
    // A grid of windows on the facade: columns along the wall, one row a floor.
    vec3 t = normalize(cross(vec3(0.0, 1.0, 0.0), n));
    vec2 uv = vec2(dot(vWorld, t) / vParams.x, vWorld.y / vParams.y);
    vec2 cell = floor(uv);
    vec2 f = fract(uv);
    vec2 w = max(fwidth(uv), vec2(1e-4));
    vec2 inside = smoothstep(vec2(0.22, 0.28) - w, vec2(0.22, 0.28) + w, f) *
                  (1.0 - smoothstep(vec2(0.78, 0.82) - w, vec2(0.78, 0.82) + w, f));
    float win = inside.x * inside.y;
    // Far away the grid is finer than a pixel: fade to its average.
    float far = smoothstep(0.35, 0.8, max(w.x, w.y));
    win = mix(win, 0.33, far);
    float lit = step(hash(cell + floor(vWorld.xz / 40.0)), vParams.z);
    vec3 glass = mix(vec3(0.10, 0.14, 0.20), skyHaze(reflect(view, n)) * 0.55, 0.35);
    vec3 lamp = vec3(1.0, 0.82, 0.52) * 0.9;
    base = mix(base, glass, win);
    glow += lamp * lit * win * (1.0 - far * 0.6);
    gloss = win;
  }
  float ndl = max(dot(n, -uSunDir), 0.0);
  vec3 amb = mix(uAmbGround, uAmbSky, n.y * 0.5 + 0.5);
  vec3 col;
  if (kind == 1) col = base + glow;
  else {
    float sh = ndl > 0.0 ? shadowAt() : 1.0;
    col = base * (amb + uSunColor * ndl * sh) + glow;
    float shine = pow(max(dot(reflect(-uSunDir, n), -view), 0.0), 40.0) * gloss;
    col += uSunColor * shine * 0.5 * sh;
  }
  if (uFog.x > 0.5) {
    float d = max(length(vWorld - uCamPos) - uFog.y, 0.0);
    float k = 1.0 - exp(-d * uFog.z);
    col = mix(col, skyHaze(vec3(view.x, max(view.y, 0.0), view.z)), k);
  }
  fragColor = vec4(col, vColor.a);
}
)";

const char* kShadowVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * (mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0)); }
)";

const char* kShadowFs = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

const char* kSkyVs = R"(
out vec2 vNdc;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFs = R"(
in vec2 vNdc;
uniform vec3 uCamRight;  // scaled by the half-width of the view at distance 1
uniform vec3 uCamUp;
uniform vec3 uCamFwd;
uniform float uSunCos;   // cosine of the sun disc's radius
out vec4 fragColor;
void main() {
  vec3 d = normalize(uCamFwd + vNdc.x * uCamRight + vNdc.y * uCamUp);
  vec3 col = skyHaze(d);
  float s = dot(d, -uSunDir);
  float w = max(fwidth(s), 1e-5);
  float disc = smoothstep(uSunCos - w, uSunCos + w, s);
  col += uSunColor * (pow(max(s, 0.0), 300.0) * 0.35);
  col = mix(col, vec3(1.0, 0.98, 0.92) * 1.3, disc * step(0.0, d.y + 0.02));
  // A little noise breaks the gradient's eight-bit bands.
  vec2 q = fract(gl_FragCoord.xy * vec2(0.1031, 0.1030));
  q += dot(q, q.yx + 33.33);
  col += (fract((q.x + q.y) * q.x) - 0.5) / 255.0;
  fragColor = vec4(col, 1.0);
}
)";

const char* kSpriteVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
out vec3 vWorld;
void main() {
  vUv = aUv;
  vColor = aColor;
  vWorld = aPos;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* kSpriteFs = R"(
in vec2 vUv;
in vec4 vColor;  // alpha < 0: glowing (added), else covering
in vec3 vWorld;
uniform vec3 uCamPos;
uniform vec4 uFog;
out vec4 fragColor;
void main() {
  float r = length(vUv);
  float soft = 1.0 - smoothstep(0.35, 1.0, r);
  float a = abs(vColor.a) * soft;
  float fog = 1.0;
  if (uFog.x > 0.5) fog = exp(-max(length(vWorld - uCamPos) - uFog.y, 0.0) * uFog.z);
  vec3 c = vColor.rgb;
  // Premultiplied: a glowing sprite writes no coverage, so it only adds light.
  if (vColor.a < 0.0) fragColor = vec4(c * a * fog, 0.0);
  else {
    vec3 v = normalize(vWorld - uCamPos);
    c = mix(skyHaze(vec3(v.x, max(v.y, 0.0), v.z)), c, fog);
    fragColor = vec4(c * a, a);
  }
}
)";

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

struct GpuMesh {
  GLuint vao = 0, vbo = 0;
  GLsizei count = 0;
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
std::array<Plane, 6> frustumPlanes(const Mat4& m) {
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

bool sphereVisible(const std::array<Plane, 6>& planes, const Vec3& c, float r) {
  for (const Plane& p : planes)
    if (glm::dot(p.n, c) + p.d < -r) return false;
  return true;
}

}  // namespace

struct GlRenderer::Impl {
  Engine& engine;
  bool ready = false;
  bool failed = false;
  bool es = false;
  GLuint meshProg = 0, shadowProg = 0, skyProg = 0, spriteProg = 0;
  GLuint emptyVao = 0;
  GLuint instanceVbo = 0;
  size_t instanceCapacity = 0;
  GLuint spriteVao = 0, spriteVbo = 0;
  size_t spriteCapacity = 0;
  GLuint shadowFbo = 0, shadowTex = 0;
  int shadowSize = 0;
  std::unordered_map<uint64_t, GpuMesh> meshes;
  std::unordered_map<const RenderTexture*, GpuTarget> targets;
  long frame = 0;

  // Per pass scratch, kept to avoid reallocating every frame.
  struct Batch {
    const GpuMesh* gpu = nullptr;
    long triangles = 0;
    std::vector<std::pair<float, uint32_t>> order;  // distance, index into items
    std::vector<InstanceData> gathered;
    std::vector<InstanceData> items;  // near to far
  };
  std::unordered_map<uint64_t, Batch> batches;
  std::vector<std::pair<float, const MeshRenderer*>> blended;
  std::vector<SpriteVertex> sprites;
  struct SpriteRef {
    const Particle* p;
    bool add;
  };
  std::vector<std::pair<float, SpriteRef>> particleOrder;

  explicit Impl(Engine& e) : engine(e) {}

  ~Impl() {
    if (!ready) return;
    for (auto& [id, m] : meshes) {
      glDeleteBuffers(1, &m.vbo);
      glDeleteVertexArrays(1, &m.vao);
    }
    for (auto& [k, t] : targets) freeTarget(t);
    GLuint progs[] = {meshProg, shadowProg, skyProg, spriteProg};
    for (GLuint p : progs) glDeleteProgram(p);
    glDeleteBuffers(1, &instanceVbo);
    glDeleteBuffers(1, &spriteVbo);
    glDeleteVertexArrays(1, &spriteVao);
    glDeleteVertexArrays(1, &emptyVao);
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    if (shadowTex) glDeleteTextures(1, &shadowTex);
  }

  static void freeTarget(GpuTarget& t) {
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.color) glDeleteTextures(1, &t.color);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    t = {};
  }

  GLuint compile(GLenum type, const std::string& body, const char* what) {
    std::string src = es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                         : "#version 330 core\n";
    src += body;
    GLuint s = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char buf[4096];
      glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
      engine.log().error(std::string("renderer: shader '") + what + "' did not compile: " + buf);
      glDeleteShader(s);
      return 0;
    }
    return s;
  }

  GLuint program(const std::string& vs, const std::string& fs, const char* what) {
    GLuint v = compile(GL_VERTEX_SHADER, vs, what), f = compile(GL_FRAGMENT_SHADER, fs, what);
    if (!v || !f) {
      failed = true;
      return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
      char buf[4096];
      glGetProgramInfoLog(p, sizeof buf, nullptr, buf);
      engine.log().error(std::string("renderer: program '") + what + "' did not link: " + buf);
      failed = true;
      return 0;
    }
    return p;
  }

  bool init() {
    if (ready || failed) return ready;
    es = !epoxy_is_desktop_gl();
    std::string common = kSkyCommon;
    meshProg = program(kMeshVs, common + kMeshFs, "mesh");
    shadowProg = program(kShadowVs, kShadowFs, "shadow");
    skyProg = program(kSkyVs, common + kSkyFs, "sky");
    spriteProg = program(kSpriteVs, common + kSpriteFs, "sprite");
    if (failed) return false;
    glGenVertexArrays(1, &emptyVao);
    glGenBuffers(1, &instanceVbo);
    glGenVertexArrays(1, &spriteVao);
    glGenBuffers(1, &spriteVbo);
    glBindVertexArray(spriteVao);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), reinterpret_cast<void*>(offsetof(SpriteVertex, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), reinterpret_cast<void*>(offsetof(SpriteVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), reinterpret_cast<void*>(offsetof(SpriteVertex, color)));
    glBindVertexArray(0);
    ready = true;
    const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    engine.log().info(std::string("renderer: ") + (r ? r : "?"));
    return true;
  }

  const GpuMesh* gpuMesh(const MeshRef& mesh) {
    auto it = meshes.find(mesh->id());
    if (it != meshes.end()) return &it->second;
    GpuMesh g;
    g.source = mesh;
    g.count = static_cast<GLsizei>(mesh->vertices().size());
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->vertices().size() * sizeof(Vertex)),
                 mesh->vertices().data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, color)));
    // The per-object attributes come from the instance buffer when drawing
    // instanced and from constant attribute values otherwise.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    for (GLuint i = 0; i < 7; ++i) {
      glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData), reinterpret_cast<void*>(sizeof(Vec4) * i));
      glVertexAttribDivisor(3 + i, 1);
    }
    glBindVertexArray(0);
    return &meshes.emplace(mesh->id(), std::move(g)).first->second;
  }

  void setInstanceArrays(bool on) {
    for (GLuint i = 3; i < 10; ++i) {
      if (on) glEnableVertexAttribArray(i);
      else glDisableVertexAttribArray(i);
    }
  }

  void purge() {
    for (auto it = meshes.begin(); it != meshes.end();) {
      if (it->second.source.expired()) {
        glDeleteBuffers(1, &it->second.vbo);
        glDeleteVertexArrays(1, &it->second.vao);
        it = meshes.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = targets.begin(); it != targets.end();) {
      if (it->second.source.expired()) {
        freeTarget(it->second);
        it = targets.erase(it);
      } else {
        ++it;
      }
    }
  }

  GpuTarget* target(const RenderTextureRef& rt) {
    GpuTarget& t = targets[rt.get()];
    // A texture made where a freed one lived must not inherit its framebuffer.
    bool same = !t.source.expired() && t.source.lock() == rt;
    if (t.fbo && same && t.w == rt->width() && t.h == rt->height()) {
      rt->handle_ = t.color;
      return &t;
    }
    freeTarget(t);
    t.source = rt;
    t.w = rt->width();
    t.h = rt->height();
    glGenTextures(1, &t.color);
    glBindTexture(GL_TEXTURE_2D, t.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.w, t.h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, t.w, t.h);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      engine.log().error("renderer: a render texture's framebuffer is incomplete");
    rt->handle_ = t.color;
    return &t;
  }

  bool ensureShadowMap(int size) {
    size = std::clamp(size, 256, 4096);
    if (shadowFbo && shadowSize == size) return true;
    if (shadowTex) glDeleteTextures(1, &shadowTex);
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    shadowSize = size;
    glGenTextures(1, &shadowTex);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!ok) engine.log().warning("renderer: no shadow map on this GL; drawing without shadows");
    return ok;
  }

  static InstanceData instanceOf(const MeshRenderer& r) {
    InstanceData d;
    d.model = r.transform().localToWorld();
    d.color = Vec4(r.color, std::clamp(r.alpha, 0.0f, 1.0f));
    d.emissive = Vec4(r.emissive, static_cast<float>(static_cast<int>(r.surface)));
    d.params = Vec4(std::max(r.windowSpacing.x, 0.1f), std::max(r.windowSpacing.y, 0.1f), r.windowsLit, 0.0f);
    return d;
  }

  void uploadInstances(const std::vector<InstanceData>& items) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    size_t bytes = items.size() * sizeof(InstanceData);
    if (bytes > instanceCapacity) {
      instanceCapacity = std::max(bytes, instanceCapacity * 2);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), items.data());
  }

  static void setConstantInstance(const InstanceData& d) {
    for (GLuint i = 0; i < 4; ++i) glVertexAttrib4fv(3 + i, glm::value_ptr(d.model[static_cast<int>(i)]));
    glVertexAttrib4fv(7, glm::value_ptr(d.color));
    glVertexAttrib4fv(8, glm::value_ptr(d.emissive));
    glVertexAttrib4fv(9, glm::value_ptr(d.params));
  }

  // Groups what passes `visible` by mesh.
  // Groups what passes `visible` by mesh, each group near to far from `eye`
  // so the depth test throws away hidden facades before they are shaded.
  template <class Visible>
  void gather(RenderSystem& scene, uint32_t mask, Visible visible, bool castersOnly, RenderStats* stats,
              const Vec3& eye) {
    for (auto& [id, b] : batches) {
      b.items.clear();
      b.gathered.clear();
      b.order.clear();
    }
    blended.clear();
    for (MeshRenderer* r : scene.meshRenderers()) {
      if (!r->mesh || r->mesh->vertices().empty()) continue;
      if (!(mask & (1u << static_cast<unsigned>(r->gameObject().layer())))) continue;
      if (castersOnly && (!r->castShadows || r->alpha < 0.999f)) continue;
      Bounds b = r->worldBounds();
      if (!visible(b.center(), b.radius())) {
        if (stats) ++stats->objectsCulled;
        continue;
      }
      if (!castersOnly && r->alpha < 0.999f) {
        blended.emplace_back(0.0f, r);
        continue;
      }
      Batch& batch = batches[r->mesh->id()];
      batch.gpu = gpuMesh(r->mesh);
      batch.triangles = static_cast<long>(r->mesh->triangleCount());
      batch.order.emplace_back(glm::dot(b.center() - eye, b.center() - eye), static_cast<uint32_t>(batch.gathered.size()));
      batch.gathered.push_back(instanceOf(*r));
    }
    for (auto& [id, b] : batches) {
      std::sort(b.order.begin(), b.order.end());
      b.items.reserve(b.order.size());
      for (auto& [d, i] : b.order) b.items.push_back(b.gathered[i]);
    }
  }

  void drawBatches(bool instancing, RenderStats* stats) {
    for (auto& [id, b] : batches) {
      if (b.items.empty()) continue;
      glBindVertexArray(b.gpu->vao);
      if (instancing) {
        uploadInstances(b.items);
        setInstanceArrays(true);
        glDrawArraysInstanced(GL_TRIANGLES, 0, b.gpu->count, static_cast<GLsizei>(b.items.size()));
        if (stats) ++stats->drawCalls;
      } else {
        setInstanceArrays(false);
        for (const InstanceData& d : b.items) {
          setConstantInstance(d);
          glDrawArrays(GL_TRIANGLES, 0, b.gpu->count);
        }
        if (stats) stats->drawCalls += static_cast<int>(b.items.size());
      }
      if (stats) {
        stats->objectsDrawn += static_cast<int>(b.items.size());
        stats->triangles += b.triangles * static_cast<long>(b.items.size());
      }
    }
    glBindVertexArray(0);
  }

  void setSkyUniforms(GLuint prog, const RenderSystem& scene) {
    const RenderSettings& s = scene.settings();
    glUniform3fv(glGetUniformLocation(prog, "uSkyZenith"), 1, glm::value_ptr(s.skyZenith));
    glUniform3fv(glGetUniformLocation(prog, "uSkyHorizon"), 1, glm::value_ptr(s.skyHorizon));
    glUniform3fv(glGetUniformLocation(prog, "uSkyGround"), 1, glm::value_ptr(s.skyGround));
    Vec3 sd = scene.sunDirection(), sc = scene.sunColor();
    glUniform3fv(glGetUniformLocation(prog, "uSunDir"), 1, glm::value_ptr(sd));
    glUniform3fv(glGetUniformLocation(prog, "uSunColor"), 1, glm::value_ptr(sc));
  }

  // Distance along a ray to the first renderer's box it meets (boxes around
  // the eye, such as the ground, do not count), else the far plane.
  static float firstHit(const RenderSystem& scene, const Camera& cam, const Vec3& eye, const Vec3& dir) {
    float best = cam.farClip;
    Vec3 inv(1.0f / (std::abs(dir.x) > 1e-8f ? dir.x : 1e-8f), 1.0f / (std::abs(dir.y) > 1e-8f ? dir.y : 1e-8f),
             1.0f / (std::abs(dir.z) > 1e-8f ? dir.z : 1e-8f));
    for (const MeshRenderer* r : scene.meshRenderers()) {
      if (!r->mesh || !(cam.cullingMask & (1u << static_cast<unsigned>(r->gameObject().layer())))) continue;
      Bounds b = r->worldBounds();
      if (glm::all(glm::greaterThanEqual(eye, b.min)) && glm::all(glm::lessThanEqual(eye, b.max))) continue;
      Vec3 t0 = (b.min - eye) * inv, t1 = (b.max - eye) * inv;
      Vec3 lo = glm::min(t0, t1), hi = glm::max(t0, t1);
      float enter = std::max({lo.x, lo.y, lo.z}), leave = std::min({hi.x, hi.y, hi.z});
      if (leave >= enter && enter > 0.0f) best = std::min(best, enter);
    }
    return best;
  }

  // The light's view: an orthographic box around the point the main camera
  // looks at, snapped to whole shadow-map texels so it does not crawl.
  Mat4 shadowMatrix(const RenderSystem& scene, const Camera& cam) {
    const RenderSettings& s = scene.settings();
    float half = std::max(s.shadowDistance, 1.0f) * 0.5f;
    Vec3 eye = cam.transform().position(), fwd = cam.transform().forward();
    float dist = half;
    float ty = std::tan(0.5f * std::clamp(cam.fieldOfView, 0.5f, 170.0f) * kDeg2Rad);
    if (!cam.orthographic && ty < 0.25f) {
      // Through the scope the shadows that matter are around what the view
      // is centred on, far away: put a smaller box there instead.
      dist = firstHit(scene, cam, eye, fwd);
      half = std::clamp(dist * ty * cam.aspect() * 1.5f, 12.0f, half);
    }
    Vec3 centre = eye + fwd * dist;
    Vec3 dir = scene.sunDirection();
    Vec3 up = std::abs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    Mat4 view = glm::lookAt(Vec3(0.0f), dir, up);
    Vec3 c = Vec3(view * Vec4(centre, 1.0f));
    float texel = 2.0f * half / static_cast<float>(std::max(shadowSize, 1));
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;
    float depthRange = 400.0f;
    Mat4 proj = glm::ortho(c.x - half, c.x + half, c.y - half, c.y + half, -c.z - depthRange, -c.z + depthRange);
    return proj * view;
  }

  void shadowPass(RenderSystem& scene, const Mat4& lightVp) {
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, shadowSize, shadowSize);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
    glDisable(GL_CULL_FACE);
    auto planes = frustumPlanes(lightVp);
    gather(scene, 0xffffffffu, [&](const Vec3& c, float r) { return sphereVisible(planes, c, r); }, true, nullptr,
           Vec3(0.0f));
    glUseProgram(shadowProg);
    glUniformMatrix4fv(glGetUniformLocation(shadowProg, "uViewProj"), 1, GL_FALSE, glm::value_ptr(lightVp));
    drawBatches(scene.settings().instancing, nullptr);
    glDisable(GL_POLYGON_OFFSET_FILL);
  }

  void drawCamera(RenderSystem& scene, Camera& cam, RenderStats& stats, bool shadowsReady, const Mat4& lightVp) {
    const RenderSettings& s = scene.settings();
    Vec4 rect = cam.pixelRect();
    GLint x = static_cast<GLint>(rect.x), y = static_cast<GLint>(rect.y);
    GLsizei w = static_cast<GLsizei>(rect.z), h = static_cast<GLsizei>(rect.w);
    if (cam.targetTexture) {
      GpuTarget* t = target(cam.targetTexture);
      glBindFramebuffer(GL_FRAMEBUFFER, t->fbo);
      ++cam.targetTexture->draws_;
    } else {
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    glViewport(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    glDepthMask(GL_TRUE);
    Mat4 vp = cam.viewProjection();
    Vec3 camPos = cam.transform().position();

    switch (cam.clearFlags) {
      case CameraClear::Sky: glClear(GL_DEPTH_BUFFER_BIT); break;  // the sky goes in after the opaque pass
      case CameraClear::SolidColor:
        glClearColor(cam.backgroundColor.x, cam.backgroundColor.y, cam.backgroundColor.z, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
      case CameraClear::DepthOnly: glClear(GL_DEPTH_BUFFER_BIT); break;
      case CameraClear::Nothing: break;
    }

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Eye space mirrors the world's z, so faces wound counter-clockwise seen
    // from outside in the world come out clockwise on the screen.
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    auto planes = frustumPlanes(vp);
    // Things that would cover less than a pixel are left out: the far city
    // is thousands of benches and lamps. Narrow views magnify, so through the
    // scope they come back.
    float pixelsPerUnit = cam.orthographic
                              ? rect.w * 0.5f / std::max(cam.orthographicSize, 1e-3f)
                              : rect.w * 0.5f / std::tan(0.5f * std::clamp(cam.fieldOfView, 0.5f, 170.0f) * kDeg2Rad);
    float minRadius = std::max(s.minPixelRadius, 0.0f);
    Vec3 fwd = cam.transform().forward();
    gather(scene, cam.cullingMask,
           [&](const Vec3& c, float r) {
             if (!sphereVisible(planes, c, r)) return false;
             if (minRadius <= 0.0f) return true;
             float d = cam.orthographic ? 1.0f : std::max(glm::dot(c - camPos, fwd), 1e-3f);
             return r * pixelsPerUnit / d >= minRadius;
           },
           false, &stats, camPos);

    glUseProgram(meshProg);
    setSkyUniforms(meshProg, scene);
    glUniformMatrix4fv(glGetUniformLocation(meshProg, "uViewProj"), 1, GL_FALSE, glm::value_ptr(vp));
    glUniform3fv(glGetUniformLocation(meshProg, "uCamPos"), 1, glm::value_ptr(camPos));
    glUniform3fv(glGetUniformLocation(meshProg, "uAmbSky"), 1, glm::value_ptr(s.ambientSky));
    glUniform3fv(glGetUniformLocation(meshProg, "uAmbGround"), 1, glm::value_ptr(s.ambientGround));
    Vec4 fog(s.fog && !cam.orthographic ? 1.0f : 0.0f, s.fogStart, s.fogDensity, 0.0f);
    glUniform4fv(glGetUniformLocation(meshProg, "uFog"), 1, glm::value_ptr(fog));
    bool shadowsHere = shadowsReady && !cam.targetTexture && cam.clearFlags != CameraClear::DepthOnly;
    glUniform1i(glGetUniformLocation(meshProg, "uShadowOn"), shadowsHere ? 1 : 0);
    Mat4 bias = glm::translate(Mat4(1.0f), Vec3(0.5f)) * glm::scale(Mat4(1.0f), Vec3(0.5f));
    Mat4 shadowM = bias * lightVp;
    glUniformMatrix4fv(glGetUniformLocation(meshProg, "uShadowMatrix"), 1, GL_FALSE, glm::value_ptr(shadowM));
    glUniform1f(glGetUniformLocation(meshProg, "uShadowTexel"), 1.0f / static_cast<float>(std::max(shadowSize, 1)));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shadowsHere ? shadowTex : 0);
    glUniform1i(glGetUniformLocation(meshProg, "uShadowMap"), 0);
    drawBatches(s.instancing, &stats);
    // Only where nothing opaque was drawn: far cheaper than shading the whole
    // view for the sky and then covering most of it with buildings.
    if (cam.clearFlags == CameraClear::Sky) drawSky(scene, cam);

    // Blended meshes, far to near, over everything opaque.
    if (!blended.empty()) {
      for (auto& [d, r] : blended) d = glm::dot(r->worldBounds().center() - camPos, cam.transform().forward());
      std::sort(blended.begin(), blended.end(), [](auto& a, auto& b) { return a.first > b.first; });
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
      setInstanceArrays(false);
      for (auto& [d, r] : blended) {
        const GpuMesh* g = gpuMesh(r->mesh);
        glBindVertexArray(g->vao);
        setInstanceArrays(false);
        setConstantInstance(instanceOf(*r));
        glDrawArrays(GL_TRIANGLES, 0, g->count);
        ++stats.drawCalls;
        ++stats.objectsDrawn;
        stats.triangles += static_cast<long>(r->mesh->triangleCount());
      }
      glBindVertexArray(0);
      glDepthMask(GL_TRUE);
      glDisable(GL_BLEND);
    }

    drawSprites(scene, cam, vp, stats);
    glDisable(GL_SCISSOR_TEST);
  }

  void drawSky(RenderSystem& scene, Camera& cam) {
    const Transform& t = cam.transform();
    float ty = cam.orthographic ? 0.0f : std::tan(0.5f * std::clamp(cam.fieldOfView, 0.5f, 170.0f) * kDeg2Rad);
    Vec3 right = t.right() * ty * cam.aspect(), up = t.up() * ty, fwd = t.forward();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glUseProgram(skyProg);
    setSkyUniforms(skyProg, scene);
    glUniform3fv(glGetUniformLocation(skyProg, "uCamRight"), 1, glm::value_ptr(right));
    glUniform3fv(glGetUniformLocation(skyProg, "uCamUp"), 1, glm::value_ptr(up));
    glUniform3fv(glGetUniformLocation(skyProg, "uCamFwd"), 1, glm::value_ptr(fwd));
    glUniform1f(glGetUniformLocation(skyProg, "uSunCos"), std::cos(0.5f * scene.settings().sunDiscSize * kDeg2Rad));
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
  }

  void drawSprites(RenderSystem& scene, Camera& cam, const Mat4& vp, RenderStats& stats) {
    sprites.clear();
    const Transform& t = cam.transform();
    Vec3 camPos = t.position(), right = t.right(), up = t.up(), fwd = t.forward();
    auto quad = [&](const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec4& col, bool soft) {
      Vec2 uv[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
      if (!soft) uv[0] = uv[1] = uv[2] = uv[3] = Vec2(0.0f);
      const Vec3* p[4] = {&a, &b, &c, &d};
      int idx[6] = {0, 1, 2, 0, 2, 3};
      for (int i : idx) sprites.push_back({*p[i], uv[i], col});
    };
    // Lines: ribbons turned to face the camera along their length.
    for (LineRenderer* l : scene.lines()) {
      if (!(cam.cullingMask & (1u << static_cast<unsigned>(l->gameObject().layer())))) continue;
      auto pts = l->worldPoints();
      if (pts.size() < 2) continue;
      Vec4 col(l->color, std::clamp(l->alpha, 0.0f, 1.0f));
      for (size_t i = 0; i + 1 < pts.size(); ++i) {
        Vec3 a = pts[i], b = pts[i + 1];
        Vec3 seg = b - a;
        if (glm::length(seg) < 1e-6f) continue;
        Vec3 side = glm::cross(seg, (a + b) * 0.5f - camPos);
        if (glm::length(side) < 1e-6f) side = right;
        side = glm::normalize(side) * (l->width * 0.5f);
        quad(a - side, b - side, b + side, a + side, col, false);
      }
      ++stats.lines;
    }
    // Particles: covering ones far to near, glowing ones in any order.
    std::vector<std::pair<float, SpriteRef>>& parts = particleOrder;
    parts.clear();
    for (ParticleEmitter* e : scene.emitters()) {
      if (!(cam.cullingMask & (1u << static_cast<unsigned>(e->gameObject().layer())))) continue;
      for (const Particle& p : e->particles()) {
        float d = glm::dot(p.position - camPos, fwd);
        if (d < 0.0f) continue;
        bool add = e->layers[static_cast<size_t>(p.layer)].additive;
        parts.push_back({d, {&p, add}});
      }
    }
    std::sort(parts.begin(), parts.end(), [](auto& a, auto& b) { return a.first > b.first; });
    for (auto& [d, q] : parts) {
      float h = q.p->sizeNow * 0.5f;
      Vec3 r = right * h, u = up * h, c = q.p->position;
      Vec4 col = q.p->colorNow;
      col.w = std::clamp(col.w, 0.0f, 1.0f);
      if (q.add) col.w = -std::max(col.w, 1e-3f);
      quad(c - r - u, c + r - u, c + r + u, c - r + u, col, true);
    }
    stats.particles += static_cast<int>(parts.size());
    if (sprites.empty()) return;

    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
    size_t bytes = sprites.size() * sizeof(SpriteVertex);
    if (bytes > spriteCapacity) {
      spriteCapacity = std::max(bytes, spriteCapacity * 2);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(spriteCapacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), sprites.data());
    glUseProgram(spriteProg);
    setSkyUniforms(spriteProg, scene);
    const RenderSettings& s = scene.settings();
    Vec4 fog(s.fog && !cam.orthographic ? 1.0f : 0.0f, s.fogStart, s.fogDensity, 0.0f);
    glUniform4fv(glGetUniformLocation(spriteProg, "uFog"), 1, glm::value_ptr(fog));
    glUniform3fv(glGetUniformLocation(spriteProg, "uCamPos"), 1, glm::value_ptr(camPos));
    glUniformMatrix4fv(glGetUniformLocation(spriteProg, "uViewProj"), 1, GL_FALSE, glm::value_ptr(vp));
    glBindVertexArray(spriteVao);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(sprites.size()));
    stats.drawCalls += 1;
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
  }
};

GlRenderer::GlRenderer(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {}
GlRenderer::~GlRenderer() = default;

bool GlRenderer::prepare() { return impl_->init(); }

std::string GlRenderer::rendererName() const {
  const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  return std::string(r ? r : "?") + " / " + (v ? v : "?");
}

void GlRenderer::render(RenderSystem& scene, RenderStats& stats) {
  stats = {};
  Impl& g = *impl_;
  if (!g.init()) return;
  if (++g.frame % 120 == 0) g.purge();
  auto cams = scene.camerasByDepth();
  stats.cameras = static_cast<int>(cams.size());
  const RenderSettings& s = scene.settings();

  // One shadow map a frame, around the camera that draws the world to the screen.
  bool shadows = false;
  Mat4 lightVp(1.0f);
  Light* sun = scene.sun();
  if (s.shadows && (!sun || sun->shadows)) {
    Camera* main = Camera::main(scene.world());
    if (main && g.ensureShadowMap(s.shadowMapSize)) {
      lightVp = g.shadowMatrix(scene, *main);
      g.shadowPass(scene, lightVp);
      shadows = true;
    }
  }
  for (Camera* c : cams) g.drawCamera(scene, *c, stats, shadows, lightVp);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glUseProgram(0);
  Vec2 sz = g.engine.input().screenSize();
  glViewport(0, 0, static_cast<GLsizei>(sz.x), static_cast<GLsizei>(sz.y));
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
}

}  // namespace zv
