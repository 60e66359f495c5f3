// A touch pad: a screen rectangle placed by one of nine anchors that reports
// the drag of a finger inside it and draws a pad with a knob. A plain value
// owned by the component that declares it.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/math/math.hpp"
#include "platform/ui/ui_types.hpp"

enum class TouchPosition : int32_t {
  Top = 0,
  Middle = 1,
  Bottom = 2,
  TopLeft = 3,
  TopRight = 4,
  MiddleLeft = 5,
  MiddleRight = 6,
  BottomLeft = 7,
  BottomRight = 8,
};

class TouchScreenVal {
 public:
  TouchPosition Position = TouchPosition::Middle;
  zv::Rect ButtonArea;  // screen pixels, before anchoring
  zv::Rect AreaTouch;   // screen pixels, y from the top; touches are tested against it
  std::optional<zv::Sprite> ImgBG;
  std::optional<zv::Sprite> ImgButton;
  bool IsPressed = false;

  TouchScreenVal() = default;
  TouchScreenVal(const zv::Rect& area, TouchPosition position);

  // Places AreaTouch from ButtonArea and the anchor on the current screen.
  void Initial();
  // The finger's movement since the reference point, in pixels with y down;
  // with `fixdrag` the reference follows the finger halfway each frame, so a
  // finger held still gives a drag that halves every frame.
  zv::Vec2 OnDragDirection(bool fixdrag);
  // The GUI pass: lifts the pad when its finger has gone, re-places it and
  // draws it.
  void Draw();

  zv::Vec2 buttonPositionNow() const { return buttonPosition; }
  zv::Vec2 restPosition() const { return buttonPositionInitial; }

 private:
  void refresh();

  zv::Vec2 controllerPositionTemp{0.0f};
  zv::Vec2 controllerPositionNext{0.0f};
  zv::Vec2 buttonPosition{0.0f};
  zv::Vec2 buttonPositionInitial{0.0f};
};
