// What the automation scripts (platform/app) need from folders they cannot
// include, such as the UI. The UI
// fills in `click` when it exists; until then a script's click is a clear error.
#pragma once

#include <functional>
#include <string>

namespace zv {

class GameObject;

struct ScriptHooks {
  // Presses the UI button on `obj` as a touch at its centre would: an inert
  // button takes the press and does nothing. False (and `why`) when the
  // object carries no button that could be pressed.
  std::function<bool(GameObject& obj, std::string& why)> click;
};

ScriptHooks& scriptHooks();

}  // namespace zv
