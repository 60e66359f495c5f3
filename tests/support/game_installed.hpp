// Suites that play the game's own scenes (Gameplay, range, physics-demo ...)
// install the game once before their first test, as main.cpp does before the
// app runs. A suite opts in with one line in one of its files:
//   ZV_SUITE_INSTALLS_GAME();
#pragma once

#include <gtest/gtest.h>

#include "platform/app/app.hpp"
#include "platform/scene/scene_manager.hpp"
#include "scenes/install_game.hpp"

namespace zvtest {

inline void installGameForTests() { installGame(zv::SceneRegistry::get(), zv::appHooks()); }

class GameInstalled : public ::testing::Environment {
 public:
  void SetUp() override { installGameForTests(); }
};

}  // namespace zvtest

#define ZV_SUITE_INSTALLS_GAME() \
  [[maybe_unused]] static ::testing::Environment* const zvGameInstalled = \
      ::testing::AddGlobalTestEnvironment(new ::zvtest::GameInstalled)
