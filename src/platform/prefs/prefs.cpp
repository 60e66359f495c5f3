// Memory-only stand-in until the SQLite store lands.
#include "platform/prefs/prefs.hpp"

namespace zv {

struct Prefs::Db {};

Prefs::Prefs(Log* log) : log_(log) {}
Prefs::~Prefs() = default;
bool Prefs::open(const std::filesystem::path& file) { path_ = file; return true; }

int Prefs::getInt(std::string_view key, int def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  if (auto* v = std::get_if<int>(&it->second)) return *v;
  return def;
}
float Prefs::getFloat(std::string_view key, float def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  if (auto* v = std::get_if<float>(&it->second)) return *v;
  return def;
}
std::string Prefs::getString(std::string_view key, std::string_view def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(def);
  if (auto* v = std::get_if<std::string>(&it->second)) return *v;
  return std::string(def);
}
void Prefs::touch() { dirty_ = true; lastWrite_ = now_; }
void Prefs::setInt(std::string_view key, int v) { values_[std::string(key)] = v; touch(); }
void Prefs::setFloat(std::string_view key, float v) { values_[std::string(key)] = v; touch(); }
void Prefs::setString(std::string_view key, std::string_view v) { values_[std::string(key)] = std::string(v); touch(); }
bool Prefs::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }
void Prefs::deleteKey(std::string_view key) {
  if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
  touch();
}
void Prefs::deleteAll() { values_.clear(); touch(); }
std::optional<Prefs::Stored> Prefs::raw(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}
void Prefs::save() { dirty_ = false; }
void Prefs::tick(double now) {
  now_ = now;
  if (dirty_ && now - lastWrite_ >= kFlushDelaySeconds) save();
}

}  // namespace zv
