/*
 * Builds the extra parts of the mission screen and keeps the live ones up to date. The card and
 * the badge are built once, hidden, and returned for others to show. buildMiniMapView sets up a
 * camera that draws into a texture, two markers and an image in the map frame, then hands them to
 * a MiniMapView, which moves them on each update. ShowWithPanel ties a canvas to the visibility of
 * another object.
 */
#include "scenes/missions/mission_screen_extras.hpp"

#include <string>

#include "core/game_keys.hpp"
#include "core/game_layers.hpp"
#include "core/missions.hpp"
#include "platform/object/register.hpp"
#include "platform/object/world.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/mesh.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_factory.hpp"
#include "scenes/ui_mission_screens.hpp"

namespace ui = zv::ui;
namespace anchor = zv::ui::anchor;
namespace palette = zv::palette;
using zv::ui::Layout;

// Fills the card from the mission's row at build time, so later changes to the row don't reach it.
// The card is returned inactive.
zv::Image& buildPresentationCard(MissionScreens& s, int mission) {
  zv::Image& card = ui::image(*s.canvas, "Showoff", Layout::at(anchor::bottomLeft, {30.0f, 30.0f}, {620.0f, 170.0f}),
                              zv::Sprite::rounded(18.0f), palette::panel.withAlpha(0.88f));
  card.raycastTarget = false;
  zv::GameObject& g = card.gameObject();
  ui::image(g, "Accent", Layout{{0.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, 0.5f}, {0.0f, 0.0f}, {10.0f, -24.0f}},
            zv::Sprite::rounded(4.0f), palette::danger)
      .raycastTarget = false;
  // The row may be null for an unknown mission; the label then falls back to "Target" and the
  // description stays empty.
  const Mission* row = missions::find(mission);
  ui::text(g, "Label", Layout::at(anchor::topLeft, {30.0f, -12.0f}, {560.0f, 34.0f}),
           row ? row->texts.targetCard : "Target", 26, zv::TextAnchor::MiddleLeft, palette::accent, true);
  ui::text(g, "Who", Layout::at(anchor::topLeft, {30.0f, -52.0f}, {570.0f, 100.0f}), row ? row->texts.look : "", 26,
           zv::TextAnchor::UpperLeft, palette::text, false);
  g.setActive(false);
  return card;
}

// Mission 8 passes the badge it is wired with to the chasedrunner on its runner. It starts
// inactive, so it stays hidden until something activates it.
zv::Image& buildChaseBadge(MissionScreens& s) {
  zv::Image& badge = ui::image(*s.missionPanel, "ChaseBadge", Layout::at(anchor::top, {0.0f, -112.0f}, {300.0f, 40.0f}),
                               zv::Sprite::rounded(10.0f), palette::danger.withAlpha(0.9f));
  badge.raycastTarget = false;
  ui::text(badge.gameObject(), "Text", Layout::fill(), "RUNNER ON THE LOOSE", 22, zv::TextAnchor::MiddleCenter,
           palette::text, true);
  badge.gameObject().setActive(false);
  return badge;
}

// Reads the panel's state on each update. activeInHierarchy also counts hidden parents, and a
// missing panel counts as hidden. Only the canvas is switched, not the game object, so this
// component stays active and can turn the canvas on again.
void ShowWithPanel::update() {
  zv::GameObject* p = panel.get();
  if (zv::Canvas* c = getComponent(canvas_)) c->setEnabled(p && p->activeInHierarchy());
}

ZV_REGISTER(ShowWithPanel) { b.field("panel", &ShowWithPanel::panel); }

// Runs one update straight away so that the camera, markers and picture are in place from the
// start.
void MiniMapView::start() { update(); }

// Each reference is checked separately, so a missing one stops only its own part. If the player is
// gone, the camera and the player's marker stay where they last were.
void MiniMapView::update() {
  zv::GameObject* p = player.get();
  if (p) {
    zv::Vec3 at = p->transform().position();
    // With the default height of 160, a rig at y 20 puts the camera at y 180.
    transform().setPosition({at.x, at.y + height, at.z});
    if (zv::GameObject* m = playerMarker.get()) m->transform().setPosition({at.x, at.y + 2.0f, at.z});
    // The map turns with the rifle's heading so "up" on it is where the player looks.
    const zv::Camera* head = p->getComponentInChildren<zv::Camera>();
    // Prefers the yaw of the camera found under the rig and falls back to the rig's own when there
    // is none.
    const float yaw = (head ? head->transform() : p->transform()).eulerAngles().y;
    // A pitch of 90 degrees points the camera straight down; the yaw then turns the picture.
    transform().setRotation(zv::fromEuler(90.0f, yaw, 0.0f));
  }
  if (zv::GameObject* m = targetMarker.get()) {
    zv::GameObject* t = target.get();
    // The marker is hidden once the target no longer exists. A target that exists but is inactive
    // is still marked.
    m->setActive(t != nullptr);
    if (t) m->transform().setPosition(t->transform().position() + zv::Vec3(0.0f, 2.0f, 0.0f));
  }
  if (zv::RawImage* v = view.get())
    if (texture) v->texture = static_cast<unsigned>(texture->nativeHandle());
}

// Only these three are registered; the markers, the image and the texture are set in code by
// buildMiniMapView.
ZV_REGISTER(MiniMapView) {
  b.field("player", &MiniMapView::player);
  b.field("target", &MiniMapView::target);
  b.field("height", &MiniMapView::height);
}

// Call it after the mission's group is built: the target is searched for by tag once, and one
// created later is not picked up, which leaves its marker hidden.
void buildMiniMapView(zv::World& world, MissionScreens& s, zv::GameObject& rig, int mission) {
  zv::World::BuildScope scope(world);
  zv::GameObject& camObj = world.create("MiniMapCamera");
  zv::Camera& cam = camObj.addComponent<zv::Camera>();
  cam.orthographic = true;
  cam.orthographicSize = 130.0f;
  cam.nearClip = 1.0f;
  cam.farClip = 400.0f;
  cam.depth = -10.0f;
  cam.clearFlags = zv::CameraClear::SolidColor;
  cam.backgroundColor = {0.1f, 0.12f, 0.14f};
  // The camera and the MiniMapView share ownership of this texture, so it lasts as long as either
  // holds it.
  cam.targetTexture = std::make_shared<zv::RenderTexture>(256, 256);
  // The held rifle is not on the map.
  cam.cullingMask = layer::allBut(layer::Rifle);

  // Makes a sphere scaled wide and low, 9 by 1 by 9 for both markers, so that from above it reads
  // as a flat dot. The map camera sees the MiniMap layer because its mask leaves out only the
  // rifle's.
  auto marker = [&world](const char* name, zv::Vec3 colour, float size) -> zv::GameObject& {
    zv::GameObject& m = world.create(name);
    m.setLayer(layer::MiniMap);
    m.transform().setLocalScale({size, 1.0f, size});
    m.addComponent<zv::MeshRenderer>(zv::meshes::sphere(), colour);
    return m;
  };
  zv::GameObject& you = marker("MapPlayerMarker", {0.25f, 0.6f, 1.0f}, 9.0f);
  zv::GameObject& them = marker("MapTargetMarker", {0.95f, 0.2f, 0.15f}, 9.0f);

  MiniMapView& v = camObj.addComponent<MiniMapView>();
  v.player = &rig;
  v.target = world.findWithTag(tags::target(mission));
  v.playerMarker = &you;
  v.targetMarker = &them;
  v.texture = cam.targetTexture;

  // The picture fills the round frame under its ring.
  if (zv::GameObject* frame = s.miniMap ? s.miniMap->findDescendant("Frame") : nullptr) {
    // Without a frame none of this is made; v.view stays empty and update skips the picture.
    zv::GameObject& vo = world.create("View", frame);
    // The inset of 8 on each side keeps the picture within the ring.
    ui::Layout::fill({8.0f, 8.0f}, {8.0f, 8.0f}).applyTo(vo.addComponent<zv::RectTransform>());
    zv::RawImage& img = vo.addComponent<zv::RawImage>();
    img.circular = true;
    img.raycastTarget = false;
    v.view = &img;
    // The ring again over the picture; the player's own mark is drawn on the map.
    ui::image(*frame, "ViewRing", Layout::fill(), zv::Sprite::of(zv::SpriteShape::Ring), palette::accent.withAlpha(0.9f))
        .raycastTarget = false;
  }
}
