// The preference store: int, float and string values per key, kept in an
// SQLite file in the data directory. Reads see writes at once; save() commits
// to disk; unsaved writes are also flushed at the platform's own moments
// (scene load, app pause, quit, and a few seconds after the last write).
// A store that cannot be read is moved aside, logged, and replaced by an
// empty one, so a bad file never stops the game and is never lost.
//
// A value read with the wrong type (a float key read as an int, ...) reads
// as the caller's default, as phone engines do.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace zv {

class Log;
enum class LogLevel;

class Prefs {
 public:
  using Stored = std::variant<int, float, std::string>;

  explicit Prefs(Log* log = nullptr);
  ~Prefs();  // commits what is still unsaved
  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;

  // Opens (creating if needed) the store file and reads every key; empty
  // path = memory only. A corrupt or foreign file is moved aside to
  // "<file>.corrupt-<stamp>" (with its journal files) and the store starts
  // empty; false only when no file store could be had at all (the store then
  // keeps working in memory).
  bool open(const std::filesystem::path& file);
  const std::filesystem::path& path() const { return path_; }
  // True while writes reach a file.
  bool persistent() const { return db_ != nullptr; }
  // Where the last corrupt store was moved to (empty if none this run).
  const std::filesystem::path& movedAside() const { return movedAside_; }

  int getInt(std::string_view key, int def = 0) const;
  float getFloat(std::string_view key, float def = 0.0f) const;
  std::string getString(std::string_view key, std::string_view def = "") const;
  void setInt(std::string_view key, int v);
  void setFloat(std::string_view key, float v);
  void setString(std::string_view key, std::string_view v);
  bool hasKey(std::string_view key) const;
  void deleteKey(std::string_view key);
  void deleteAll();
  std::optional<Stored> raw(std::string_view key) const;
  const std::map<std::string, Stored, std::less<>>& all() const { return values_; }

  // Commits every write so far to disk in one transaction; false (and a log
  // line) when the disk refused it: the writes stay pending and are retried.
  bool save();
  bool dirty() const { return dirty_; }
  // Write-behind: saves when `nowSeconds` (real time) is a few seconds past the
  // last write, and at the latest a while after the first unsaved one, so a
  // behaviour that writes on every frame still reaches the disk.
  void tick(double nowSeconds);
  static constexpr double kFlushDelaySeconds = 3.0;
  static constexpr double kMaxUnsavedSeconds = 10.0;

 private:
  struct Db;
  void touch();
  void close();
  bool openFile(bool allowMoveAside);
  bool load(std::string& why, int& code);  // code: the SQLite result that stopped it
  bool commit(std::string& why, bool& corrupt);
  void moveAside();
  void report(LogLevel level, const std::string& text) const;

  Log* log_;
  std::filesystem::path path_;
  std::filesystem::path movedAside_;
  std::map<std::string, Stored, std::less<>> values_;
  std::map<std::string, bool, std::less<>> changed_;  // key -> still present
  bool cleared_ = false;
  bool dirty_ = false;
  double lastWrite_ = -1.0;
  double firstUnsaved_ = -1.0;  // the oldest write not yet on disk
  double now_ = 0.0;
  std::unique_ptr<Db> db_;
};

}  // namespace zv
