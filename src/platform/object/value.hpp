// Plain values that registered fields, statics and operation arguments carry,
// with their text form (scripts, the inspector, logs).
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "platform/math/math.hpp"

namespace zv {

using Value = std::variant<std::monostate, bool, int, float, std::string, Vec2, Vec3>;

enum class ValueKind { None, Bool, Int, Float, String, Vec2, Vec3 };

inline ValueKind kindOf(const Value& v) { return static_cast<ValueKind>(v.index()); }
const char* kindName(ValueKind k);

// "true"/"false", whole numbers, floats with up to 6 significant digits,
// strings as they are, vectors as "(x, y, z)".
std::string toText(const Value& v);
// Parses text as a value of the given kind; nullopt when it does not fit.
std::optional<Value> parseValue(ValueKind kind, const std::string& text);
// Numbers of any kind as double (bool as 0/1); nullopt for the rest.
std::optional<double> asNumber(const Value& v);

}  // namespace zv
