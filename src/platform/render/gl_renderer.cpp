// The renderer's setup and frame: the programs built from gl_shaders.hpp
// with the buffers every frame uses, then per frame the shadow map
// (gl_shadow_pass.cpp) and each camera's view (gl_camera_pass.cpp).
#include "platform/render/gl_renderer.hpp"

#include <epoxy/gl.h>

#include <string>

#include "platform/object/world.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/gl_renderer_impl.hpp"
#include "platform/render/gl_shaders.hpp"
#include "platform/render/light.hpp"

namespace zv {

using namespace gl;
using namespace shaders;

// Builds the four programs and the shared vertex arrays once, then drives each frame with them.
// prepare() and render() both go through init(), which builds by way of program() and compile()
// and latches the outcome in ready or failed. After that render() decides whether the frame has a
// shadow map and hands one light matrix and one flag to each camera, so the views agree on where
// shadows fall. The GL names live in Impl until the destructor, which, like the rest, needs the
// context current.
GlRenderer::Impl::~Impl() {
  // A renderer that never drew, as in a headless run, may have no context to make GL calls in.
  if (!ready) return;
  for (auto& [id, m] : meshes) {
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ebo);
    glDeleteVertexArrays(1, &m.vao);
  }
  for (auto& [k, t] : targets) freeTarget(t);
  GLuint progs[] = {meshProg, shadowProg, skyProg, spriteProg};
  for (GLuint p : progs) glDeleteProgram(p);
  glDeleteBuffers(1, &instanceVbo);
  glDeleteBuffers(1, &spriteVbo);
  glDeleteBuffers(1, &mergedVbo);
  glDeleteVertexArrays(1, &mergedVao);
  glDeleteVertexArrays(1, &spriteVao);
  glDeleteVertexArrays(1, &emptyVao);
  if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
  if (shadowTex) glDeleteTextures(1, &shadowTex);
  // Fences drew() has not waited for yet; deleting one does not block, even if its part is still
  // being drawn.
  for (GLsync f : partsInFlight) glDeleteSync(f);
}

// The reset at the end zeroes the names, so a second call does nothing and target() can call this
// on an entry it has just created.
void GlRenderer::Impl::freeTarget(GpuTarget& t) {
  if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
  if (t.color) glDeleteTextures(1, &t.color);
  if (t.depth) glDeleteRenderbuffers(1, &t.depth);
  t = {};
}

GLuint GlRenderer::Impl::compile(GLenum type, const std::string& body, const char* what) {
  // The version line has to come first in a shader, so the bodies leave it out. ES gives fragment
  // shaders no default float precision, hence the extra lines.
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

GLuint GlRenderer::Impl::program(const std::string& vs, const std::string& fs, const char* what) {
  // Both stages compile before either is checked, so one run logs the errors of both.
  GLuint v = compile(GL_VERTEX_SHADER, vs, what), f = compile(GL_FRAGMENT_SHADER, fs, what);
  if (!v || !f) {
    failed = true;
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // An attached shader is only marked here; GL frees it together with the program.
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

bool GlRenderer::Impl::init() {
  // render() comes through here each frame: a finished build returns at once, and a failed one is
  // not tried again.
  if (ready || failed) return ready;
  // Must be known before the first compile(), which picks the version line by it.
  es = !epoxy_is_desktop_gl();
  std::string common = kSkyCommon;
  meshProg = program(kMeshVs, common + kMeshFs, "mesh");
  shadowProg = program(kShadowVs, kShadowFs, "shadow");
  skyProg = program(kSkyVs, common + kSkyFs, "sky");
  spriteProg = program(kSpriteVs, common + kSpriteFs, "sprite");
  if (failed) return false;
  // The core profile wants a vertex array bound even for a shader without attributes, such as
  // kSkyVs.
  glGenVertexArrays(1, &emptyVao);
  glGenBuffers(1, &instanceVbo);
  glGenVertexArrays(1, &spriteVao);
  glGenBuffers(1, &spriteVbo);
  // glVertexAttribPointer stores the buffer bound at that moment in the bound vertex array, so
  // both binds come first.
  glBindVertexArray(spriteVao);
  glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), reinterpret_cast<void*>(offsetof(SpriteVertex, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), reinterpret_cast<void*>(offsetof(SpriteVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), reinterpret_cast<void*>(offsetof(SpriteVertex, color)));
  // The merged stream: world-space vertices, the per-object attributes
  // left to constant values.
  glGenVertexArrays(1, &mergedVao);
  glGenBuffers(1, &mergedVbo);
  glBindVertexArray(mergedVao);
  glBindBuffer(GL_ARRAY_BUFFER, mergedVbo);
  bindMeshVertexLayout();
  glBindVertexArray(0);
  ready = true;
  const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const std::string name = r ? r : "?";
  // Turns on the splitting in drawIndexed() and drawArrays() and the fences in drew().
  softwareRaster = name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos;
  engine.log().info("renderer: " + name);
  return true;
}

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
  // Runs on frames 120, 240 and so on, before any pass holds a pointer from gpuMesh().
  if (++g.frame % 120 == 0) g.purge();
  auto cams = scene.camerasByDepth();
  stats.cameras = static_cast<int>(cams.size());
  const RenderSettings& s = scene.settings();

  // One shadow map a frame, around the camera that draws the world to the screen.
  bool shadows = false;
  Mat4 lightVp(1.0f);
  Light* sun = scene.sun();
  // A scene without a sun still gets shadows; only a sun with its own flag off stops them.
  if (s.shadows && (!sun || sun->shadows)) {
    Camera* main = Camera::main(scene.world());
    // Without a main camera or a map the views are still drawn, just unshadowed.
    if (main && g.ensureShadowMap(s.shadowMapSize)) {
      lightVp = g.shadowMatrix(scene, *main);
      g.shadowPass(scene, lightVp, *main);
      shadows = true;
    }
  }
  for (Camera* c : cams) g.drawCamera(scene, *c, stats, shadows, lightVp);
  // Back to the window's framebuffer and full viewport, so later drawing in this context does not
  // land in a render texture.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glUseProgram(0);
  Vec2 sz = g.engine.input().screenSize();
  glViewport(0, 0, static_cast<GLsizei>(sz.x), static_cast<GLsizei>(sz.y));
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
}

}  // namespace zv
