// The retained UI of one scene: every Canvas registers here. Each frame, in
// earlyUpdate (right after input, before any game step), touches and the mouse
// are hit-tested against the UI, topmost first (higher canvas sort order,
// then later in the hierarchy: later siblings and children lie on top), and
// pressed controls get their pointer events; a tap fires on release over the
// same control. In the GUI pass the canvases are drawn back to front.
// Everything but the drawing runs headless.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/object/ref.hpp"
#include "platform/object/scene_system.hpp"
#include "platform/ui/ui_types.hpp"

namespace zv {

class Canvas;
class GameObject;
class Graphic;
class Selectable;
class World;

class UiSystem : public SceneSystem {
 public:
  explicit UiSystem(World& world) : world_(world) {}

  void earlyUpdate() override;
  void gui() override;
  int order() const override { return -100; }  // before other systems' early steps

  // Topmost raycast-target graphic under a screen point (pixels, bottom-left),
  // or null.
  Graphic* raycast(Vec2 screenPos) const;
  // The control that would take a touch at that point: the first Selectable on
  // the topmost graphic's object or its parents. Else, on that graphic's layer
  // (or, over nothing, the topmost layer that has one), the nearest interactable
  // control whose area grown to the layer's minTouchSize holds the point. Null
  // when nothing is there, or when the thing on top is not a control and none
  // is near (it still blocks).
  Selectable* selectableAt(Vec2 screenPos) const;
  bool isPointerOverUi(Vec2 screenPos) const { return raycast(screenPos) != nullptr || selectableAt(screenPos); }
  // True while any pointer that went down on the UI is held.
  bool anyPointerOnUi() const;
  // True while finger `fingerId` (-1: the mouse, when it is not a touch) is
  // held after going down on the UI: a drag that began on a slider is not a
  // look drag even once it leaves the slider.
  bool pointerStartedOnUi(int fingerId) const;

  // A tap at the centre of `obj`'s rectangle, through the same hit-testing as a
  // real touch, fired at once. Anything but Clicked leaves the reason in `why`.
  enum class ClickResult { Clicked, NoControl, Hidden, Covered, Inert, NoAction };
  ClickResult tapCentre(GameObject& obj, std::string& why);
  bool click(GameObject& obj, std::string& why) { return tapCentre(obj, why) == ClickResult::Clicked; }

  // Graphics in draw order (back to front), for drawing and tests.
  std::vector<Graphic*> drawOrder() const;

  // Canvases, by the Canvas component.
  void addCanvas(Canvas& c);
  void removeCanvas(Canvas& c);

 private:
  struct Pointer {
    Ref<Selectable> pressed;
    bool onUi = false;
    bool ended = false;  // released this frame; forgotten at the next update
  };
  void pointerEvent(int id, int phase, Vec2 pos);
  std::vector<Canvas*> sortedCanvases() const;

  World& world_;
  std::vector<Ref<Canvas>> canvases_;
  unsigned canvasesVersion_ = 0;
  // Every control under this scene's root canvases that reports direct
  // writes (sliders, toggles), in hierarchy order, as of
  // the versions beside it: found again only when components, parents or
  // canvases change, not by a walk of the whole UI each frame.
  std::vector<Ref<Selectable>> controls_;
  unsigned controlsComponents_ = 0, controlsHierarchy_ = 0, controlsCanvases_ = 0;
  bool controlsKnown_ = false;
  std::map<int, Pointer> pointers_;  // by finger id; the mouse is -1 when it is not a touch
  std::vector<int> seenFingers_;     // this update's fingers, kept to spare an allocation a frame
};

// For game code (touch look, touch pads): whether a screen point (pixels,
// bottom-left) lies over a visible raycast-target UI element of the current scene.
bool isPointerOverUi(Vec2 screenPos);
bool pointerStartedOnUi(int fingerId);

}  // namespace zv
