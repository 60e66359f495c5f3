/*
 * Looks up what classes registered about themselves. ClassRegistry owns one ClassInfo per name,
 * and each ClassInfo links to its base, so the lookups climb that chain until a match or the root.
 */
#include "platform/object/class_info.hpp"

#include <cstdio>
#include <cstdlib>

namespace zv {

// Both ends count: with 0 to 1, the number 1 holds and 1.5 does not, while a value that is no
// number passes.
bool ValueRange::holds(const Value& v) const {
  auto n = asNumber(v);
  return !n || (*n >= lo && *n <= hi);
}

// The search starts at the class itself, so its own entry hides one of the same name in a base.
const OpInfo* ClassInfo::findOp(std::string_view n) const {
  for (const ClassInfo* c = this; c; c = c->base)
    if (auto it = c->ops.find(n); it != c->ops.end()) return &it->second;
  return nullptr;
}
const FieldInfo* ClassInfo::findField(std::string_view n) const {
  for (const ClassInfo* c = this; c; c = c->base)
    if (auto it = c->fields.find(n); it != c->fields.end()) return &it->second;
  return nullptr;
}
const StaticInfo* ClassInfo::findStatic(std::string_view n) const {
  for (const ClassInfo* c = this; c; c = c->base)
    if (auto it = c->statics.find(n); it != c->statics.end()) return &it->second;
  return nullptr;
}
// Compares addresses, which works because define() creates a single ClassInfo per name; a class
// also counts as being itself.
bool ClassInfo::isA(const ClassInfo& other) const {
  for (const ClassInfo* c = this; c; c = c->base)
    if (c == &other) return true;
  return false;
}
bool ClassInfo::isA(std::string_view className) const {
  for (const ClassInfo* c = this; c; c = c->base)
    if (c->name == className) return true;
  return false;
}

ClassRegistry& ClassRegistry::get() {
  // Built on the first call, so registrations that run during static initialisation find it ready
  // whatever their order.
  static ClassRegistry r;
  return r;
}

ClassInfo& ClassRegistry::define(const std::string& name) {
  // Indexing adds an empty slot for a new name, so a filled one means the name is taken.
  auto& slot = classes_[name];
  if (slot) {
    // Two classes with one name would make every by-name lookup ambiguous:
    // that is a programming mistake caught at start-up.
    std::fprintf(stderr, "class registered twice: %s\n", name.c_str());
    std::abort();
  }
  slot = std::make_unique<ClassInfo>();
  slot->name = name;
  return *slot;
}

const ClassInfo* ClassRegistry::find(std::string_view name) const {
  auto it = classes_.find(name);
  return it == classes_.end() ? nullptr : it->second.get();
}

std::vector<const ClassInfo*> ClassRegistry::all() const {
  std::vector<const ClassInfo*> out;
  for (auto& [n, c] : classes_) out.push_back(c.get());
  return out;
}

}  // namespace zv
