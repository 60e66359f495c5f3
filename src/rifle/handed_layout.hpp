// The left-handed layout of the touch controls: the fire and scope controls
// (and whatever stands beside them in the same corner) move to the mirror
// place on the other side, and the aiming pad goes to the other side too, so
// the thumb that aims never lands on a button. Mirroring is its own undo, so
// switching back and forth during a mission is safe.
#pragma once

#include <vector>

#include "platform/object/component.hpp"
#include "platform/object/ref.hpp"
#include "rifle/touch_screen_val.hpp"

namespace zv {
class RectTransform;
}
class FPSInputControllerMobile;

class HandedLayout : public zv::Component {
  ZV_COMPONENT(HandedLayout)
 public:
  std::vector<zv::Ref<zv::RectTransform>> mirrored;  // the controls that change sides
  zv::Ref<FPSInputControllerMobile> pad;              // its aiming pad changes sides too

  // Puts the controls on the left (true) or where they were built (false).
  void SetLeftHanded(bool left);
  bool leftHanded() const { return left_; }

  // The rect on the other side of its parent: anchors, pivot and offset
  // reflected about the parent's vertical centre line.
  static void mirrorX(zv::RectTransform& rt);
  // The pad anchor on the other side (TopLeft <-> TopRight, ...; the middle
  // column stays).
  static TouchPosition mirrorX(TouchPosition p);

 private:
  bool left_ = false;
};
