/*
 * Turns a camera's transform and lens settings into matrices, and converts points and rays between
 * world, viewport (0..1) and screen pixels. The screen versions only shift and scale by
 * pixelRect() and leave the rest to the viewport versions. Both directions share the same clamped
 * field of view, near plane and aspect, so a change to one side must be made to the other or
 * picking drifts from the picture. Enabled cameras are listed in the RenderSystem, where main()
 * looks for them.
 */
#include "platform/render/camera.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/engine.hpp"
#include "platform/object/register.hpp"
#include "platform/render/render_system.hpp"

namespace zv {

ZV_REGISTER_AS(zv::Camera, "Camera") {
  b.field("fieldOfView", &Camera::fieldOfView);
  b.field("nearClip", &Camera::nearClip);
  b.field("farClip", &Camera::farClip);
  b.field("zoomNearLimit", &Camera::zoomNearLimit);
  b.field("depth", &Camera::depth);
  b.field("clearFlags", &Camera::clearFlags);
  b.field("backgroundColor", &Camera::backgroundColor);
  b.field("orthographic", &Camera::orthographic);
  b.field("orthographicSize", &Camera::orthographicSize);
}

namespace {
float fovClamped(float f) { return std::clamp(f, 0.5f, 170.0f); }
}

Camera* Camera::main(const World& world) {
  auto* rs = world.findSystem<RenderSystem>();
  if (!rs) return nullptr;
  Camera* best = nullptr;
  for (Camera* c : rs->cameras()) {
    if (!c->isActiveAndEnabled()) continue;
    if (c->compareTag("MainCamera")) return c;
    // The strict comparison keeps the earlier camera when depths are equal. A tagged camera has
    // already returned above, even one that draws to a texture.
    if (!c->targetTexture && (!best || c->depth < best->depth)) best = c;
  }
  return best;
}

Vec2 Camera::targetSize() const {
  if (targetTexture) return {static_cast<float>(targetTexture->width()), static_cast<float>(targetTexture->height())};
  Vec2 s = engine().input().screenSize();
  return {std::max(s.x, 1.0f), std::max(s.y, 1.0f)};
}

Vec4 Camera::pixelRect() const {
  Vec2 s = targetSize();
  Vec4 r = glm::clamp(viewportRect, Vec4(0.0f), Vec4(1.0f));
  // At least one pixel each way, so aspect() and the screen conversions never divide by zero.
  return {r.x * s.x, r.y * s.y, std::max(r.z * s.x, 1.0f), std::max(r.w * s.y, 1.0f)};
}

float Camera::aspect() const {
  Vec4 r = pixelRect();
  return r.z / r.w;
}

float Camera::effectiveNearClip() const {
  float n = std::max(nearClip, 1e-3f);
  if (orthographic || zoomNearLimit <= n) return n;
  // Magnification relative to a 60 degree view. At 10 degrees it is about 6.6, moving a near plane
  // of 0.3 out to 1.98; at 4 degrees it is 16.5, and 4.96 is cut to the limit of 4.
  float zoom = std::tan(30.0f * kDeg2Rad) / std::tan(0.5f * fovClamped(fieldOfView) * kDeg2Rad);
  if (zoom <= 1.0f) return n;
  return std::min(n * zoom, zoomNearLimit);
}

Mat4 Camera::viewMatrix() const {
  // The world looks along +z; GL's eye space looks along -z, so mirror z.
  const Transform& t = transform();
  Mat4 camToWorld = glm::translate(Mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
  return glm::scale(Mat4(1.0f), Vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(camToWorld);
}

Mat4 Camera::projectionMatrix() const {
  float n = effectiveNearClip();
  // Keeps the depth range above zero when the far plane is set at or before the near one.
  float f = std::max(farClip, n + 0.01f);
  if (orthographic) {
    float h = std::max(orthographicSize, 1e-3f), w = h * aspect();
    return glm::ortho(-w, w, -h, h, n, f);
  }
  return glm::perspective(fovClamped(fieldOfView) * kDeg2Rad, aspect(), n, f);
}

Vec3 Camera::worldToViewportPoint(const Vec3& world) const {
  Vec4 clip = viewProjection() * Vec4(world, 1.0f);
  // In perspective, w is the distance along the view direction. Behind the camera it is negative
  // and x and y come out flipped, so callers must check the sign of the returned z.
  float w = std::abs(clip.w) < 1e-8f ? 1e-8f : clip.w;
  Vec3 ndc = Vec3(clip) / w;
  float dist = glm::dot(world - transform().position(), transform().forward());
  return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, dist};
}

Vec3 Camera::worldToScreenPoint(const Vec3& world) const {
  Vec3 v = worldToViewportPoint(world);
  Vec4 r = pixelRect();
  return {r.x + v.x * r.z, r.y + v.y * r.w, v.z};
}

Ray Camera::viewportPointToRay(const Vec2& vp) const {
  const Transform& t = transform();
  Vec2 ndc = vp * 2.0f - Vec2(1.0f);
  float n = effectiveNearClip();
  Ray ray;
  if (orthographic) {
    float h = std::max(orthographicSize, 1e-3f);
    Vec3 local(ndc.x * h * aspect(), ndc.y * h, n);
    ray.origin = t.position() + t.rotation() * local;
    ray.direction = t.forward();
    return ray;
  }
  // Worked out from the field of view rather than an inverted matrix, which
  // loses digits with a far plane thousands of near planes away.
  float ty = std::tan(0.5f * fovClamped(fieldOfView) * kDeg2Rad);
  // The z of 1 makes this a step of one unit of depth, so scaling by n puts the origin on the near
  // plane, also off centre.
  Vec3 local(ndc.x * ty * aspect(), ndc.y * ty, 1.0f);
  ray.origin = t.position() + t.rotation() * (local * n);
  ray.direction = glm::normalize(t.rotation() * local);
  return ray;
}

Ray Camera::screenPointToRay(const Vec2& screen) const {
  Vec4 r = pixelRect();
  return viewportPointToRay({(screen.x - r.x) / r.z, (screen.y - r.y) / r.w});
}

Vec3 Camera::viewportToWorldPoint(const Vec3& vp) const {
  const Transform& t = transform();
  Vec2 ndc = Vec2(vp) * 2.0f - Vec2(1.0f);
  if (orthographic) {
    float h = std::max(orthographicSize, 1e-3f);
    return t.position() + t.rotation() * Vec3(ndc.x * h * aspect(), ndc.y * h, vp.z);
  }
  float ty = std::tan(0.5f * fovClamped(fieldOfView) * kDeg2Rad);
  // vp.z is depth along the view direction, not length along the ray, which makes this the inverse
  // of worldToViewportPoint().
  return t.position() + t.rotation() * (Vec3(ndc.x * ty * aspect(), ndc.y * ty, 1.0f) * vp.z);
}

Vec3 Camera::screenToWorldPoint(const Vec3& screen) const {
  Vec4 r = pixelRect();
  return viewportToWorldPoint({(screen.x - r.x) / r.z, (screen.y - r.y) / r.w, screen.z});
}

void Camera::onEnable() { renderSystem(world()).add(this); }
void Camera::onDisable() {
  if (auto* rs = world().findSystem<RenderSystem>()) rs->remove(this);
}

}  // namespace zv
