// The events UI controls raise: a click (no argument), a slider's new value
// (float), a toggle's new state (bool). Listeners are either C++ functions or
// persistent bindings to a registered operation of a target component, which
// is how authored scenes wire buttons to game code:
//
//   button.bind(menu, "Open");                      // op with no argument
//   button.bind(menu, "ShowPage", Value{2});        // op with a fixed argument
//   slider.bind(panel, "onSlide");                  // op without the value
//   slider.bind(mixer, "SetVolume");                // op taking the float value
//
// The name is resolved when bound; an unknown operation, or one whose argument
// does not fit, logs an error and binds nothing (bind returns false). A bound
// target that has since been destroyed is skipped.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/object/component.hpp"
#include "platform/object/value.hpp"

namespace zv {

namespace detail {
// Checks and resolves `op` on `target` for an event carrying `eventArg`
// (ValueKind::None for clicks). Logs the error and returns null when it does
// not fit. `who` names the control in the message.
const OpInfo* resolveUiBinding(const Component& target, std::string_view op, ValueKind eventArg,
                               const std::optional<Value>& fixedArg, std::string_view who);
}  // namespace detail

template <class... A>
class UiEvent {
  static_assert(sizeof...(A) <= 1, "UI events carry at most one argument");

 public:
  using Listener = std::function<void(A...)>;

  void addListener(Listener fn) { listeners_.push_back(std::move(fn)); }
  void removeAllListeners() { listeners_.clear(); }
  void removeAllBindings() { bindings_.clear(); }

  bool bind(Component& target, std::string_view op, std::optional<Value> fixedArg = std::nullopt,
            std::string_view who = "UI event") {
    const OpInfo* info = detail::resolveUiBinding(target, op, eventKind(), fixedArg, who);
    if (!info) return false;
    bindings_.push_back({Ref<Component>(&target), std::string(op), info, std::move(fixedArg)});
    return true;
  }

  // Bound operations first (in binding order), then listeners, as authored
  // wiring runs before code added at run time.
  void invoke(A... a) {
    auto bindings = bindings_;  // a handler may rebind
    for (auto& b : bindings) {
      Component* c = b.target.get();
      if (!c) continue;
      Value v;
      if (b.fixedArg) v = *b.fixedArg;
      else if constexpr (sizeof...(A) == 1) { if (b.op->arg != ValueKind::None) v = Value{a...}; }
      b.op->call(*c, v);
    }
    auto listeners = listeners_;
    for (auto& fn : listeners) fn(a...);
  }

  size_t bindingCount() const { return bindings_.size(); }
  size_t listenerCount() const { return listeners_.size(); }
  // "Target.Op" of each binding, for scripts and the inspector.
  std::vector<std::string> describeBindings() const {
    std::vector<std::string> out;
    for (auto& b : bindings_) out.push_back((b.target ? b.target->name() : std::string("none")) + "." + b.name);
    return out;
  }

 private:
  static constexpr ValueKind eventKind() {
    if constexpr (sizeof...(A) == 0) return ValueKind::None;
    else if constexpr ((std::is_same_v<A, float> && ...)) return ValueKind::Float;
    else if constexpr ((std::is_same_v<A, bool> && ...)) return ValueKind::Bool;
    else if constexpr ((std::is_same_v<A, int> && ...)) return ValueKind::Int;
    else return ValueKind::None;
  }
  struct Binding {
    Ref<Component> target;
    std::string name;
    const OpInfo* op;
    std::optional<Value> fixedArg;
  };
  std::vector<Binding> bindings_;
  std::vector<Listener> listeners_;
};

}  // namespace zv
