// The store keeps every key in memory (reads never touch the disk) and writes
// only what changed since the last save, in one SQLite transaction, so a
// process killed at any moment leaves either the previous save or this one.
#include "platform/prefs/prefs.hpp"

#include <sqlite3.h>

#include <climits>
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

bool isCorruption(int code) {
  int primary = code & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Another process holding the store is not damage; nothing is moved then.
bool isContention(int code) {
  int primary = code & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_NOMEM;
}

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
  int exec(const char* sql) { return sqlite3_exec(handle, sql, nullptr, nullptr, nullptr); }
};

Prefs::Prefs(Log* log) : log_(log) {}

Prefs::~Prefs() {
  if (dirty_) save();
}

void Prefs::report(LogLevel level, const std::string& text) const {
  if (log_) log_->write(level, text);
}

void Prefs::close() { db_.reset(); }

bool Prefs::open(const std::filesystem::path& file) {
  if (db_ && dirty_) save();
  close();
  path_ = file;
  values_.clear();
  changed_.clear();
  cleared_ = dirty_ = false;
  movedAside_.clear();
  if (path_.empty()) return true;
  return openFile(true);
}

// Opens the file and reads it into memory. A store that cannot be read is
// moved aside once and replaced by a fresh one.
bool Prefs::openFile(bool allowMoveAside) {
  std::string why;
  auto db = std::make_unique<Db>();
  int rc = sqlite3_open_v2(path_.c_str(), &db->handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_busy_timeout(db->handle, 2000);
    sqlite3_extended_result_codes(db->handle, 1);
    db_ = std::move(db);
    if (load(why, rc)) return true;
  } else {
    why = db->error();
  }
  close();
  values_.clear();

  std::error_code ec;
  bool exists = std::filesystem::exists(path_, ec) || std::filesystem::exists(path_.string() + "-journal", ec) ||
                std::filesystem::exists(path_.string() + "-wal", ec);
  if (!allowMoveAside || isContention(rc) || !exists) {
    report(LogLevel::Error, "preference store " + path_.string() + " could not be opened (" + why +
                                "); this run keeps its preferences in memory only");
    return false;
  }
  moveAside();
  if (movedAside_.empty()) {
    report(LogLevel::Error, "preference store " + path_.string() + " is unreadable (" + why +
                                ") and could not be moved aside; this run keeps its preferences in memory only");
    return false;
  }
  report(LogLevel::Error, "preference store " + path_.string() + " is unreadable (" + why + "); kept it as " +
                              movedAside_.string() + " and started an empty store");
  return openFile(false);
}

bool Prefs::load(std::string& why, int& code) {
  auto fail = [&] {
    why = db_->error();
    code = sqlite3_extended_errcode(db_->handle);
    return false;
  };
  code = SQLITE_CORRUPT;  // what a readable file that is not a store of ours counts as
  {
    Statement check;
    if (check.prepare(db_->handle, "PRAGMA quick_check") != SQLITE_OK) return fail();
    if (sqlite3_step(check.get()) != SQLITE_ROW) return fail();
    auto* first = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
    if (!first || std::string_view(first) != "ok") {
      why = std::string("damaged: ") + (first ? first : "?");
      return false;
    }
  }
  bool hasTable = false, hasOthers = false;
  {
    Statement tables;
    if (tables.prepare(db_->handle, "SELECT name FROM sqlite_master WHERE type='table'") != SQLITE_OK) return fail();
    int step;
    while ((step = sqlite3_step(tables.get())) == SQLITE_ROW) {
      auto* name = reinterpret_cast<const char*>(sqlite3_column_text(tables.get(), 0));
      if (name && std::string_view(name) == "prefs") hasTable = true;
      else hasOthers = true;
    }
    if (step != SQLITE_DONE) return fail();
  }
  if (!hasTable && hasOthers) {
    why = "not a preference store";
    return false;
  }
  if (!hasTable &&
      db_->exec("CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)") != SQLITE_OK)
    return fail();
  // Only now that the file is known to be ours is anything about it changed.
  // WAL keeps every committed save on disk at the cost of one sync per save;
  // full sync makes that hold across a power cut too, not just a killed process.
  {
    Statement mode;
    if (mode.prepare(db_->handle, "PRAGMA journal_mode=WAL") != SQLITE_OK) return fail();
    int step = sqlite3_step(mode.get());
    if (step != SQLITE_ROW && step != SQLITE_DONE) return fail();
  }
  if (db_->exec("PRAGMA synchronous=FULL") != SQLITE_OK) return fail();

  Statement rows;
  if (rows.prepare(db_->handle, "SELECT key, type, value FROM prefs") != SQLITE_OK) return fail();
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

  if (db_->upsert.prepare(db_->handle, "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)") != SQLITE_OK ||
      db_->remove.prepare(db_->handle, "DELETE FROM prefs WHERE key = ?1") != SQLITE_OK ||
      db_->removeAll.prepare(db_->handle, "DELETE FROM prefs") != SQLITE_OK)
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

bool Prefs::commit(std::string& why, bool& corrupt) {
  auto fail = [&] {
    int code = sqlite3_extended_errcode(db_->handle);
    why = db_->error();
    corrupt = isCorruption(code);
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
      } else if (auto* f = std::get_if<float>(&v)) {
        sqlite3_bind_int(s, 2, static_cast<int>(Kind::Float));
        sqlite3_bind_double(s, 3, static_cast<double>(*f));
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

bool Prefs::save() {
  if (!dirty_) return true;
  if (!db_) {
    // Memory only (by choice, or because the file could not be had, which
    // open() reported): nothing to commit to.
    changed_.clear();
    cleared_ = dirty_ = false;
    return path_.empty();
  }
  std::string why;
  bool corrupt = false;
  bool ok = commit(why, corrupt);
  if (!ok && corrupt) {
    // The file went bad under us: keep it aside and write everything we know
    // into a fresh store.
    close();
    moveAside();
    if (!movedAside_.empty()) {
      report(LogLevel::Error, "preference store " + path_.string() + " was damaged on save (" + why + "); kept it as " +
                                  movedAside_.string() + " and wrote a fresh store");
      auto keep = values_;
      if (openFile(false)) {
        values_ = std::move(keep);
        cleared_ = true;
        changed_.clear();
        for (auto& [k, v] : values_) changed_.emplace(k, true);
        ok = commit(why, corrupt);
      } else {
        values_ = std::move(keep);
      }
    }
  }
  if (!ok) {
    report(LogLevel::Error, "preference store " + path_.string() + " could not be saved (" + why +
                                "); will try again");
    lastWrite_ = firstUnsaved_ = now_;  // retried a flush delay from now, not every frame
    return false;
  }
  changed_.clear();
  cleared_ = dirty_ = false;
  return true;
}

void Prefs::tick(double now) {
  now_ = now;
  if (dirty_ && (now - lastWrite_ >= kFlushDelaySeconds || now - firstUnsaved_ >= kMaxUnsavedSeconds)) save();
}

}  // namespace zv
