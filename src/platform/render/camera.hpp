// A camera: a view of the world from its object's transform (looking along
// +z, y up). Field of view is vertical, in degrees; narrowing it zooms in.
// Cameras draw in ascending depth order; a camera that clears depth only
// draws over the ones before it (a held model drawn over the world). Screen
// points are pixels from the bottom-left, z = distance along the view
// direction in world units, matching the input's touch positions.
#pragma once

#include <cstdint>

#include "platform/math/math.hpp"
#include "platform/object/component.hpp"
#include "platform/render/render_texture.hpp"

namespace zv {

enum class CameraClear { Sky = 0, SolidColor = 1, DepthOnly = 2, Nothing = 3 };

struct Ray {
  Vec3 origin{0.0f};
  Vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
  Vec3 at(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
  ZV_COMPONENT(Camera)
 public:
  float fieldOfView = 60.0f;   // vertical, degrees; clamped to 0.5..170 when used
  float nearClip = 0.3f;       // world units
  float farClip = 2000.0f;
  // Narrow views push the near plane out (nothing within a few metres is seen
  // through a scope anyway) so the depth buffer stays exact far away; the
  // near plane grows with the zoom, up to this distance. 0 turns it off.
  float zoomNearLimit = 4.0f;
  float depth = 0.0f;          // draw order, lower first
  CameraClear clearFlags = CameraClear::Sky;
  Vec3 backgroundColor{0.19f, 0.3f, 0.47f};  // SolidColor
  uint32_t cullingMask = 0xffffffffu;        // bit n draws objects on layer n
  bool orthographic = false;
  float orthographicSize = 50.0f;            // half the view height, world units
  Vec4 viewportRect{0.0f, 0.0f, 1.0f, 1.0f}; // x, y, w, h as fractions of the target
  RenderTextureRef targetTexture;            // null: the screen

  // The enabled camera tagged "MainCamera", else the first enabled camera
  // drawing to the screen with the lowest depth; null when there is none.
  static Camera* main(const World& world);

  // Target size in pixels (the texture, else the screen), then this camera's
  // part of it.
  Vec2 targetSize() const;
  Vec4 pixelRect() const;  // x, y, w, h
  float aspect() const;
  float effectiveNearClip() const;

  Mat4 viewMatrix() const;
  Mat4 projectionMatrix() const;
  Mat4 viewProjection() const { return projectionMatrix() * viewMatrix(); }

  Vec3 worldToScreenPoint(const Vec3& world) const;
  Vec3 worldToViewportPoint(const Vec3& world) const;  // 0..1 across the camera's rect
  // z is the distance in front of the camera.
  Vec3 screenToWorldPoint(const Vec3& screen) const;
  Vec3 viewportToWorldPoint(const Vec3& viewport) const;
  Ray screenPointToRay(const Vec2& screen) const;
  Ray viewportPointToRay(const Vec2& viewport) const;

  void onEnable() override;
  void onDisable() override;
};

}  // namespace zv
