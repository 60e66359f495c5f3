// The sun's shadow map: a depth texture of up to 4096 texels square, drawn
// once a frame from the sun around what the main camera looks at (within the
// scene's shadow distance, in world units).
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/render/camera.hpp"
#include "platform/render/gl_renderer_impl.hpp"

namespace zv {

using namespace gl;

bool GlRenderer::Impl::ensureShadowMap(int size) {
  size = std::clamp(size, 256, 4096);
  if (shadowFbo && shadowSize == size) return true;
  if (shadowTex) glDeleteTextures(1, &shadowTex);
  if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
  shadowSize = size;
  glGenTextures(1, &shadowTex);
  glBindTexture(GL_TEXTURE_2D, shadowTex);
  // Sixteen bits of depth are 1.2 cm steps over the light box's 800 m: the
  // casters' offset (four steps) and the lookup's normal offset (a texel or
  // more) keep surfaces clear of their own shadow as with 24 bits, at half
  // the memory (8 MB at 2048).
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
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

// Distance along a ray to the first renderer's box it meets, else to the
// ground (the scene's ground level), else the far plane. Boxes around the eye
// do not count, and neither do boxes wider than the shadow distance (a merged
// district of the city): where the ray enters one of those says nothing about
// what the view is centred on, which lies somewhere inside.
float GlRenderer::Impl::firstHit(const RenderSystem& scene, const Camera& cam, const Vec3& eye, const Vec3& dir) {
  const RenderSettings& s = scene.settings();
  float best = cam.farClip;
  if (dir.y < -1e-6f && eye.y > s.groundLevel) best = std::min(best, (s.groundLevel - eye.y) / dir.y);
  const float widest = std::max(s.shadowDistance, 1.0f);
  Vec3 inv(1.0f / (std::abs(dir.x) > 1e-8f ? dir.x : 1e-8f), 1.0f / (std::abs(dir.y) > 1e-8f ? dir.y : 1e-8f),
           1.0f / (std::abs(dir.z) > 1e-8f ? dir.z : 1e-8f));
  for (const MeshRenderer* r : scene.meshRenderers()) {
    if (!r->mesh || !(cam.cullingMask & (1u << static_cast<unsigned>(r->gameObject().layer())))) continue;
    Bounds b = r->worldBounds();
    if (glm::all(glm::greaterThanEqual(eye, b.min)) && glm::all(glm::lessThanEqual(eye, b.max))) continue;
    if (std::max(b.max.x - b.min.x, b.max.z - b.min.z) > widest) continue;
    Vec3 t0 = (b.min - eye) * inv, t1 = (b.max - eye) * inv;
    Vec3 lo = glm::min(t0, t1), hi = glm::max(t0, t1);
    float enter = std::max({lo.x, lo.y, lo.z}), leave = std::min({hi.x, hi.y, hi.z});
    if (leave >= enter && enter > 0.0f) best = std::min(best, enter);
  }
  return best;
}

// The light's view: an orthographic box around the point the main camera
// looks at, snapped to whole shadow-map texels so it does not crawl.
Mat4 GlRenderer::Impl::shadowMatrix(const RenderSystem& scene, const Camera& cam) {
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

void GlRenderer::Impl::shadowPass(RenderSystem& scene, const Mat4& lightVp, const Camera& main) {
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
  // A caster casts with the stand-in the main camera sees it with (by its
  // distance: casters behind the camera throw their shadows into the view).
  const Vec3 eye = main.transform().position();
  const float pixelsPerUnit = main.pixelRect().w * 0.5f /
                              std::tan(0.5f * std::clamp(main.fieldOfView, 0.5f, 170.0f) * kDeg2Rad);
  gather(scene, 0xffffffffu,
         [&](const Vec3& c, float r) {
           if (!sphereVisible(planes, c, r)) return -1.0f;
           return r * pixelsPerUnit / std::max(glm::length(c - eye), 1e-3f);
         },
         true, nullptr, Vec3(0.0f));
  glUseProgram(shadowProg);
  glUniformMatrix4fv(glGetUniformLocation(shadowProg, "uViewProj"), 1, GL_FALSE, glm::value_ptr(lightVp));
  drawBatches(scene.settings(), nullptr);
  glDisable(GL_POLYGON_OFFSET_FILL);
}

}  // namespace zv
