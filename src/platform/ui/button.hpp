// A push button: a tap (press and release over the same button) raises
// onClick, which runs its bound operations and listeners.
#pragma once

#include <optional>
#include <string_view>

#include "platform/ui/selectable.hpp"
#include "platform/ui/ui_event.hpp"

namespace zv {

class Button : public Selectable {
  ZV_COMPONENT(Button)
 public:
  UiEvent<> onClick;

  // Binds a registered operation of `target` by name; an unknown name (or an
  // argument that does not fit) logs an error and returns false.
  bool bind(Component& target, std::string_view op, std::optional<Value> fixedArg = std::nullopt);
  void addListener(std::function<void()> fn) { onClick.addListener(std::move(fn)); }

  // Raises onClick as a tap would, if the button is interactable.
  bool activate() override;
  // Script access: same as a tap on an interactable button.
  void Press() { activate(); }

  void pointerUp(Vec2 pos, bool over) override;
};

}  // namespace zv
