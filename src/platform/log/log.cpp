/*
 * Keeps recent log lines in memory and copies each to stderr and an optional file. Lines have
 * absolute indexes that outlive trimming: dropped_ plus the position in lines_, so total_ equals
 * dropped_ plus the lines kept.
 */
#include "platform/log/log.hpp"

#include <cstdio>

namespace zv {

static constexpr size_t kKeepLines = 200000;

Log::~Log() {
  if (file_) std::fclose(file_);
}

static const char* prefix(LogLevel l) {
  switch (l) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "";
}

void Log::write(LogLevel level, std::string_view text) {
  if (lines_.size() >= kKeepLines) {
    // Dropping half at once makes the costly shift of the vector rare: once per 100000 further
    // lines.
    size_t drop = kKeepLines / 2;
    lines_.erase(lines_.begin(), lines_.begin() + static_cast<long>(drop));
    dropped_ += drop;
  }
  lines_.push_back({level, std::string(text)});
  ++total_;
  if (echo_ && level >= minEcho_)
    std::fprintf(stderr, "[%s] %.*s\n", prefix(level), static_cast<int>(text.size()), text.data());
  if (file_) {
    std::fprintf(file_, "[%s] %.*s\n", prefix(level), static_cast<int>(text.size()), text.data());
    // Warnings and errors reach the file at once, so they survive a crash; info lines may wait in
    // the buffer.
    if (level != LogLevel::Info) std::fflush(file_);
  }
}

void Log::openFile(const std::string& path) {
  if (file_) std::fclose(file_);
  file_ = std::fopen(path.c_str(), "a");
  // file_ is null here, so the warning goes only to memory and stderr.
  if (!file_) write(LogLevel::Warning, "cannot open log file " + path);
}

size_t Log::findFrom(size_t from, std::string_view text) const {
  // With 100000 dropped, from 150000 starts at position 50000; a hit there returns 150001.
  size_t start = from > dropped_ ? from - dropped_ : 0;
  for (size_t i = start; i < lines_.size(); ++i)
    if (lines_[i].text.find(text) != std::string::npos) return dropped_ + i + 1;
  return 0;
}

size_t Log::count(std::string_view text) const {
  size_t n = 0;
  for (auto& l : lines_)
    if (l.text.find(text) != std::string::npos) ++n;
  return n;
}

void Log::clear() {
  // Counts the cleared lines as dropped, so indexes taken earlier stay valid for findFrom.
  dropped_ += lines_.size();
  lines_.clear();
}

}  // namespace zv
