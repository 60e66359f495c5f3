// The command line and the main loop: headless runs, the window, scripts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zv {

class Engine;

struct AppOptions {
  bool help = false;
  bool headless = false;
  int64_t frames = -1;     // stop after this many frames [0 .. kMaxFrames]
  double seconds = -1.0;   // stop after this many seconds (game frames headless) [0 .. kMaxSeconds]
  uint64_t seed = 1;
  std::filesystem::path dataDir;
  std::string scene;       // index or name
  int mission = 0;         // 1-10
  std::string script;
  std::string record;      // write the run as a replay to this file
  float frameTime = 1.0f / 60.0f;  // [kMinFrameTime .. kMaxFrameTime]
  std::string screenshot;  // written after the last frame (window only)
  std::string controls;    // "desktop" keeps the desk controls
  bool autoplay = false;
  std::string autoplayPlan;  // one of AppHooks::autoplayPlans; empty: the bot plays to win
  std::string ads;         // "online", "offline" or "slow": how the advert network behaves
  bool gles = false;       // draw through OpenGL ES 3.0 even where desktop GL is there
  std::vector<std::string> errors;
};

// Parses argv; problems land in `errors`.
AppOptions parseCommandLine(const std::vector<std::string>& args);
std::string usageText();
std::filesystem::path defaultDataDir();

// Hooks the game fills in (installGame, before runApp), so the engine layer
// never names a game class.
struct AppHooks {
  // Sets the running mission number; the scene it opens (by name or index).
  std::function<void(int mission)> setMission;
  std::string missionScene = "Gameplay";
  // Called once the first scene is loaded, when --autoplay is given, with the
  // plan of --autoplay-plan (empty: the bot's own).
  std::function<void(Engine&, const std::string& plan)> startAutoplay;
  // The names --autoplay-plan takes.
  std::vector<std::string> autoplayPlans;
  // "--controls NAME".
  std::function<void(const std::string&)> setControls;
  // The first scene when none is asked for.
  std::string firstScene = "0";
};
AppHooks& appHooks();

// Exit codes of a run besides 0: 1 a script failed, 2 a bad command line or
// scene, 3 no display, 4 values stored this run could not be saved, 128 + N
// ended by signal N (after saving).
constexpr int kExitUnsaved = 4;

// Runs the whole app; returns the process exit code.
int runApp(const AppOptions& options);

}  // namespace zv
