// One camera's view: opaque meshes batched by mesh near to far, the sky
// where nothing opaque was drawn, blended meshes far to near, then lines and
// particles as camera-facing sprites.
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/render/camera.hpp"
#include "platform/render/gl_renderer_impl.hpp"
#include "platform/render/line_renderer.hpp"

namespace zv {

using namespace gl;

// Bakes each instance's transform and colour into world-space vertices, so different meshes can
// share one draw. Emissive and params stay constant for a whole draw, so instances are grouped by
// them.
void GlRenderer::Impl::mergeBatch(const Batch& b) {
  for (const InstanceData& d : b.items) {
    Merged* into = nullptr;
    for (Merged& m : merged)
      if (m.emissive == d.emissive && m.params == d.params) into = &m;
    if (!into) {
      merged.push_back({d.emissive, d.params, {}, 0, 0});
      // Taken again after the push, which may have moved the whole list.
      into = &merged.back();
    }
    // The same sums the mesh shader does with the model matrix.
    const glm::mat3 m3(d.model);
    // Dividing by the squared column lengths before applying the matrix gives the
    // inverse-transpose direction without an inverse. With scale (2, 1, 1), normal (0.71, 0.71, 0)
    // becomes (0.18, 0.71, 0) and then (0.35, 0.71, 0), still square to the stretched surface. The
    // floor avoids dividing by zero on an axis scaled flat.
    const Vec3 s2 = glm::max(Vec3(glm::dot(m3[0], m3[0]), glm::dot(m3[1], m3[1]), glm::dot(m3[2], m3[2])), Vec3(1e-12f));
    const Vertex* vs = b.mesh->vertices().data();
    for (const Vertex* v = vs; v != vs + b.count; ++v)
      into->vertices.push_back({Vec3(d.model * Vec4(v->position, 1.0f)), m3 * (v->normal / s2), v->color * d.color});
    into->triangles += b.triangles;
    ++into->objects;
  }
}

// Packs the groups one after another into a single vertex buffer and issues one draw for each
// group that has vertices.
void GlRenderer::Impl::drawMerged(RenderStats* stats) {
  size_t bytes = 0;
  for (const Merged& m : merged) bytes += m.vertices.size() * sizeof(Vertex);
  if (bytes == 0) return;
  glBindVertexArray(mergedVao);
  glBindBuffer(GL_ARRAY_BUFFER, mergedVbo);
  if (bytes > mergedCapacity) {
    // At least doubles, so a slowly growing scene does not reallocate every frame: with room for
    // 1000 bytes, a need of 1200 gives 2000 and a need of 5000 gives 5000.
    mergedCapacity = std::max(bytes, mergedCapacity * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mergedCapacity), nullptr, GL_STREAM_DRAW);
  }
  setInstanceArrays(false);
  GLint first = 0;
  for (const Merged& m : merged) {
    if (m.vertices.empty()) continue;
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(first) * static_cast<GLintptr>(sizeof(Vertex)),
                    static_cast<GLsizeiptr>(m.vertices.size() * sizeof(Vertex)), m.vertices.data());
    InstanceData d;
    // The vertices already hold world positions and tinted colours, so the model matrix is
    // identity and the colour white; anything else would apply twice.
    d.model = Mat4(1.0f);
    d.color = Vec4(1.0f);
    d.emissive = m.emissive;
    d.params = m.params;
    setConstantInstance(d);
    drawArrays(first, static_cast<GLsizei>(m.vertices.size()));
    // Counted in vertices, while the upload offset above is in bytes. After a group of 36 vertices
    // the next one starts at vertex 36, at byte 36 * sizeof(Vertex).
    first += static_cast<GLint>(m.vertices.size());
    if (stats) {
      ++stats->drawCalls;
      stats->objectsDrawn += m.objects;
      stats->triangles += m.triangles;
    }
  }
  glBindVertexArray(0);
}

// Draws what gather() left in the batches in two passes: mergeable ones baked together first, then
// the others mesh by mesh. Both loops ask mergeable() the same question, so each batch is drawn
// exactly once.
void GlRenderer::Impl::drawBatches(const RenderSettings& s, RenderStats* stats) {
  const bool instancing = s.instancing;
  for (Merged& m : merged) {
    // The groups and their vertex storage are kept for reuse. A group nothing joins this time
    // stays empty and is skipped when drawing.
    m.vertices.clear();
    m.triangles = 0;
    m.objects = 0;
  }
  for (auto& [id, b] : batches)
    if (!b.items.empty() && mergeable(s, b)) mergeBatch(b);
  drawMerged(stats);
  for (auto& [id, b] : batches) {
    if (b.items.empty() || mergeable(s, b)) continue;
    glBindVertexArray(b.gpu->vao);
    // The figures count a batch's calls as a GPU gets them, whatever parts
    // a software rasteriser gets them in.
    if (instancing) {
      uploadInstances(b.items);
      setInstanceArrays(true);
      drawIndexed(*b.gpu, b.count, static_cast<long>(b.items.size()));
      if (stats) ++stats->drawCalls;
    } else {
      setInstanceArrays(false);
      for (const InstanceData& d : b.items) {
        setConstantInstance(d);
        drawIndexed(*b.gpu, b.count, 0);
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

// The program must already be in use, since glUniform writes to the current one. A name the
// program lacks gives location -1, which GL ignores, so one helper can serve the mesh, sky and
// sprite programs.
void GlRenderer::Impl::setSkyUniforms(GLuint prog, const RenderSystem& scene) {
  const RenderSettings& s = scene.settings();
  glUniform3fv(glGetUniformLocation(prog, "uSkyZenith"), 1, glm::value_ptr(s.skyZenith));
  glUniform3fv(glGetUniformLocation(prog, "uSkyHorizon"), 1, glm::value_ptr(s.skyHorizon));
  glUniform3fv(glGetUniformLocation(prog, "uSkyGround"), 1, glm::value_ptr(s.skyGround));
  Vec3 sd = scene.sunDirection(), sc = scene.sunColor();
  glUniform3fv(glGetUniformLocation(prog, "uSunDir"), 1, glm::value_ptr(sd));
  glUniform3fv(glGetUniformLocation(prog, "uSunColor"), 1, glm::value_ptr(sc));
}

// Order matters here: clear, opaque meshes, sky, blended meshes, then sprites. Each later step
// tests against the depth the opaque meshes wrote.
void GlRenderer::Impl::drawCamera(RenderSystem& scene, Camera& cam, RenderStats& stats, bool shadowsReady, const Mat4& lightVp) {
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
  // glClear ignores the viewport, so without the scissor a camera covering part of the target
  // would wipe all of it.
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, y, w, h);
  // The mask also governs glClear: with depth writes off, the depth clear below would do nothing.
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
           // -1 marks an object to leave out; otherwise the result is its radius in pixels.
           if (!sphereVisible(planes, c, r)) return -1.0f;
           // An orthographic view shows things at one size whatever the distance. In perspective,
           // with a view 1080 pixels high at 60 degrees, one unit at distance 1 spans about 935
           // pixels, so a radius of 0.5 at 1000 units is 0.47 pixels; at 6 degrees it is about
           // 5.2.
           float d = cam.orthographic ? 1.0f : std::max(glm::dot(c - camPos, fwd), 1e-3f);
           float pixels = r * pixelsPerUnit / d;
           return minRadius > 0.0f && pixels < minRadius ? -1.0f : pixels;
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
  // Cameras that draw to a texture or clear only depth go without shadows, even when the shadow
  // map is ready.
  bool shadowsHere = shadowsReady && !cam.targetTexture && cam.clearFlags != CameraClear::DepthOnly;
  glUniform1i(glGetUniformLocation(meshProg, "uShadowOn"), shadowsHere ? 1 : 0);
  // Maps the light's clip range of -1..1 to the 0..1 used for texture lookup and depth: -1 * 0.5 +
  // 0.5 = 0 and 1 * 0.5 + 0.5 = 1. The scale has to apply first, so it stands on the right.
  Mat4 bias = glm::translate(Mat4(1.0f), Vec3(0.5f)) * glm::scale(Mat4(1.0f), Vec3(0.5f));
  Mat4 shadowM = bias * lightVp;
  glUniformMatrix4fv(glGetUniformLocation(meshProg, "uShadowMatrix"), 1, GL_FALSE, glm::value_ptr(shadowM));
  glUniform1f(glGetUniformLocation(meshProg, "uShadowTexel"), 1.0f / static_cast<float>(std::max(shadowSize, 1)));
  // The light's box is orthographic: its width is 2 / the length of the
  // matrix's first row (its x scale alone shrinks with the sun's heading).
  const float xScale = glm::length(Vec3(lightVp[0][0], lightVp[1][0], lightVp[2][0]));
  // World size of one shadow texel. A row length of 0.01 means a box 200 units wide, which over
  // 2048 texels is about 0.1 units each.
  const float texelWorld = 2.0f / std::max(xScale, 1e-6f) / static_cast<float>(std::max(shadowSize, 1));
  glUniform1f(glGetUniformLocation(meshProg, "uShadowNormalOffset"), texelWorld);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, shadowsHere ? shadowTex : 0);
  glUniform1i(glGetUniformLocation(meshProg, "uShadowMap"), 0);
  drawBatches(s, &stats);
  // Only where nothing opaque was drawn: far cheaper than shading the whole
  // view for the sky and then covering most of it with buildings.
  if (cam.clearFlags == CameraClear::Sky) drawSky(scene, cam);

  // Blended meshes, far to near, over everything opaque.
  if (!blended.empty()) {
    // Replaces the sort key with depth along the view direction, measured at the centre of the
    // bounds. Objects are ordered whole, not triangle by triangle.
    for (auto& [d, r] : blended) d = glm::dot(r->worldBounds().center() - camPos, cam.transform().forward());
    std::sort(blended.begin(), blended.end(), [](auto& a, auto& b) { return a.first > b.first; });
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Blended surfaces are still hidden by opaque ones, but leave no depth of their own that would
    // cut out something drawn after them.
    glDepthMask(GL_FALSE);
    setInstanceArrays(false);
    for (auto& [d, r] : blended) {
      const GpuMesh* g = gpuMesh(r->mesh);
      glBindVertexArray(g->vao);
      // Which arrays are enabled belongs to the bound vertex array object, so this is repeated
      // after every bind.
      setInstanceArrays(false);
      setConstantInstance(instanceOf(*r));
      glDrawElements(GL_TRIANGLES, g->count, g->indexType, nullptr);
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

// Draws one triangle with depth testing on and depth writes off, so pixels already covered by
// nearer opaque meshes keep their colour.
void GlRenderer::Impl::drawSky(RenderSystem& scene, Camera& cam) {
  const Transform& t = cam.transform();
  float ty = cam.orthographic ? 0.0f : std::tan(0.5f * std::clamp(cam.fieldOfView, 0.5f, 170.0f) * kDeg2Rad);
  // Right and up are scaled to half the view's width and height at distance 1: at 60 degrees and
  // 16:9 their lengths are about 1.03 and 0.58. An orthographic camera gets zero for both, leaving
  // only the forward direction.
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
  // The setting is the full width of the disc in degrees, so half of it is the angle from centre
  // to edge: 2 degrees gives cos(1°), about 0.9998.
  glUniform1f(glGetUniformLocation(skyProg, "uSunCos"), std::cos(0.5f * scene.settings().sunDiscSize * kDeg2Rad));
  glBindVertexArray(emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
}

// Collects lines and particles into one vertex list and draws it with a single call. List order is
// blending order, so particles go over lines whatever their depths. Depth testing is left on from
// drawCamera().
void GlRenderer::Impl::drawSprites(RenderSystem& scene, Camera& cam, const Mat4& vp, RenderStats& stats) {
  sprites.clear();
  const Transform& t = cam.transform();
  Vec3 camPos = t.position(), right = t.right(), up = t.up(), fwd = t.forward();
  auto quad = [&](const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec4& col, bool soft) {
    Vec2 uv[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    // Particles run from -1 to 1 around their centre; a line has the centre value at every corner,
    // so its coordinates do not vary across the ribbon.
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
    // Each pair of neighbouring points makes its own quad, so four points give up to three, with
    // nothing added to fill the corners.
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
      Vec3 a = pts[i], b = pts[i + 1];
      Vec3 seg = b - a;
      if (glm::length(seg) < 1e-6f) continue;
      // Square to both the segment and the sight line to its middle, which turns the ribbon's flat
      // side to the camera. A segment pointing straight at the camera gives zero, which cannot be
      // normalised, so the camera's right is used instead.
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
      // Holds a pointer into the emitter's own list, so the particles must not be added to or
      // removed until the quads below are built.
      parts.push_back({d, {&p, add}});
    }
  }
  std::sort(parts.begin(), parts.end(), [](auto& a, auto& b) { return a.first > b.first; });
  for (auto& [d, q] : parts) {
    float h = q.p->sizeNow * 0.5f;
    Vec3 r = right * h, u = up * h, c = q.p->position;
    Vec4 col = q.p->colorNow;
    col.w = std::clamp(col.w, 0.0f, 1.0f);
    // The sign of alpha carries the glow flag to the shader: 0.5 becomes -0.5. The floor keeps a
    // fully faded particle at -0.001, since zero would lose the sign.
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
  // A ribbon's winding depends on which way its segment runs across the view, so culling would
  // drop some of them.
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // The source colour is added in full and alpha only sets how much of the background is removed:
  // output alpha 0 adds light, 1 covers. That lets glowing and covering sprites share one draw and
  // keep their sorted order.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(sprites.size()));
  stats.drawCalls += 1;
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

}  // namespace zv
