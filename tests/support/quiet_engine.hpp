// The engine every test and benchmark runs: headless, the log kept in memory
// (no echo to the terminal), the store in memory unless a data directory is
// given. Tests, fixtures and benchmarks take their options from here.
#pragma once

#include <cstdint>
#include <filesystem>

#include "platform/engine/engine.hpp"

namespace zvtest {

// What a test may change about its engine; the rest stays quiet.
struct EngineSetup {
  std::filesystem::path dataDir{};  // empty: memory-only store, no log file
  uint64_t seed = 1;
  int width = 1280, height = 720;  // screen size, pixels
  float frameTime = 1.0f / 60.0f;  // the fixed frame step, seconds
  bool headless = true;           // false only for the window tests
};

inline zv::EngineOptions quietOptions(const EngineSetup& setup = {}) {
  zv::EngineOptions o;
  o.headless = setup.headless;
  o.echoLog = false;
  o.dataDir = setup.dataDir;
  o.seed = setup.seed;
  o.width = setup.width;
  o.height = setup.height;
  o.frameTime = setup.frameTime;
  return o;
}

}  // namespace zvtest
