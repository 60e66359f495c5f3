// A UI layer: the root object of a screen's UI. Everything below it is laid
// out against the reference resolution, scaled to the window the way phone
// UIs scale ("scale with screen size", matching width and height half each),
// drawn in sort order and hit-tested topmost first. Disabling the Canvas
// component hides the whole layer and lets touches through; so does hiding
// its object.
#pragma once

#include "platform/object/component.hpp"
#include "platform/ui/ui_types.hpp"

namespace zv {

// How the layer's scale follows a screen of another size or aspect.
enum class CanvasScale {
  // Width and height count by matchWidthOrHeight (blended in log space): a
  // wider or taller screen than the reference gets fewer units the other way.
  MatchWidthOrHeight,
  // The reference fits whole on every screen (the smaller of the two ratios):
  // the layer is never fewer units wide or tall than the reference, so a
  // layout that fits at the reference fits at every landscape aspect.
  Expand,
};

class Canvas : public Component {
  ZV_COMPONENT(Canvas)
 public:
  int sortingOrder = 0;                       // higher draws on top and is hit first
  Vec2 referenceResolution{1280.0f, 720.0f};  // canvas units of the layout
  CanvasScale scaleMode = CanvasScale::MatchWidthOrHeight;
  float matchWidthOrHeight = 0.5f;            // 0 follows the width, 1 the height
  // The smallest square, in canvas units, in which a finger finds a control:
  // smaller controls take touches that fall just outside them. 80 units are
  // 132 px on a 2340 x 1080 phone, 50 dp at its 420 dpi (48 dp is the least a
  // fingertip hits reliably). 0 turns it off.
  float minTouchSize = 80.0f;

  // Pixels per canvas unit for a screen of `screen` pixels.
  float scaleFactor(Vec2 screen) const;
  float scaleFactor() const;  // for the current screen size
  // The whole layer in canvas units (origin bottom-left): screen / scaleFactor.
  Rect canvasRect() const;
  // The screen size the layer is laid out for, in pixels.
  Vec2 screenSize() const;

  void awake() override;
  void update() override;
  void onDestroy() override;

 private:
  // The world whose UI system knows this canvas; a canvas kept across a scene
  // load joins the next scene's UI on its first frame there. Only compared.
  const World* registeredIn_ = nullptr;
};

}  // namespace zv
