/*
 * Builds the opening scene in one pass: a camera, a canvas with the title art and a loading bar,
 * then the objects that run the adverts. The bar and its number are laid out here but not moved
 * here; pointers to both go to the Loadingssssss component on the canvas. The advert manager is
 * made once and reused, while the hook is placed on each build.
 */
#include "scenes/start_scene.hpp"

#include "ads/ads_manager.hpp"
#include "menus/loading_bar.hpp"
#include "scenes/screen_layer.hpp"
#include "platform/object/world.hpp"
#include "platform/ui/ui_factory.hpp"
#include "scenes/advertising_scene.hpp"

namespace ui = zv::ui;
namespace anchor = zv::ui::anchor;
namespace palette = zv::palette;
using zv::ui::Layout;

namespace {

void buildTitle(zv::World& world) {
  zv::GameObject& canvas = screenLayer(world, "StartCanvas", 0);
  ui::image(canvas, "Background", Layout::fill(), zv::Sprite::of(zv::SpriteShape::Rect), zv::Color::rgb(0x0d1117));
  // Anchored from the left edge to the right at mid height, so it spans any canvas width. Its 70
  // offset meets the top of the title box: 10 + 120 / 2 = 70.
  ui::image(canvas, "Stripe", Layout{{0.0f, 0.5f}, {1.0f, 0.5f}, {0.5f, 0.5f}, {0.0f, 70.0f}, {0.0f, 4.0f}},
            zv::Sprite::of(zv::SpriteShape::Rect), palette::accent.withAlpha(0.7f));
  ui::image(canvas, "Reticle", Layout::at(anchor::center, {0.0f, 170.0f}, {150.0f, 150.0f}),
            zv::Sprite::of(zv::SpriteShape::Crosshair), palette::accent);
  ui::text(canvas, "Title", Layout::at(anchor::center, {0.0f, 10.0f}, {1000.0f, 120.0f}), "ZARVENKO", 110,
           zv::TextAnchor::MiddleCenter, palette::text, true);
  ui::text(canvas, "Subtitle", Layout::at(anchor::center, {0.0f, -70.0f}, {1000.0f, 40.0f}), "CITY SNIPER", 30,
           zv::TextAnchor::MiddleCenter, palette::textDim, true);

  zv::Slider& bar = ui::slider(canvas, "LoadingBar", Layout::at(anchor::bottom, {0.0f, 110.0f}, {640.0f, 22.0f}),
                               0.0f, 100.0f, 0.0f, true);
  // A bar to watch, not to drag.
  bar.interactable = false;
  bar.disabledColor = palette::white;
  if (zv::GameObject* handle = bar.gameObject().findDescendant("Handle")) handle->setActive(false);
  zv::Text& value = ui::text(canvas, "LoadingValue", Layout::at(anchor::bottom, {-30.0f, 140.0f}, {120.0f, 36.0f}),
                             "0", 26, zv::TextAnchor::MiddleRight, palette::text, true);
  ui::text(canvas, "LoadingPercent", Layout::at(anchor::bottom, {50.0f, 140.0f}, {40.0f, 36.0f}), "%", 26,
           zv::TextAnchor::MiddleLeft, palette::textDim, true);

  // Added after the slider and the number text because it needs the addresses of both.
  Loadingssssss& loading = canvas.addComponent<Loadingssssss>();
  loading.slidee = &bar;
  loading.istext = &value;
}

}  // namespace

void buildStartScene(zv::World& world) {
  // Lives until the function returns, so the camera, the canvas and the advert objects are all
  // created inside one open scope.
  zv::World::BuildScope scope(world);

  screenCamera(world, "StartCamera");

  buildTitle(world);

  // The run's ad manager starts here and stays for the whole run; the ad
  // hook sets the adverts up and moves on to the menu after its loading time.
  if (!world.findObjectOfType<AdsManager>(true)) placeAdManager(world);
  placeAdHook(world);
}
