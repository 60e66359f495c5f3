/*
 * Sets up the shop's rifle studio and keeps its pictures flowing to the menu. buildRifleViews runs
 * once: it places the models, gives the cameras their render textures and stores both in a
 * RifleTurntable. From then on the turntable's update turns the models and passes the texture
 * handles to the panel's image and the shop's sprites. Layers keep the views apart, since each
 * studio camera draws a single layer.
 */
#include "scenes/menu_rifle_views.hpp"

#include <cmath>
#include <string>

#include "assets/rifles.hpp"
#include "core/game_layers.hpp"
#include "menus/guns_selection.hpp"
#include "platform/engine/engine.hpp"
#include "platform/object/register.hpp"
#include "platform/object/world.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/light.hpp"
#include "platform/ui/image.hpp"

namespace {

// Far below the menu, where nothing else stands.
constexpr zv::Vec3 kStudio{0.0f, -500.0f, 0.0f};
constexpr int kPictureLayers[3] = {layer::ShopPicture1, layer::ShopPicture2, layer::ShopPicture3};

// Recursive because a layer belongs to one object. A child part left on another layer would be
// missing from the picture.
void setLayerAll(zv::GameObject& g, int l) {
  g.setLayer(l);
  for (zv::GameObject* c : g.children()) setLayerAll(*c, l);
}

// A rifle rig's receiver sits at its origin with the barrel along +z; this
// centres the whole rifle on its mount.
constexpr float kRifleMiddle = 0.3f;

zv::GameObject& mountedRifle(zv::World& w, const std::string& name, int rifle, zv::Vec3 at, int onLayer) {
  zv::GameObject& mount = w.create(name);
  mount.transform().setPosition(at);
  zv::GameObject& r = zv::rifle(rifle).buildModel(w, &mount);
  // The model is shifted and the mount is what turns, so the rifle spins about its middle and not
  // about its receiver.
  r.transform().setLocalPosition({0.0f, 0.0f, -kRifleMiddle});
  setLayerAll(mount, onLayer);
  return mount;
}

zv::Camera& studioCamera(zv::World& w, const std::string& name, zv::Vec3 target, float distance, int onLayer,
                         int width, int height, float fov) {
  zv::GameObject& g = w.create(name);
  // From the rifle's right side, a little above and ahead.
  g.transform().setPosition(target + zv::Vec3{distance, distance * 0.22f, distance * 0.18f});
  g.transform().lookAt(target);
  zv::Camera& cam = g.addComponent<zv::Camera>();
  cam.fieldOfView = fov;
  cam.nearClip = 0.05f;
  // The far plane stays close: 1.75 * 3 = 5.25 units for the turning view and 1.45 * 3 = 4.35 for
  // the stills, far less than the 20 units between stands.
  cam.farClip = distance * 3.0f;
  cam.depth = -20.0f;
  cam.clearFlags = zv::CameraClear::SolidColor;
  cam.backgroundColor = {0.09f, 0.11f, 0.14f};
  cam.cullingMask = layer::bit(onLayer);
  cam.targetTexture = std::make_shared<zv::RenderTexture>(width, height);
  return cam;
}

}  // namespace

void RifleTurntable::update() {
  // Unscaled time keeps the rifles turning while the game's time is stopped. The remainder keeps
  // the angle small: 359.8 + 0.4 becomes 0.2. All models share it, so a newly shown rifle
  // continues from the same pose.
  angle_ = std::fmod(angle_ + degreesPerSecond * zv::gameTime().unscaledDeltaTime(), 360.0f);
  for (auto& m : models)
    if (zv::GameObject* g = m.get()) g->transform().setLocalEulerAngles({0.0f, angle_, 0.0f});
  if (zv::RawImage* img = modelView.get())
    if (modelTexture) img->texture = static_cast<unsigned>(modelTexture->nativeHandle());
  // The shop's sprites are filled only after buildRifleViews returns, so the loop is bounded by
  // both lists and does nothing while either is empty.
  if (GunsSelection* s = shop.get())
    for (size_t i = 0; i < pictures.size() && i < s->gunsprites.size(); ++i)
      if (pictures[i]) s->gunsprites[i].texture = static_cast<unsigned>(pictures[i]->nativeHandle());
}

ZV_REGISTER(RifleTurntable) { b.field("degreesPerSecond", &RifleTurntable::degreesPerSecond); }

RifleViews buildRifleViews(zv::World& w, zv::RawImage& modelView, GunsSelection& shop) {
  zv::World::BuildScope scope(w);
  RifleViews out;

  zv::GameObject& lightObj = w.create("StudioLight");
  lightObj.transform().setEulerAngles({40.0f, -60.0f, 0.0f});
  zv::Light& light = lightObj.addComponent<zv::Light>();
  light.shadows = false;
  light.intensity = 1.1f;

  zv::GameObject& table = w.create("RifleTurntable");
  RifleTurntable& turn = table.addComponent<RifleTurntable>();

  // The turning rifles share one spot and one camera; the shop shows one.
  const zv::Vec3 spot = kStudio;
  for (int i = 0; i < 3; ++i) {
    zv::GameObject& m = mountedRifle(w, "RifleModel" + std::to_string(i + 1), i, spot, layer::ShopModel);
    // All three stand on the same spot, so they start hidden and only one should be active at a
    // time.
    m.setActive(false);
    out.models.push_back(&m);
    turn.models.emplace_back(&m);
  }
  turn.modelTexture = studioCamera(w, "RifleModelCamera", spot, 1.75f, layer::ShopModel, 768, 384, 34.0f).targetTexture;
  turn.modelView = &modelView;

  // The still pictures stand apart, each seen only by its own camera.
  for (int i = 0; i < 3; ++i) {
    const zv::Vec3 at = kStudio + zv::Vec3{0.0f, 0.0f, 20.0f * static_cast<float>(i + 1)};
    zv::GameObject& still = mountedRifle(w, "RiflePicture" + std::to_string(i + 1), i, at, kPictureLayers[i]);
    still.transform().setEulerAngles({0.0f, -20.0f, 0.0f});
    turn.pictures.push_back(
        studioCamera(w, "RiflePictureCamera" + std::to_string(i + 1), at, 1.45f, kPictureLayers[i], 256, 128, 30.0f)
            .targetTexture);
  }
  turn.shop = &shop;
  out.turntable = &turn;
  return out;
}
