// The preference store: int, float and string values per key, kept in an
// SQLite file in the data directory. Reads see writes at once; save() commits
// to disk; unsaved writes are also flushed at the platform's own moments
// (scene load, app pause, quit, and a few seconds after the last write).
//
// What happens to the file when things go wrong:
// - a file SQLite itself reports as corrupt or not a database is moved aside,
//   logged, and replaced by an empty store, so a bad file never stops the game
//   and is never lost;
// - a full disk, a read-only folder or file, or a store locked by another
//   program is never damage: the file is kept as it is, what can be read is
//   read, the game goes on with its values in memory, and the problem is
//   logged and offered as a short notice for the screen (notice());
// - a lock is waited for at most a few milliseconds per frame; the save is
//   tried again on the next frame;
// - an SQLite file of some other program is left untouched.
//
// A value read with the wrong type (a float key read as an int, ...) reads
// as the caller's default, as phone engines do. Floats that are not finite
// (NaN, infinities) are stored as they are and read back the same.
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

  // Why writes are not reaching the file right now (None when they are, or
  // when no file was asked for).
  enum class Problem { None, Locked, DiskFull, ReadOnly, Foreign, Unavailable };

  // How long a save may wait for another program's lock: a frame's save stays
  // well inside one frame; the last save at quit and a script's explicit save
  // may wait longer.
  enum class Wait { Frame, Patient };
  static constexpr int kFrameWaitMillis = 4;
  static constexpr int kPatientWaitMillis = 2000;

  explicit Prefs(Log* log = nullptr);
  ~Prefs();  // commits what is still unsaved
  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;

  // Opens (creating if needed) the store file and reads every key; empty
  // path = memory only. A corrupt file is moved aside to
  // "<file>.corrupt-<stamp>" (with its journal files) and the store starts
  // empty. False when writes cannot reach the file (problem() says why);
  // the store then keeps working in memory with whatever it could read.
  bool open(const std::filesystem::path& file);
  const std::filesystem::path& path() const { return path_; }
  // True while writes reach a file.
  bool persistent() const { return db_ != nullptr && writable_; }
  // Where the last corrupt store was moved to (empty if none this run).
  const std::filesystem::path& movedAside() const { return movedAside_; }
  Problem problem() const { return problem_; }
  // A short text for the screen while values cannot be saved; empty otherwise.
  const std::string& notice() const { return notice_; }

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
  // line, once per kind of problem) when the disk refused it or none can be
  // had: the writes stay pending and, while a file is open, are retried.
  bool save(Wait wait = Wait::Frame);
  bool dirty() const { return dirty_; }
  // Keys written or deleted (and a clear-all, counted as one) not yet on disk.
  size_t unsaved() const { return changed_.size() + (cleared_ ? 1 : 0); }
  // Write-behind: saves when `nowSeconds` (real time) is a few seconds past the
  // last write, and at the latest a while after the first unsaved one, so a
  // behaviour that writes on every frame still reaches the disk. A save that
  // found the store locked is tried again on the next tick.
  void tick(double nowSeconds);
  static constexpr double kFlushDelaySeconds = 3.0;
  static constexpr double kMaxUnsavedSeconds = 10.0;

 private:
  struct Db;
  struct Failure;
  void touch();
  void close();
  bool openFile(bool allowMoveAside);
  bool load(Db& db, bool create, Failure& f);
  bool readSnapshot(Failure& f);
  bool commit(Failure& f);
  void moveAside();
  void repairCompanions();
  std::string readOnlyCause() const;
  void setProblem(Problem p, LogLevel level, const std::string& text);
  void report(LogLevel level, const std::string& text) const;

  Log* log_;
  std::filesystem::path path_;
  std::filesystem::path movedAside_;
  std::map<std::string, Stored, std::less<>> values_;
  std::map<std::string, bool, std::less<>> changed_;  // key -> still present
  bool cleared_ = false;
  bool dirty_ = false;
  bool writable_ = false;
  bool retryNextFrame_ = false;
  Problem problem_ = Problem::None;
  std::string notice_;
  double lastWrite_ = -1.0;
  double firstUnsaved_ = -1.0;  // the oldest write not yet on disk
  double now_ = 0.0;
  std::unique_ptr<Db> db_;
};

}  // namespace zv
