// What a class tells the engine about itself: its name, its base, the
// operations that can be called by name (delayed calls, messages, buttons,
// scripts) and the fields and statics that hold plain values (scripts, the
// inspector). Filled once per class by ZV_REGISTER (register.hpp).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/object/value.hpp"

namespace zv {

class Component;
class GameObject;

// The numbers a value may take, both ends included.
struct ValueRange {
  double lo = 0.0, hi = 0.0;
  bool holds(const Value& v) const;  // non-numbers always hold
};

struct OpInfo {
  ValueKind arg = ValueKind::None;  // the one argument the operation takes, if any
  std::function<void(Component&, const Value&)> call;
  std::optional<ValueRange> range;  // scripts and the inspector refuse an argument outside it
};

struct FieldInfo {
  ValueKind kind = ValueKind::None;
  bool readOnly = false;  // references read as the referenced object's name
  std::optional<ValueRange> range;  // set() refuses a value outside it
  std::function<Value(const Component&)> get;
  std::function<bool(Component&, const Value&)> set;
};

struct StaticInfo {
  ValueKind kind = ValueKind::None;
  bool readOnly = false;
  std::function<Value()> get;
  std::function<bool(const Value&)> set;
};

// The per-step hooks a class overrides; the world calls each only on the
// components whose class has its bit.
enum HookBits : unsigned {
  kHookFixedUpdate = 1u << 0,
  kHookUpdate = 1u << 1,
  kHookGui = 1u << 2,
  kHookAll = kHookFixedUpdate | kHookUpdate | kHookGui,
};

struct ClassInfo {
  std::string name;
  unsigned hooks = kHookAll;
  const ClassInfo* base = nullptr;
  std::map<std::string, OpInfo, std::less<>> ops;
  std::map<std::string, FieldInfo, std::less<>> fields;
  std::map<std::string, StaticInfo, std::less<>> statics;
  std::vector<std::string> fieldOrder;  // declaration order, for the inspector
  // Adds a component of this class to an object; empty for abstract classes.
  std::function<Component*(GameObject&)> add;

  // Looks through this class and its bases.
  const OpInfo* findOp(std::string_view n) const;
  const FieldInfo* findField(std::string_view n) const;
  const StaticInfo* findStatic(std::string_view n) const;
  bool isA(const ClassInfo& other) const;
  bool isA(std::string_view className) const;
};

class ClassRegistry {
 public:
  static ClassRegistry& get();
  ClassInfo& define(const std::string& name);
  const ClassInfo* find(std::string_view name) const;
  std::vector<const ClassInfo*> all() const;

 private:
  std::map<std::string, std::unique_ptr<ClassInfo>, std::less<>> classes_;
};

}  // namespace zv
