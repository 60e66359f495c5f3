/*
 * Places a touch rectangle by its anchor, turns a finger inside it into a drag vector and draws
 * the pad with its knob. Initial derives AreaTouch and the knob's rest position from ButtonArea
 * and the current screen size. OnDragDirection tests touches against that rectangle, sets
 * IsPressed and moves the knob; Draw clears the press when a touch ends and places the pad anew,
 * so a changed screen size is picked up there.
 */
#include "rifle/touch_screen_val.hpp"

#include "platform/engine/engine.hpp"
#include "platform/input/input.hpp"
#include "platform/ui/gui.hpp"

namespace {

// Whole-number halves, as a phone screen's pixel grid has them.
struct ScreenPixels {
  int w, h;
};

ScreenPixels screen() {
  const zv::Vec2 s = zv::input().screenSize();
  return {static_cast<int>(s.x), static_cast<int>(s.y)};
}

// Points on any of the four edges count as inside.
bool inside(const zv::Rect& r, zv::Vec2 p) {
  return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}

}  // namespace

TouchScreenVal::TouchScreenVal(const zv::Rect& area, TouchPosition position) : Position(position), ButtonArea(area) {
  Initial();
}

void TouchScreenVal::Initial() {
  const ScreenPixels s = screen();
  const float W = static_cast<float>(s.w), H = static_cast<float>(s.h);
  // Integer division drops the odd pixel: a height of 721 gives 360, not 360.5.
  const float halfW = static_cast<float>(s.w / 2), halfH = static_cast<float>(s.h / 2);
  const float x = ButtonArea.x, y = ButtonArea.y, w = ButtonArea.width, h = ButtonArea.height;
  const float halfw = w / 2.0f, halfh = h / 2.0f;
  float left = 0.0f, top = 0.0f;
  // ButtonArea's x and y act as offsets from the anchored place: x -20 and width 200 at TopRight
  // on a 1280 wide screen give left 1060.
  switch (Position) {
    case TouchPosition::Top: left = x + halfW - halfw; top = y; break;
    case TouchPosition::Middle: left = x + halfW - halfw; top = y + halfH - halfh; break;
    case TouchPosition::Bottom: left = x + halfW - halfw; top = y + H - h; break;
    case TouchPosition::TopLeft: left = x; top = y; break;
    case TouchPosition::TopRight: left = x + W - w; top = y; break;
    case TouchPosition::MiddleLeft: left = x; top = y + halfH - halfh; break;
    case TouchPosition::MiddleRight: left = x + W - w; top = y + halfH - halfh; break;
    case TouchPosition::BottomLeft: left = x; top = y + H - h; break;
    case TouchPosition::BottomRight: left = x + W - w; top = y + H - h; break;
    default: return;  // an unknown anchor leaves the pad where it was
  }
  AreaTouch = {left, top, w, h};
  buttonPositionInitial = {left + w / 2.0f, top + h / 2.0f};
}

zv::Vec2 TouchScreenVal::OnDragDirection(bool fixdrag) {
  // With no finger inside, the knob is back at rest and the result stays zero.
  buttonPosition = buttonPositionInitial;
  zv::Vec2 result{0.0f};
  const float H = static_cast<float>(screen().h);
  for (const zv::Touch& t : zv::input().touches()) {
    // Touches count y from the bottom and AreaTouch from the top, so y is flipped before the test.
    const zv::Vec2 p{t.position.x, H - t.position.y};
    if (!inside(AreaTouch, p)) continue;
    if (t.phase == zv::TouchPhase::Began) {
      // The first contact only sets the reference point; drag is reported from the touch's later
      // phases.
      controllerPositionNext = controllerPositionTemp = p;
    } else {
      controllerPositionNext = p;
      result = p - controllerPositionTemp;
      if (fixdrag) controllerPositionTemp += (p - controllerPositionTemp) * 0.5f;
    }
    buttonPosition = p;
    IsPressed = true;
  }
  return result;
}

void TouchScreenVal::refresh() {
  for (const zv::Touch& t : zv::input().touches())
    if (t.phase == zv::TouchPhase::Ended || t.phase == zv::TouchPhase::Canceled) IsPressed = false;
  Initial();
}

void TouchScreenVal::Draw() {
  refresh();
  const zv::Vec2 centre{AreaTouch.x + AreaTouch.width / 2.0f, AreaTouch.y + AreaTouch.height / 2.0f};
  const float dt = zv::gameTime().deltaTime();
  buttonPositionInitial += (centre - buttonPositionInitial) * zv::clamp01(dt * 3.0f);
  if (ImgBG) zv::gui::drawTexture(AreaTouch, *ImgBG);
  if (ImgButton) {
    // The knob is a square sized from the pad's width: on a 200 pixel pad its side is 100, or 150
    // while pressed.
    const float side = AreaTouch.width * (IsPressed ? 0.75f : 0.5f);
    zv::gui::drawTexture({buttonPosition.x - side / 2.0f, buttonPosition.y - side / 2.0f, side, side}, *ImgButton);
  }
}
