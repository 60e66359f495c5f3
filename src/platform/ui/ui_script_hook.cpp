// The `click` command of automation scripts: a tap at the centre of the named
// object, through the UI's own hit-testing. A covered or inert button takes
// the tap and nothing happens, exactly as for a finger, so a script can show
// that a locked card does not open; only an object that has no control, or is
// not on screen, fails the command.
#include "platform/engine/engine.hpp"
#include "platform/engine/script_hooks.hpp"
#include "platform/object/world.hpp"
#include "platform/ui/ui_system.hpp"

namespace {

bool scriptClick(zv::GameObject& obj, std::string& why) {
  using R = zv::UiSystem::ClickResult;
  R r = obj.world().system<zv::UiSystem>().tapCentre(obj, why);
  switch (r) {
    case R::Clicked: return true;
    case R::Covered:
    case R::Inert:
    case R::NoAction:
      obj.world().engine().log().info("click: " + why + "; nothing happens");
      return true;
    case R::NoControl:
    case R::Hidden: return false;
  }
  return false;
}

[[maybe_unused]] const bool kInstalled = (zv::scriptHooks().click = &scriptClick, true);

}  // namespace
