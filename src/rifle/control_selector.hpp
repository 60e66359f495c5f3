// Chooses the rig's controls at start: the touch controls, or, for a player
// at a desk who asked for them on the command line, the desktop controls.
#pragma once

#include "platform/object/component.hpp"
#include "platform/object/ref.hpp"

class ControlSelector : public zv::Component {
  ZV_COMPONENT(ControlSelector)
 public:
  zv::Ref<zv::Component> m_PcControl;      // the desktop input component
  zv::Ref<zv::Component> m_MobileControl;  // the touch input component

  // Set from "--controls desktop": keep mouse look, left button fires, right
  // button zooms, the wheel steps the zoom.
  static bool desktopControls;

  void start() override;
};
