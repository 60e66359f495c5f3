// The pieces of the mission screen that belong to the intro and the missions'
// content: the presentation card shown during the orbit (who the target is),
// the runner's chase badge, and the live mini-map view with the player and
// the target marked.
#pragma once

#include "platform/object/component.hpp"
#include "platform/render/render_texture.hpp"

namespace zv {
class Camera;
class Canvas;
class GameObject;
class Image;
class RawImage;
class World;
}  // namespace zv

struct MissionScreens;

zv::Image& buildPresentationCard(MissionScreens& s, int mission);
zv::Image& buildChaseBadge(MissionScreens& s);

// Shows the canvas it sits on exactly while `panel` is shown: the rig's
// controls and scope picture live on a canvas of their own under the mission
// screen, so the screen's labels and fire button stay readable over the scope.
class ShowWithPanel : public zv::Component {
  ZV_COMPONENT(ShowWithPanel)
 public:
  zv::Ref<zv::GameObject> panel;
  void update() override;

 private:
  zv::Ref<zv::Canvas> canvas_;  // looked up again only once it went
};

// Keeps the top-down map camera over the rig, the markers on the player and
// the target, and hands the camera's picture to the round map image.
class MiniMapView : public zv::Component {
  ZV_COMPONENT(MiniMapView)
 public:
  zv::Ref<zv::GameObject> player;
  zv::Ref<zv::GameObject> target;
  zv::Ref<zv::GameObject> playerMarker;
  zv::Ref<zv::GameObject> targetMarker;
  zv::Ref<zv::RawImage> view;
  zv::RenderTextureRef texture;
  float height = 160.0f;  // of the camera above the rig

  void start() override;
  void update() override;
};

// The map camera, the markers and the map image inside the existing frame.
void buildMiniMapView(zv::World& world, MissionScreens& s, zv::GameObject& rig, int mission);
