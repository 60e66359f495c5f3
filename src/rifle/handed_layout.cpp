/*
 * Switches touch controls between two mirrored layouts by reflecting their stored values in place.
 * SetLeftHanded applies the same reflection in both directions, so left_ must match what the
 * controls currently show.
 */
#include "rifle/handed_layout.hpp"

#include "platform/object/register.hpp"
#include "platform/ui/rect_transform.hpp"
#include "rifle/fps_input_controller.hpp"

ZV_REGISTER(HandedLayout) { b.op("SetLeftHanded", &HandedLayout::SetLeftHanded); }

void HandedLayout::mirrorX(zv::RectTransform& rt) {
  // The old left anchor is saved because the next line overwrites it. Anchors 0.7 to 0.9 become
  // 0.1 to 0.3, keeping min below max.
  const float minX = rt.anchorMin.x;
  rt.anchorMin.x = 1.0f - rt.anchorMax.x;
  rt.anchorMax.x = 1.0f - minX;
  rt.pivot.x = 1.0f - rt.pivot.x;
  rt.anchoredPosition.x = -rt.anchoredPosition.x;
}

TouchPosition HandedLayout::mirrorX(TouchPosition p) {
  switch (p) {
    case TouchPosition::TopLeft: return TouchPosition::TopRight;
    case TouchPosition::TopRight: return TouchPosition::TopLeft;
    case TouchPosition::MiddleLeft: return TouchPosition::MiddleRight;
    case TouchPosition::MiddleRight: return TouchPosition::MiddleLeft;
    case TouchPosition::BottomLeft: return TouchPosition::BottomRight;
    case TouchPosition::BottomRight: return TouchPosition::BottomLeft;
    default: return p;
  }
}

void HandedLayout::SetLeftHanded(bool left) {
  // Repeating the current side must do nothing, since a second reflection would move the controls
  // back.
  if (left == left_) return;
  left_ = left;
  for (const zv::Ref<zv::RectTransform>& r : mirrored)
    if (zv::RectTransform* rt = r.get()) mirrorX(*rt);
  if (FPSInputControllerMobile* p = pad.get()) {
    TouchScreenVal& t = p->touchAim;
    t.Position = mirrorX(t.Position);
    t.ButtonArea.x = -t.ButtonArea.x;
    // Runs after the new anchor and offset are in place, so it works from the mirrored values.
    t.Initial();
  }
}
