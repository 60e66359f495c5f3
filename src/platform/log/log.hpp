// The game's log: info, warning and error lines to stderr and to a file in the
// data directory. Tests capture the lines and look for texts in them.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  ~Log();
  void info(std::string_view text) { write(LogLevel::Info, text); }
  void warning(std::string_view text) { write(LogLevel::Warning, text); }
  void error(std::string_view text) { write(LogLevel::Error, text); }
  void write(LogLevel level, std::string_view text);

  // Opens (appends to) the log file; stderr output can be silenced for tests.
  void openFile(const std::string& path);
  void setEcho(bool toStderr) { echo_ = toStderr; }
  void setMinEchoLevel(LogLevel l) { minEcho_ = l; }

  // Every line since start (bounded), for tests and `expect log`.
  const std::vector<LogLine>& lines() const { return lines_; }
  size_t lineCount() const { return total_; }
  // First line at or after absolute index `from` that contains `text`;
  // returns its absolute index + 1, or 0 when none.
  size_t findFrom(size_t from, std::string_view text) const;
  bool contains(std::string_view text) const { return findFrom(0, text) != 0; }
  size_t count(std::string_view text) const;
  void clear();

 private:
  std::vector<LogLine> lines_;
  size_t dropped_ = 0;  // lines pushed out of the bounded buffer
  size_t total_ = 0;
  std::FILE* file_ = nullptr;
  bool echo_ = true;
  LogLevel minEcho_ = LogLevel::Info;
};

}  // namespace zv
