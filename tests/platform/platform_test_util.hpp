// Small helpers shared by the engine-layer tests: a fresh directory per test
// and whole-file reads and writes.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace zvtest {

// This run's own scratch directory, gone when the run ends. The process id
// keeps builds that run the same tests at the same time apart.
inline const std::filesystem::path& runDir() {
  struct Owned {
    std::filesystem::path path =
        std::filesystem::path(::testing::TempDir()) / ("zv_platform-" + std::to_string(getpid()));
    ~Owned() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  static Owned dir;
  return dir.path;
}

// A fresh, empty directory named after the running test.
inline std::filesystem::path freshDir() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name)
    if (c == '/') c = '_';
  auto dir = runDir() / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

inline std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void writeFile(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace zvtest
