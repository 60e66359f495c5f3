// Draws a mesh at its object's transform. Objects on layers a camera's culling
// mask leaves out are not drawn by that camera. Headless it just holds its data.
#pragma once

#include "platform/math/math.hpp"
#include "platform/object/component.hpp"
#include "platform/render/mesh.hpp"

namespace zv {

// How the surface is shaded.
enum class Surface {
  Lit = 0,       // sun, sky and ground ambient, fog
  Unlit = 1,     // its colour as it is (plus fog)
  Windows = 2,   // lit, with a procedural grid of windows on vertical faces
};

class MeshRenderer : public Component {
  ZV_COMPONENT(MeshRenderer)
 public:
  MeshRef mesh;
  Vec3 color{1.0f};          // multiplies the mesh's vertex colours
  float alpha = 1.0f;        // below 1 draws blended, after everything opaque
  Vec3 emissive{0.0f};       // added after lighting
  Surface surface = Surface::Lit;
  bool castShadows = true;
  // Windows: the spacing of the grid (x along the facade, y floors) and the
  // share of lit windows, 0..1.
  Vec2 windowSpacing{3.0f, 3.2f};
  float windowsLit = 0.25f;

  MeshRenderer() = default;
  explicit MeshRenderer(MeshRef m, Vec3 c = Vec3(1.0f)) : mesh(std::move(m)), color(c) {}

  // The mesh's bounds in world space (an axis-aligned box around it).
  Bounds worldBounds() const;
  // Sets the mesh by primitive name ("box", "sphere", ...); scripts use it.
  void setMeshByName(std::string name);

  void onEnable() override;
  void onDisable() override;

 private:
  // worldBounds() is asked for every frame by every camera; most objects
  // never move, so keep it until the transform or the mesh changes.
  mutable Bounds cachedBounds_;
  mutable unsigned cachedVersion_ = 0;
  mutable const Mesh* cachedMesh_ = nullptr;
  // The render system that lists it, by its number (see RenderSystem).
  friend class RenderSystem;
  unsigned listedBy_ = 0;
};

}  // namespace zv
