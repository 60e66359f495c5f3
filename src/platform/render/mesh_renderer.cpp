/*
 * Turns a mesh's local bounds into a world-space box, kept until the mesh pointer or the
 * transform's version changes, and keeps the component in its world's render list from enable to
 * disable.
 */
#include "platform/render/mesh_renderer.hpp"

#include "platform/engine/engine.hpp"
#include "platform/object/register.hpp"
#include "platform/render/render_system.hpp"

namespace zv {

ZV_REGISTER_AS(zv::MeshRenderer, "MeshRenderer") {
  b.op("setMeshByName", &MeshRenderer::setMeshByName);
  b.field("color", &MeshRenderer::color);
  b.field("alpha", &MeshRenderer::alpha);
  b.field("emissive", &MeshRenderer::emissive);
  b.field("surface", &MeshRenderer::surface);
  b.field("castShadows", &MeshRenderer::castShadows);
  b.field("windowSpacing", &MeshRenderer::windowSpacing);
  b.field("windowsLit", &MeshRenderer::windowsLit);
}

Bounds MeshRenderer::worldBounds() const {
  Bounds out;
  if (!mesh) {
    out.min = out.max = transform().position();
    return out;
  }
  // Both keys must match: swapping the mesh leaves the version alone, and moving the object leaves
  // the pointer alone.
  if (cachedMesh_ == mesh.get() && cachedVersion_ == transform().version()) return cachedBounds_;
  const Bounds& b = mesh->bounds();
  const Mat4& m = transform().localToWorld();
  // The box around the transformed box: centre moves, extents go through |M|.
  Vec3 c = Vec3(m * Vec4(b.center(), 1.0f));
  Vec3 e = b.size() * 0.5f;
  Vec3 ext(0.0f);
  // m[j][i] is column j, row i, so each world axis sums what the three local half-extents can add
  // to it. A unit box turned 45 degrees about y gets x = 0.5 * 0.707 + 0.5 * 0.707, about 0.707.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) ext[i] += std::abs(m[j][i]) * e[j];
  out.min = c - ext;
  out.max = c + ext;
  cachedBounds_ = out;
  cachedVersion_ = transform().version();
  cachedMesh_ = mesh.get();
  return out;
}

void MeshRenderer::setMeshByName(std::string name) {
  if (MeshRef m = meshes::byName(name)) mesh = std::move(m);
  else engine().log().warning("MeshRenderer: no mesh named '" + name + "'");
}

void MeshRenderer::onEnable() { renderSystem(world()).add(this); }
void MeshRenderer::onDisable() {
  if (auto* rs = world().findSystem<RenderSystem>()) rs->remove(this);
}

}  // namespace zv
