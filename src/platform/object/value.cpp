/*
 * Turns values into text and back, and into plain numbers. The conversions switch on the kind,
 * which kindOf takes from the variant's index, so the enum and the variant's alternatives must
 * stay in the same order. Numeric parsing uses up the whole text or gives nullopt.
 */
#include "platform/object/value.hpp"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace zv {

const char* kindName(ValueKind k) {
  switch (k) {
    case ValueKind::None: return "none";
    case ValueKind::Bool: return "bool";
    case ValueKind::Int: return "int";
    case ValueKind::Float: return "float";
    case ValueKind::String: return "string";
    case ValueKind::Vec2: return "vec2";
    case ValueKind::Vec3: return "vec3";
  }
  return "?";
}

static std::string fmtFloat(float f) {
  char buf[64];
  // Six digits can lose precision: 1234567 prints as 1.23457e+06, which parses back as 1234570.
  std::snprintf(buf, sizeof buf, "%.6g", static_cast<double>(f));
  return buf;
}

std::string toText(const Value& v) {
  switch (kindOf(v)) {
    case ValueKind::None: return "none";
    case ValueKind::Bool: return std::get<bool>(v) ? "true" : "false";
    case ValueKind::Int: return std::to_string(std::get<int>(v));
    case ValueKind::Float: return fmtFloat(std::get<float>(v));
    case ValueKind::String: return std::get<std::string>(v);
    case ValueKind::Vec2: {
      auto p = std::get<Vec2>(v);
      return "(" + fmtFloat(p.x) + ", " + fmtFloat(p.y) + ")";
    }
    case ValueKind::Vec3: {
      auto p = std::get<Vec3>(v);
      return "(" + fmtFloat(p.x) + ", " + fmtFloat(p.y) + ", " + fmtFloat(p.z) + ")";
    }
  }
  return "";
}

static bool parseFloats(const std::string& text, float* out, int n) {
  std::string s;
  // Brackets and commas only separate, so "(1, 2)" and "1 2" read alike.
  for (char c : text) s += (c == '(' || c == ')' || c == ',') ? ' ' : c;
  std::istringstream in(s);
  for (int i = 0; i < n; ++i)
    if (!(in >> out[i]) || !std::isfinite(out[i])) return false;
  std::string rest;
  // Text left over refuses the whole: "1 2 3" is no Vec2.
  return !(in >> rest);
}

std::optional<Value> parseValue(ValueKind kind, const std::string& text) {
  switch (kind) {
    // The text is ignored here.
    case ValueKind::None: return Value{};
    case ValueKind::Bool:
      if (text == "true" || text == "1") return Value{true};
      if (text == "false" || text == "0") return Value{false};
      return std::nullopt;
    case ValueKind::Int: {
      // Refused rather than wrapped: 4294967297 is not 1.
      char* end = nullptr;
      // strtol sets errno on overflow but never clears it; an old ERANGE would refuse a good
      // number.
      errno = 0;
      long n = std::strtol(text.c_str(), &end, 10);
      // Empty text leaves end at the terminator, so it needs its own test. The int limits matter
      // where long is wider than int, since strtol then reports no overflow.
      if (text.empty() || *end != '\0' || errno == ERANGE || n < INT_MIN || n > INT_MAX) return std::nullopt;
      return Value{static_cast<int>(n)};
    }
    case ValueKind::Float: {
      // A float field holds finite numbers only: "1e39" would land as infinity.
      char* end = nullptr;
      float f = std::strtof(text.c_str(), &end);
      // "inf" and "nan" parse to the end, so only the finite test stops them.
      if (text.empty() || *end != '\0' || !std::isfinite(f)) return std::nullopt;
      return Value{f};
    }
    case ValueKind::String: return Value{text};
    case ValueKind::Vec2: {
      float f[2];
      if (!parseFloats(text, f, 2)) return std::nullopt;
      return Value{Vec2(f[0], f[1])};
    }
    case ValueKind::Vec3: {
      float f[3];
      if (!parseFloats(text, f, 3)) return std::nullopt;
      return Value{Vec3(f[0], f[1], f[2])};
    }
  }
  return std::nullopt;
}

std::optional<double> asNumber(const Value& v) {
  switch (kindOf(v)) {
    case ValueKind::Bool: return std::get<bool>(v) ? 1.0 : 0.0;
    case ValueKind::Int: return std::get<int>(v);
    case ValueKind::Float: return std::get<float>(v);
    // A string gives nullopt even when it spells a number, as "12" does.
    default: return std::nullopt;
  }
}

}  // namespace zv
