/*
 * Checks a UI binding when it is made: it looks up the operation in the target's class, then
 * compares its argument kind with the fixed argument or, without one, with the event's own.
 */
#include "platform/ui/ui_event.hpp"

#include "platform/engine/engine.hpp"
#include "platform/object/game_object.hpp"

namespace zv {

namespace {
// These kinds may stand in for one another, but only in a fixed argument.
bool numeric(ValueKind k) { return k == ValueKind::Bool || k == ValueKind::Int || k == ValueKind::Float; }
}  // namespace

namespace detail {

const OpInfo* resolveUiBinding(const Component& target, std::string_view op, ValueKind eventArg,
                               const std::optional<Value>& fixedArg, std::string_view who) {
  const ClassInfo& cls = target.classInfo();
  auto fail = [&](const std::string& what) -> const OpInfo* {
    std::string line = std::string(who) + ": cannot bind " + cls.name + "." + std::string(op) + " on '" +
                       target.gameObject().name() + "': " + what;
    if (Engine* e = Engine::currentOrNull()) e->log().error(line);
    return nullptr;
  };
  const OpInfo* info = cls.findOp(op);
  if (!info) return fail("no such operation");
  // A fixed argument replaces the event's value, so eventArg isn't examined here.
  if (fixedArg) {
    ValueKind given = kindOf(*fixedArg);
    if (info->arg == ValueKind::None) return fail("it takes no argument");
    if (given != info->arg && !(numeric(given) && numeric(info->arg)))
      return fail(std::string("it takes ") + kindName(info->arg) + ", not " + kindName(given));
    return info;
  }
  // The event's value must match exactly: a float slider can't bind to an Int operation, though a
  // fixed Int can go to a Float one.
  if (info->arg == ValueKind::None || info->arg == eventArg) return info;
  return fail(std::string("it needs an argument (") + kindName(info->arg) + ")");
}

}  // namespace detail
}  // namespace zv
