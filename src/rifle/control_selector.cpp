#include "rifle/control_selector.hpp"

#include "platform/app/app.hpp"
#include "platform/object/register.hpp"
#include "platform/object/statics.hpp"

bool ControlSelector::desktopControls = false;

ZV_REGISTER(ControlSelector) {
  b.field("m_PcControl", &ControlSelector::m_PcControl);
  b.field("m_MobileControl", &ControlSelector::m_MobileControl);
  b.staticField("desktopControls", &ControlSelector::desktopControls);
}

ZV_STATIC_RESET { ControlSelector::desktopControls = false; }

namespace {
// The command line reaches the game through the app's hook; this is the
// only place that listens for "--controls".
[[maybe_unused]] const bool hooked = [] {
  zv::appHooks().setControls = [](const std::string& name) { ControlSelector::desktopControls = name == "desktop"; };
  return true;
}();
}  // namespace

void ControlSelector::start() {
  if (desktopControls) {
    if (auto* m = m_MobileControl.get()) m->setEnabled(false);
    if (auto* p = m_PcControl.get()) p->setEnabled(true);
    return;
  }
  if (auto* p = m_PcControl.get()) p->setEnabled(false);
  if (auto* m = m_MobileControl.get()) m->setEnabled(true);
}
