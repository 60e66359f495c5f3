// The store keeps every key in memory (reads never touch the disk) and writes
// only what changed since the last save, in one SQLite transaction, so a
// process killed at any moment leaves either the previous save or this one.
#include "platform/prefs/prefs.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <system_error>

#include "platform/log/log.hpp"

namespace zv {

namespace {

enum class Kind : int { Int = 0, Float = 1, String = 2 };

// Companion files SQLite may keep beside the store. They travel with the
// store when it is moved aside: a hot journal left behind would be played
// back into the fresh store made under the old name.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

// SQLite stores a NaN as NULL, which reads back as nothing at all; it is kept
// as this text instead. Infinities are stored as SQLite's own real numbers.
constexpr std::string_view kNanText = "nan";

int primary(int code) { return code & 0xff; }

// Only what SQLite itself reports as damage sends a file aside.
bool isCorruption(int code) { return primary(code) == SQLITE_CORRUPT || primary(code) == SQLITE_NOTADB; }

// Another process holding the store is not damage; it is waited for.
bool isContention(int code) { return primary(code) == SQLITE_BUSY || primary(code) == SQLITE_LOCKED; }

bool isReadOnly(int code) {
  int p = primary(code);
  return p == SQLITE_READONLY || p == SQLITE_CANTOPEN || p == SQLITE_PERM || p == SQLITE_AUTH;
}

bool writableByUs(const std::filesystem::path& p) { return faccessat(AT_FDCWD, p.c_str(), W_OK, AT_EACCESS) == 0; }

class Statement {
 public:
  Statement() = default;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(stmt_); }
  int prepare(sqlite3* db, const char* sql) {
    finalize();
    return sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
  }
  void finalize() {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
  }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

std::string stampNow() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

// A private folder that is removed with everything in it when it goes.
struct ScratchDir {
  std::filesystem::path path;
  ScratchDir() {
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "zarvenko-prefs-XXXXXX").string();
    if (ec) return;
    if (char* made = mkdtemp(pattern.data())) path = made;
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

}  // namespace

struct Prefs::Db {
  sqlite3* handle = nullptr;
  Statement upsert, remove, removeAll;
  ~Db() {
    // Statements go before the connection that made them.
    upsert.finalize();
    remove.finalize();
    removeAll.finalize();
    sqlite3_close(handle);
  }
  std::string error() const { return handle ? sqlite3_errmsg(handle) : "out of memory"; }
  int code() const { return handle ? sqlite3_extended_errcode(handle) : SQLITE_NOMEM; }
  int exec(const char* sql) { return sqlite3_exec(handle, sql, nullptr, nullptr, nullptr); }
  bool readOnly() const { return sqlite3_db_readonly(handle, "main") == 1; }
};

// What stopped an open or a save: the SQLite result and its text.
struct Prefs::Failure {
  int code = SQLITE_OK;
  std::string why;
  bool foreign = false;  // an SQLite file, but not one of ours
  void from(const Db& db) {
    code = db.code();
    why = db.error();
  }
};

Prefs::Prefs(Log* log) : log_(log) {}

// The owner's last save (the engine's at quit) is the patient one; this one
// only catches what a store used on its own left unsaved.
Prefs::~Prefs() {
  if (dirty_) save();
}

void Prefs::report(LogLevel level, const std::string& text) const {
  if (log_) log_->write(level, text);
}

// Logs a problem once when it starts (not on every retry) and sets the
// notice the screen shows while it lasts.
void Prefs::setProblem(Problem p, LogLevel level, const std::string& text) {
  if (p != problem_ && !text.empty()) report(level, text);
  problem_ = p;
  switch (p) {
    case Problem::None: notice_.clear(); break;
    case Problem::Locked: notice_ = "Progress is not saved yet: the game's store is in use by another program"; break;
    case Problem::DiskFull: notice_ = "Progress cannot be saved: the disk is full"; break;
    case Problem::ReadOnly: notice_ = "Progress cannot be saved: the game's data folder is read-only"; break;
    case Problem::Foreign:
    case Problem::Unavailable: notice_ = "Progress cannot be saved: the game's data folder is not usable"; break;
  }
}

void Prefs::close() {
  db_.reset();
  writable_ = false;
}

bool Prefs::open(const std::filesystem::path& file) {
  if (db_ && dirty_) save(Wait::Patient);
  close();
  path_ = file;
  values_.clear();
  changed_.clear();
  cleared_ = dirty_ = retryNextFrame_ = false;
  problem_ = Problem::None;
  notice_.clear();
  movedAside_.clear();
  if (path_.empty()) return true;
  return openFile(true);
}

// A read-only spell (the store and its companions made read-only, or opened
// by a program that could only read) leaves `-shm` and `-wal` files without
// write permission, and SQLite then refuses every later write even after the
// store itself is writable again. Companions of a writable store are made
// writable like it; they hold nothing but SQLite's own bookkeeping.
void Prefs::repairCompanions() {
  struct stat store{};
  if (stat(path_.c_str(), &store) != 0 || !writableByUs(path_)) return;
  for (const char* suffix : kCompanions) {
    std::filesystem::path c = path_.string() + suffix;
    struct stat st{};
    if (stat(c.c_str(), &st) != 0 || writableByUs(c)) continue;
    if (chmod(c.c_str(), (st.st_mode | (store.st_mode & 0666)) & 07777) == 0 && writableByUs(c))
      report(LogLevel::Warning, "preference store " + path_.string() + ": " + c.string() +
                                    " was read-only; made it writable like the store");
  }
}

// Names the file or folder that keeps writes out, for the log.
std::string Prefs::readOnlyCause() const {
  std::filesystem::path dir = path_.parent_path().empty() ? "." : path_.parent_path();
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) return dir.string() + " is not a folder";
  if (std::filesystem::exists(path_, ec) && !writableByUs(path_)) return path_.string() + " is read-only";
  for (const char* suffix : kCompanions) {
    std::filesystem::path c = path_.string() + suffix;
    if (std::filesystem::exists(c, ec) && !writableByUs(c)) return c.string() + " is read-only";
  }
  if (!writableByUs(dir)) return "the folder " + dir.string() + " is read-only";
  return "";
}

// Opens the file and reads it into memory. A store that SQLite reports as
// corrupt is moved aside once and replaced by a fresh one; any other trouble
// leaves the file as it is and reads what can be read.
bool Prefs::openFile(bool allowMoveAside) {
  repairCompanions();
  Failure f;
  auto db = std::make_unique<Db>();
  int rc = sqlite3_open_v2(path_.c_str(), &db->handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_extended_result_codes(db->handle, 1);
    // Before the loop starts, a second copy of the game creating the same
    // store may be waited for a while.
    sqlite3_busy_timeout(db->handle, kPatientWaitMillis);
    if (load(*db, true, f)) {
      db_ = std::move(db);
      writable_ = !db_->readOnly();
      sqlite3_busy_timeout(db_->handle, kFrameWaitMillis);
      if (!writable_) {
        std::string cause = readOnlyCause();
        if (cause.empty()) cause = "SQLite opened it read-only";
        setProblem(Problem::ReadOnly, LogLevel::Warning,
                   "preference store " + path_.string() + " is read-only (" + cause +
                       "); read what it holds, and this run keeps what it stores in memory only");
        return false;
      }
      return true;
    }
  } else {
    f.from(*db);
    if (f.code == SQLITE_OK) f.code = rc;
  }
  db.reset();
  values_.clear();

  std::error_code ec;
  bool exists = std::filesystem::exists(path_, ec);
  if (isCorruption(f.code) && allowMoveAside && exists) {
    moveAside();
    if (movedAside_.empty()) {
      setProblem(Problem::Unavailable, LogLevel::Error,
                 "preference store " + path_.string() + " is unreadable (" + f.why +
                     ") and could not be moved aside; this run keeps its preferences in memory only");
      return false;
    }
    report(LogLevel::Error, "preference store " + path_.string() + " is unreadable (" + f.why + "); kept it as " +
                                movedAside_.string() + " and started an empty store");
    return openFile(false);
  }
  if (f.foreign) {
    setProblem(Problem::Foreign, LogLevel::Error,
               "preference store " + path_.string() +
                   " is an SQLite file of some other program, not a preference store; left it untouched, and this "
                   "run keeps its preferences in memory only");
    return false;
  }
  if (isContention(f.code)) {
    setProblem(Problem::Unavailable, LogLevel::Error,
               "preference store " + path_.string() + " is in use by another program (" + f.why +
                   "); this run keeps its preferences in memory only");
    return false;
  }
  // A full disk, a read-only folder or file: the store is healthy, only out of
  // reach for writing. Read what it holds.
  std::string cause = primary(f.code) == SQLITE_FULL ? "the disk is full" : readOnlyCause();
  std::string reason = f.why + (cause.empty() ? "" : ": " + cause);
  bool noFolder = !std::filesystem::is_directory(path_.parent_path().empty() ? "." : path_.parent_path(), ec);
  Problem kind = primary(f.code) == SQLITE_FULL ? Problem::DiskFull
                 : noFolder                     ? Problem::Unavailable
                 : !cause.empty() || isReadOnly(f.code) ? Problem::ReadOnly
                                                        : Problem::Unavailable;
  if (!exists) {
    setProblem(kind, LogLevel::Error,
               "preference store " + path_.string() + " could not be created (" + reason +
                   "); this run keeps its preferences in memory only and nothing it stores can be saved");
    return false;
  }
  Failure r;
  if (readSnapshot(r)) {
    setProblem(kind, LogLevel::Warning,
               "preference store " + path_.string() + " cannot be written (" + reason +
                   "); read what it holds, and this run keeps what it stores in memory only");
    return false;
  }
  values_.clear();
  setProblem(kind == Problem::DiskFull ? kind : Problem::Unavailable, LogLevel::Error,
             "preference store " + path_.string() + " could not be opened (" + reason + "; reading it: " + r.why +
                 "); left it untouched, and this run keeps its preferences in memory only");
  return false;
}

// Reads a store that cannot be opened for writing: read-only in place when
// SQLite can, else from a private copy of the store and its log (a folder
// that is read-only has no room for the index SQLite keeps beside it).
bool Prefs::readSnapshot(Failure& f) {
  {
    Db db;
    if (sqlite3_open_v2(path_.c_str(), &db.handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_extended_result_codes(db.handle, 1);
      sqlite3_busy_timeout(db.handle, kPatientWaitMillis);
      if (load(db, false, f)) return true;
    } else {
      f.from(db);
    }
  }
  values_.clear();
  ScratchDir scratch;
  if (scratch.path.empty()) return false;
  std::filesystem::path copy = scratch.path / "prefs.sqlite";
  std::error_code ec;
  std::filesystem::copy_file(path_, copy, ec);
  if (ec) {
    f.why = ec.message();
    return false;
  }
  std::filesystem::path wal = path_.string() + "-wal";
  if (std::filesystem::exists(wal, ec)) std::filesystem::copy_file(wal, copy.string() + "-wal", ec);
  Db db;
  if (sqlite3_open_v2(copy.c_str(), &db.handle, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    f.from(db);
    return false;
  }
  sqlite3_extended_result_codes(db.handle, 1);
  if (load(db, false, f)) return true;
  values_.clear();
  return false;
}

// Checks the file, makes our table when `create` (in one transaction, so a
// second copy of the game starting at the same moment finds either no table
// or a whole one), and reads every row.
bool Prefs::load(Db& db, bool create, Failure& f) {
  auto fail = [&] {
    f.from(db);
    return false;
  };
  {
    Statement check;
    if (check.prepare(db.handle, "PRAGMA quick_check") != SQLITE_OK) return fail();
    if (sqlite3_step(check.get()) != SQLITE_ROW) return fail();
    auto* first = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
    if (!first || std::string_view(first) != "ok") {
      f.code = SQLITE_CORRUPT;  // SQLite's own check found the damage
      f.why = std::string("damaged: ") + (first ? first : "?");
      return false;
    }
  }
  create = create && !db.readOnly();
  if (create && db.exec("BEGIN IMMEDIATE") != SQLITE_OK) return fail();
  auto abandon = [&] {
    bool r = fail();
    if (!sqlite3_get_autocommit(db.handle)) db.exec("ROLLBACK");
    return r;
  };
  bool hasTable = false, hasOthers = false;
  {
    Statement tables;
    if (tables.prepare(db.handle, "SELECT name FROM sqlite_master WHERE type='table'") != SQLITE_OK) return abandon();
    int step;
    while ((step = sqlite3_step(tables.get())) == SQLITE_ROW) {
      auto* name = reinterpret_cast<const char*>(sqlite3_column_text(tables.get(), 0));
      std::string_view n = name ? name : "";
      if (n == "prefs") hasTable = true;
      else if (n.rfind("sqlite_", 0) != 0) hasOthers = true;
    }
    if (step != SQLITE_DONE) return abandon();
  }
  if (!hasTable && hasOthers) {
    if (!sqlite3_get_autocommit(db.handle)) db.exec("ROLLBACK");
    f.code = SQLITE_ERROR;
    f.foreign = true;
    f.why = "not a preference store";
    return false;
  }
  if (create) {
    if (db.exec("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)") !=
            SQLITE_OK ||
        db.exec("COMMIT") != SQLITE_OK)
      return abandon();
    // Only now that the file is known to be ours is anything about it changed.
    // WAL keeps every committed save on disk at the cost of one sync per save;
    // full sync makes that hold across a power cut too, not just a killed
    // process. The mode is kept in the file: when a second copy of the game
    // holds the store at this moment, it or a later start switches it.
    Statement mode;
    if (mode.prepare(db.handle, "PRAGMA journal_mode=WAL") != SQLITE_OK) return fail();
    int step = sqlite3_step(mode.get());
    if (step != SQLITE_ROW && step != SQLITE_DONE && !isContention(db.code())) return fail();
    mode.finalize();
    if (db.exec("PRAGMA synchronous=FULL") != SQLITE_OK) return fail();
  }

  values_.clear();
  if (hasTable) {
    Statement rows;
    if (rows.prepare(db.handle, "SELECT key, type, value FROM prefs") != SQLITE_OK) return fail();
    int step;
    int skipped = 0;
    while ((step = sqlite3_step(rows.get())) == SQLITE_ROW) {
      sqlite3_stmt* r = rows.get();
      auto* key = reinterpret_cast<const char*>(sqlite3_column_text(r, 0));
      int type = sqlite3_column_int(r, 1);
      int valueType = sqlite3_column_type(r, 2);
      if (!key) { ++skipped; continue; }
      std::string k(key, static_cast<size_t>(sqlite3_column_bytes(r, 0)));
      if (type == static_cast<int>(Kind::Int) && valueType == SQLITE_INTEGER) {
        sqlite3_int64 v = sqlite3_column_int64(r, 2);
        if (v < INT_MIN || v > INT_MAX) { ++skipped; continue; }
        values_[k] = static_cast<int>(v);
      } else if (type == static_cast<int>(Kind::Float) && (valueType == SQLITE_FLOAT || valueType == SQLITE_INTEGER)) {
        values_[k] = static_cast<float>(sqlite3_column_double(r, 2));
      } else if (type == static_cast<int>(Kind::Float) && valueType == SQLITE_TEXT &&
                 std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(r, 2))) == kNanText) {
        values_[k] = std::nanf("");
      } else if (type == static_cast<int>(Kind::String) && valueType == SQLITE_TEXT) {
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(r, 2));
        values_[k] = std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(r, 2)));
      } else {
        ++skipped;
      }
    }
    if (step != SQLITE_DONE) return fail();
    if (skipped > 0)
      report(LogLevel::Warning, "preference store " + path_.string() + ": skipped " + std::to_string(skipped) +
                                    " unreadable entr" + (skipped == 1 ? "y" : "ies"));
  }

  if (!create) return true;
  if (db.upsert.prepare(db.handle, "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)") != SQLITE_OK ||
      db.remove.prepare(db.handle, "DELETE FROM prefs WHERE key = ?1") != SQLITE_OK ||
      db.removeAll.prepare(db.handle, "DELETE FROM prefs") != SQLITE_OK)
    return fail();
  return true;
}

void Prefs::moveAside() {
  movedAside_.clear();
  std::string base = path_.string() + ".corrupt-" + stampNow();
  std::string target = base;
  std::error_code ec;
  for (int n = 2; std::filesystem::exists(target, ec); ++n) target = base + "-" + std::to_string(n);
  if (std::filesystem::exists(path_, ec)) {
    std::filesystem::rename(path_, target, ec);
    if (ec) return;
  }
  // Named as SQLite names them, so the kept copy still opens with its journal.
  for (const char* suffix : kCompanions) {
    std::filesystem::path from = path_.string() + suffix;
    if (std::filesystem::exists(from, ec)) {
      std::filesystem::rename(from, target + suffix, ec);
      if (ec) std::filesystem::remove(from, ec);
    }
  }
  movedAside_ = target;
}

// ---- values -------------------------------------------------------------------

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

void Prefs::touch() {
  if (!dirty_) firstUnsaved_ = now_;
  dirty_ = true;
  lastWrite_ = now_;
}
void Prefs::setInt(std::string_view key, int v) {
  values_.insert_or_assign(std::string(key), v);
  changed_.insert_or_assign(std::string(key), true);
  touch();
}
void Prefs::setFloat(std::string_view key, float v) {
  values_.insert_or_assign(std::string(key), v);
  changed_.insert_or_assign(std::string(key), true);
  touch();
}
void Prefs::setString(std::string_view key, std::string_view v) {
  values_.insert_or_assign(std::string(key), std::string(v));
  changed_.insert_or_assign(std::string(key), true);
  touch();
}
bool Prefs::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }
void Prefs::deleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  changed_.insert_or_assign(std::string(key), false);
  touch();
}
void Prefs::deleteAll() {
  values_.clear();
  changed_.clear();
  cleared_ = true;
  touch();
}
std::optional<Prefs::Stored> Prefs::raw(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

// ---- saving -------------------------------------------------------------------

bool Prefs::commit(Failure& f) {
  auto fail = [&] {
    f.from(*db_);
    if (!sqlite3_get_autocommit(db_->handle)) db_->exec("ROLLBACK");
    return false;
  };
  if (db_->exec("BEGIN IMMEDIATE") != SQLITE_OK) return fail();
  if (cleared_) {
    sqlite3_reset(db_->removeAll.get());
    if (sqlite3_step(db_->removeAll.get()) != SQLITE_DONE) return fail();
  }
  for (auto& [key, present] : changed_) {
    sqlite3_stmt* s = present ? db_->upsert.get() : db_->remove.get();
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (present) {
      const Stored& v = values_.find(key)->second;
      if (auto* i = std::get_if<int>(&v)) {
        sqlite3_bind_int(s, 2, static_cast<int>(Kind::Int));
        sqlite3_bind_int(s, 3, *i);
      } else if (auto* fl = std::get_if<float>(&v)) {
        sqlite3_bind_int(s, 2, static_cast<int>(Kind::Float));
        if (std::isnan(*fl)) sqlite3_bind_text(s, 3, kNanText.data(), static_cast<int>(kNanText.size()), SQLITE_STATIC);
        else sqlite3_bind_double(s, 3, static_cast<double>(*fl));
      } else {
        const auto& text = std::get<std::string>(v);
        sqlite3_bind_int(s, 2, static_cast<int>(Kind::String));
        sqlite3_bind_text(s, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
      }
    }
    int step = sqlite3_step(s);
    sqlite3_reset(s);
    if (step != SQLITE_DONE) return fail();
  }
  if (db_->exec("COMMIT") != SQLITE_OK) return fail();
  return true;
}

bool Prefs::save(Wait wait) {
  if (!dirty_) return true;
  if (path_.empty()) {
    // Memory only by choice: nothing to commit to.
    changed_.clear();
    cleared_ = dirty_ = false;
    return true;
  }
  // No file to write to (open() reported why): the values stay pending, so
  // the end of the run can tell that they were never saved.
  if (!persistent()) return false;
  retryNextFrame_ = false;
  sqlite3_busy_timeout(db_->handle, wait == Wait::Patient ? kPatientWaitMillis : kFrameWaitMillis);
  Failure f;
  bool ok = commit(f);
  if (!ok && isReadOnly(f.code)) {
    // A companion left read-only by an earlier spell: mend it and try again.
    repairCompanions();
    ok = commit(f);
  }
  sqlite3_busy_timeout(db_->handle, kFrameWaitMillis);
  if (!ok && isCorruption(f.code)) {
    // The file went bad under us: keep it aside and write everything we know
    // into a fresh store.
    close();
    moveAside();
    if (!movedAside_.empty()) {
      report(LogLevel::Error, "preference store " + path_.string() + " was damaged on save (" + f.why + "); kept it as " +
                                  movedAside_.string() + " and wrote a fresh store");
      auto keep = values_;
      if (openFile(false)) {
        values_ = std::move(keep);
        cleared_ = true;
        changed_.clear();
        for (auto& [k, v] : values_) changed_.emplace(k, true);
        ok = commit(f);
      } else {
        values_ = std::move(keep);
        changed_.clear();
        for (auto& [k, v] : values_) changed_.emplace(k, true);
        return false;
      }
    }
  }
  if (!ok) {
    std::string what = "preference store " + path_.string() + " could not be saved (" + f.why;
    if (isContention(f.code)) {
      setProblem(Problem::Locked, LogLevel::Warning,
                 what + "): another program holds it; the values are kept and saved as soon as it lets go");
      retryNextFrame_ = true;
      return false;
    }
    if (primary(f.code) == SQLITE_FULL) {
      setProblem(Problem::DiskFull, LogLevel::Error,
                 what + ": the disk is full); the store is kept as it was, the game goes on with its values in "
                        "memory and saves them once there is room");
    } else if (isReadOnly(f.code)) {
      std::string cause = readOnlyCause();
      setProblem(Problem::ReadOnly, LogLevel::Error,
                 what + (cause.empty() ? "" : ": " + cause) +
                     "); the store is kept as it was, the game goes on with its values in memory and tries again");
    } else {
      setProblem(Problem::Unavailable, LogLevel::Error, what + "); will try again");
    }
    lastWrite_ = firstUnsaved_ = now_;  // retried a flush delay from now, not every frame
    return false;
  }
  if (problem_ != Problem::None) {
    report(LogLevel::Info, "preference store " + path_.string() + " saved again");
    setProblem(Problem::None, LogLevel::Info, "");
  }
  changed_.clear();
  cleared_ = dirty_ = false;
  return true;
}

void Prefs::tick(double now) {
  now_ = now;
  if (!dirty_ || !persistent()) return;
  if (retryNextFrame_ || now - lastWrite_ >= kFlushDelaySeconds || now - firstUnsaved_ >= kMaxUnsavedSeconds) save();
}

}  // namespace zv
