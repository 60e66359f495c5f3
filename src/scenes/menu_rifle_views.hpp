// The gun shop's rifles on screen: a still side picture of each rifle and the
// shown rifle turning slowly, each drawn by its own camera into a texture
// that the shop's panel shows. The rifles stand in a small lit studio far
// below the menu, on layers no other camera draws.
#pragma once

#include <vector>

#include "platform/object/component.hpp"
#include "platform/render/render_texture.hpp"

namespace zv {
class RawImage;
class World;
}  // namespace zv
class GunsSelection;

// Turns the rifle models of the shop about their upright axis and hands the
// cameras' textures to the panel's images once the renderer has made them.
class RifleTurntable : public zv::Component {
  ZV_COMPONENT(RifleTurntable)
 public:
  float degreesPerSecond = 24.0f;
  std::vector<zv::Ref<zv::GameObject>> models;
  zv::RenderTextureRef modelTexture;
  zv::Ref<zv::RawImage> modelView;
  std::vector<zv::RenderTextureRef> pictures;  // rifles 1-3
  zv::Ref<GunsSelection> shop;

  void update() override;

 private:
  float angle_ = 0.0f;
};

struct RifleViews {
  std::vector<zv::GameObject*> models;  // the turning rifles 1-3 (one shown at a time)
  RifleTurntable* turntable = nullptr;
};

// Builds the studio with the three still rifles and the three turning ones.
// `modelView` is the panel image that shows the turning rifle.
RifleViews buildRifleViews(zv::World& world, zv::RawImage& modelView, GunsSelection& shop);
