#include "platform/ui/button.hpp"

#include "platform/object/register.hpp"

ZV_REGISTER_AS(zv::Button, "Button") {
  b.base<zv::Selectable>();
  b.op("Press", &zv::Button::Press);
}

namespace zv {

bool Button::bind(Component& target, std::string_view op, std::optional<Value> fixedArg) {
  return onClick.bind(target, op, std::move(fixedArg), "Button '" + name() + "'");
}

bool Button::activate() {
  if (!isInteractable()) return false;
  onClick.invoke();
  return true;
}

void Button::pointerUp(Vec2 pos, bool over) {
  Selectable::pointerUp(pos, over);
  // Made inert while held: the release does nothing, as on phones.
  if (over) activate();
}

}  // namespace zv
