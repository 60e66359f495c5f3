// A store file as it may be found in a data folder: torn, foreign or crafted.
// Opening it reads what it can and sets aside what it cannot; every value
// that comes back has its type, and a write to it saves and reads back.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/fuzz_check.hpp"
#include "platform/log/log.hpp"
#include "platform/prefs/prefs.hpp"

namespace {

std::filesystem::path folder() {
  namespace fs = std::filesystem;
  static const fs::path dir = [] {
    const fs::path shm = "/dev/shm";
    std::error_code ec;
    const fs::path base = fs::is_directory(shm, ec) ? shm : fs::temp_directory_path();
    fs::path d = base / ("zv-fuzz-store-" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace fs = std::filesystem;
  const fs::path dir = folder();
  const fs::path file = dir / "prefs.db";
  std::error_code ec;
  for (auto& e : fs::directory_iterator(dir, ec)) fs::remove_all(e.path(), ec);
  {
    std::ofstream f(file, std::ios::binary);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  zv::Log log;
  log.setEcho(false);
  {
    zv::Prefs prefs(&log);
    prefs.open(file);
    for (const auto& [key, value] : prefs.all()) {
      ZV_FUZZ_CHECK(prefs.hasKey(key));
      if (auto* i = std::get_if<int>(&value)) ZV_FUZZ_CHECK(prefs.getInt(key, *i + 1) == *i);
      if (auto* s = std::get_if<std::string>(&value)) ZV_FUZZ_CHECK(prefs.getString(key) == *s);
    }
    prefs.setInt("fuzz.written", 7);
    prefs.setString("fuzz.text", "seven");
    if (!prefs.persistent() || !prefs.save()) return 0;
  }
  zv::Prefs again(&log);
  again.open(file);
  if (again.persistent()) {
    ZV_FUZZ_CHECK(again.getInt("fuzz.written") == 7);
    ZV_FUZZ_CHECK(again.getString("fuzz.text") == "seven");
  }
  return 0;
}
