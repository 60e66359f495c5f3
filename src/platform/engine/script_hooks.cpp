/*
 * Holds the process's one set of hooks, built on first call.
 */
#include "platform/engine/script_hooks.hpp"

namespace zv {

ScriptHooks& scriptHooks() {
  static ScriptHooks hooks;
  return hooks;
}

}  // namespace zv
