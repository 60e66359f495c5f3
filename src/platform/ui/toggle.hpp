// An on/off switch: a tap flips isOn and raises onValueChanged with the new
// state. `graphic` (a tick, a knob) is shown only while on. Like the slider,
// a direct write of isOn is noticed and reported at the next UI update.
#pragma once

#include <optional>
#include <string_view>

#include "platform/ui/selectable.hpp"
#include "platform/ui/ui_event.hpp"

namespace zv {

class Toggle : public Selectable {
  ZV_COMPONENT(Toggle)
 public:
  bool isOn = true;
  Ref<Graphic> graphic;
  UiEvent<bool> onValueChanged;

  void setIsOn(bool on);
  void setIsOnWithoutNotify(bool on);
  bool bind(Component& target, std::string_view op, std::optional<Value> fixedArg = std::nullopt);
  void addListener(std::function<void(bool)> fn) { onValueChanged.addListener(std::move(fn)); }

  bool activate() override;
  void pointerUp(Vec2 pos, bool over) override;
  void refresh() override;
  bool refreshes() const override { return true; }
  void awake() override;

 private:
  bool notified_ = true;
};

}  // namespace zv
