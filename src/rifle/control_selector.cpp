/*
 * At start, switches one of two input components off and then the other on, as the static flag
 * says; an unset reference is skipped.
 */
#include "rifle/control_selector.hpp"

#include "platform/object/register.hpp"
#include "platform/object/statics.hpp"

bool ControlSelector::desktopControls = false;

ZV_REGISTER(ControlSelector) {
  b.field("m_PcControl", &ControlSelector::m_PcControl);
  b.field("m_MobileControl", &ControlSelector::m_MobileControl);
  b.staticField("desktopControls", &ControlSelector::desktopControls);
}

// A static outlives the component, so it is put back to touch controls here.
ZV_STATIC_RESET { ControlSelector::desktopControls = false; }

void ControlSelector::start() {
  if (desktopControls) {
    if (auto* m = m_MobileControl.get()) m->setEnabled(false);
    if (auto* p = m_PcControl.get()) p->setEnabled(true);
    return;
  }
  if (auto* p = m_PcControl.get()) p->setEnabled(false);
  if (auto* m = m_MobileControl.get()) m->setEnabled(true);
}
