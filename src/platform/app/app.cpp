/*
 * Turns the command line into options and carries one run from start to exit code.
 * parseCommandLine gathers every problem it meets in the options' error list, and runApp refuses
 * to start while that list holds anything. runApp then opens the window if one is wanted, builds
 * the engine around it, loads the first scene and hands control to a script, the window's loop or
 * a plain headless loop. The game reaches this code through the shared hooks, which must be filled
 * before parsing, because the plan names are checked against them. Recording wraps the run, and
 * the engine's shutdown has the last say on whether a clean run still counts as one.
 */
#include "platform/app/app.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "platform/app/number_text.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/quit_signals.hpp"
#include "platform/app/replay.hpp"
#include "platform/app/script_runner.hpp"
#include "platform/app/window.hpp"
#include "platform/object/world.hpp"
#include "platform/services/house_ads.hpp"

namespace zv {

// Built on the first call and shared from then on: the game writes into the same object that the
// parser and runApp read.
AppHooks& appHooks() {
  static AppHooks h;
  return h;
}

// The ranges and defaults below are plain text, not built from the constants the parser checks
// against, so a changed limit has to be changed here by hand too.
std::string usageText() {
  return R"(zarvenko - a sniper game

usage: zarvenko [options]

  --help               this text
  --headless           no window, GL or sound device; fixed frame time
  --frame-time S       headless frame time in seconds, 0.0001 to 1 (default 1/60)
  --frames N           stop after N frames, 0 to 1000000000
  --seconds S          stop after S seconds, 0 to 100000
                       (headless: ceil(S / frame time) frames)
  --seed N             seed of the random source, 0 to 2^64 - 1 (default 1)
  --data-dir DIR       where the store, the log and screenshots live
                       (default $XDG_DATA_HOME/zarvenko or ~/.local/share/zarvenko)
  --scene INDEX|NAME   the scene to open (default: the start scene, index 0)
  --mission N          play mission N (1-10): opens the gameplay scene
  --script FILE        drive the game with an automation script (docs/automation.md)
  --record FILE        write the run as a replay (an automation script) to FILE;
                       in a window F9 saves one to the data folder at any time
  --screenshot FILE    write a PNG of the window after the last frame (not headless)
  --controls desktop   mouse look, left button fires, right button zooms, wheel zooms
  --autoplay           let the bot play: the mission --mission names, or else
                       the whole campaign from the title (or the scene opened)
  --autoplay-plan NAME the mission bot loses on purpose, for tests (see the
                       names it lists when given a wrong one); implies --autoplay
  --ads MODE           the advert network: online (default), offline (nothing
                       loads, no video is ready) or slow (adverts take 8 s)
  --gles               draw with OpenGL ES 3.0 (through EGL), as on a phone; without
                       it ES 3.0 is used only where desktop OpenGL 3.3 is missing

keys with --controls desktop (also on the mission's ? card):
  mouse                look          left button    fire
  right button         scope         wheel          zoom level
  LeftShift (held)     steady aim    R              reload
  Escape               pause/resume  Space / C      pause / resume
  I / O                how to play open / close
  Ctrl+R / Ctrl+N / Ctrl+M   restart / next level / main menu
  F1 inspector, F3 frame figures, F4 clock overlay, F11 full screen, F12 screenshot
)";
}

// A variable that is set but empty counts as unset, so the search moves on to the next choice. The
// last resort depends on the directory the process is in when this is called.
std::filesystem::path defaultDataDir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::filesystem::path(x) / "zarvenko";
  if (const char* h = std::getenv("HOME"); h && *h) return std::filesystem::path(h) / ".local/share/zarvenko";
  return std::filesystem::current_path() / "zarvenko-data";
}

// Expects the arguments without the program name, since the loop starts at the first element and
// would report it as an unknown option. Parsing goes on after an error, so one run can show
// several. An option given twice keeps its last valid value.
AppOptions parseCommandLine(const std::vector<std::string>& args) {
  AppOptions o;
  // Every option's value is a word of its own; an empty one ('') would quietly
  // fall back to a default (the real store, the start scene), so it is refused.
  auto need = [&](size_t& i, const std::string& flag) -> std::optional<std::string> {
    if (i + 1 >= args.size()) {
      o.errors.push_back(flag + " needs a value");
      return std::nullopt;
    }
    // The empty word is stepped over as well; left in place, the loop would meet it next and
    // report it a second time as an unknown option.
    if (args[i + 1].empty()) {
      o.errors.push_back(flag + " needs a value, not ''");
      ++i;
      return std::nullopt;
    }
    // Moves the caller's index onto the value, so the loop's own increment lands on the next
    // option. Whatever follows is taken as the value, even a word with leading dashes: "--scene
    // --headless" asks for a scene called "--headless".
    return args[++i];
  };
  char limits[160];
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--headless") o.headless = true;
    else if (a == "--autoplay") o.autoplay = true;
    else if (a == "--gles") o.gles = true;
    else if (a == "--frames") {
      if (auto v = need(i, a)) {
        if (auto n = readWhole(*v, 0, kMaxFrames)) o.frames = *n;
        else o.errors.push_back("--frames takes a whole number from 0 to 1000000000, not '" + *v + "'");
      }
    } else if (a == "--seconds") {
      if (auto v = need(i, a)) {
        if (auto d = readReal(*v, 0.0, kMaxSeconds)) o.seconds = *d;
        else {
          // Only the fixed wording and the limit go through the buffer. The user's word is joined
          // on afterwards as a string, so its length cannot overrun or cut the message.
          std::snprintf(limits, sizeof limits, "--seconds takes a number from 0 to %.0f, not '", kMaxSeconds);
          o.errors.push_back(limits + *v + "'");
        }
      }
    } else if (a == "--frame-time") {
      if (auto v = need(i, a)) {
        if (auto d = readReal(*v, kMinFrameTime, kMaxFrameTime)) o.frameTime = static_cast<float>(*d);
        else o.errors.push_back("--frame-time takes seconds from 0.0001 to 1, not '" + *v + "'");
      }
    } else if (a == "--seed") {
      if (auto v = need(i, a)) {
        if (auto n = readUnsigned(*v)) o.seed = *n;
        else o.errors.push_back("--seed takes a whole number from 0 to 18446744073709551615, not '" + *v + "'");
      }
    } else if (a == "--data-dir") {
      if (auto v = need(i, a)) o.dataDir = *v;
    } else if (a == "--scene") {
      if (auto v = need(i, a)) o.scene = *v;
    } else if (a == "--mission") {
      if (auto v = need(i, a)) {
        if (auto n = readWhole(*v, 1, 10)) o.mission = static_cast<int>(*n);
        else o.errors.push_back("--mission takes a mission number from 1 to 10, not '" + *v + "'");
      }
    } else if (a == "--script") {
      if (auto v = need(i, a)) o.script = *v;
    } else if (a == "--autoplay-plan") {
      if (auto v = need(i, a)) {
        const auto& plans = appHooks().autoplayPlans;
        // The list comes from the hooks. While it is empty, every plan name is refused.
        if (std::find(plans.begin(), plans.end(), *v) != plans.end()) {
          o.autoplayPlan = *v;
          o.autoplay = true;
        } else {
          std::string names;
          for (const auto& p : plans) names += (names.empty() ? "" : ", ") + p;
          o.errors.push_back("--autoplay-plan takes one of: " + names + "; not '" + *v + "'");
        }
      }
    } else if (a == "--record") {
      if (auto v = need(i, a)) o.record = *v;
    } else if (a == "--screenshot") {
      if (auto v = need(i, a)) o.screenshot = *v;
    } else if (a == "--ads") {
      if (auto v = need(i, a)) {
        // Only words that parse are stored, which is what lets runApp dereference the result of
        // parsing the same word again without a check.
        if (parseAdReadiness(*v)) o.ads = *v;
        else o.errors.push_back("--ads takes 'online', 'offline' or 'slow', not '" + *v + "'");
      }
    } else if (a == "--controls") {
      if (auto v = need(i, a)) {
        if (*v == "desktop" || *v == "touch" || *v == "default") o.controls = *v;
        else o.errors.push_back("--controls takes 'desktop' or 'default', not '" + *v + "'");
      }
    } else {
      o.errors.push_back("unknown option '" + a + "' (see --help)");
    }
  }
  // A screenshot is read back from the window; headless there is nothing to write.
  if (o.headless && !o.screenshot.empty()) o.errors.push_back("--screenshot needs a window; this run is --headless");
  return o;
}

// Help is answered before errors are looked at, so --help beside a bad option still prints the
// text and returns 0. The early returns below come before the recorder starts.
int runApp(const AppOptions& o) {
  if (o.help) {
    std::cout << usageText();
    return 0;
  }
  if (!o.errors.empty()) {
    for (auto& e : o.errors) std::cerr << "zarvenko: " << e << "\n";
    return 2;
  }
  if (!o.script.empty()) {
    // A folder opens as an empty stream: it would run no line and pass.
    std::error_code ec;
    // The overload with an error code does not throw. A path that does not exist gives false here
    // and goes on to the script runner.
    if (std::filesystem::is_directory(o.script, ec)) {
      std::cerr << "zarvenko: --script " << o.script << " is a folder, not a script file\n";
      return 2;
    }
  }

  // Before the window: SDL leaves signals alone that already have a handler.
  installQuitSignals();
  // Declared ahead of the engine and the recorder, so it is destroyed after both of them.
  std::unique_ptr<Window> window;
  if (!o.headless) {
    std::string why;
    window = Window::open(o.dataDir.empty() ? defaultDataDir() : o.dataDir, why,
                          o.gles ? Window::GlApi::Es : Window::GlApi::Auto);
    if (!window) {
      std::cerr << "zarvenko: no display to open a window on (" << why << "); run with --headless\n";
      return 3;
    }
  }

  EngineOptions eo;
  eo.headless = o.headless;
  // Same fallback as the window was given above, so both work from one folder.
  eo.dataDir = o.dataDir.empty() ? defaultDataDir() : o.dataDir;
  eo.seed = o.seed;
  eo.frameTime = o.frameTime;
  if (window) {
    eo.width = window->width();
    eo.height = window->height();
  }
  Engine engine(eo);
  if (window) window->attach(engine);
  // The advert mode and the controls are set before the first scene is loaded.
  if (!o.ads.empty()) engine.service<HouseAds>().setReadiness(*parseAdReadiness(o.ads));
  if (!o.controls.empty() && appHooks().setControls) appHooks().setControls(o.controls);

  std::string first = appHooks().firstScene;
  // --scene, read after this, overrides the mission's scene but leaves the mission number set.
  // With "--mission 3 --scene 1" the hook is told 3 and scene 1 opens.
  if (o.mission > 0) {
    if (appHooks().setMission) appHooks().setMission(o.mission);
    first = appHooks().missionScene;
  }
  if (!o.scene.empty()) first = o.scene;
  // A replay opens its own first scene, as the recorded run found it.
  bool replay = !o.script.empty() && scriptOpensItsScene(o.script);
  // For a replay the test stops at its first half, so no scene is loaded here. The autoplay hook
  // is skipped for it as well.
  if (!replay && !engine.scenes().loadNow(first)) {
    std::cerr << "zarvenko: no scene '" << first << "'\n";
    return 2;
  }
  if (!replay && o.autoplay && appHooks().startAutoplay) appHooks().startAutoplay(engine, o.autoplayPlan);

  // Every windowed run is recorded so that F9 can save it; --record always.
  ReplayRecorder recorder;
  if (!o.record.empty() || window) {
    ReplayRecorder::Start start;
    // Asked of the world once the scene is loaded, so the recording gets the name of the scene
    // that opened, not the index or name typed for it.
    start.scene = engine.world().sceneName();
    start.seed = o.seed;
    start.mission = o.mission;
    start.autoplay = o.autoplay;
    start.plan = o.autoplayPlan;
    start.controls = o.controls;
    start.ads = o.ads;
    recorder.begin(engine, start);
  }
  if (window) {
    // Holds references to two locals that are gone before the window is, so it may only be called
    // while the run is under way.
    window->saveReplay = [&recorder, &engine] {
      // The frame count keeps saves from different frames of a run apart: one made at frame 1200
      // is named replay-1200.zvs.
      std::filesystem::path file =
          engine.options().dataDir / "replays" / ("replay-" + std::to_string(engine.time().frameCount()) + ".zvs");
      std::string why;
      if (recorder.save(file, why)) {
        engine.log().info("Replay saved to " + file.string());
        std::cout << "Replay saved to " << file.string() << std::endl;
      } else {
        engine.log().error("The replay was not saved: " + why);
      }
    };
  }

  int code = 0;
  // A script takes precedence over both other loops. It is handed just the engine, its path and
  // the window, which is null when headless; the frame and time limits are used by the other
  // branches.
  if (!o.script.empty()) {
    code = runScriptFile(engine, o.script, window.get());
  } else if (window) {
    code = window->run(engine, o.frames, o.seconds, o.screenshot);
  } else {
    // Negative means no limit, while 0 is a real limit that runs no frame. With both limits given
    // the smaller wins: --frames 10 with --seconds 1.2 and --frame-time 0.5 gives ceil(2.4) = 3
    // frames.
    int64_t frames = o.frames;
    if (o.seconds >= 0) {
      const int64_t byTime = framesForSeconds(o.seconds, o.frameTime);
      frames = frames < 0 ? byTime : std::min(frames, byTime);
    }
    if (frames < 0 && !o.autoplay) frames = 600;  // a short demonstration run
    // Under autoplay without limits the count stays negative and only a quit request ends the
    // loop. The request is checked before each step, so one already made runs no further frame.
    for (int64_t i = 0; (frames < 0 || i < frames) && !engine.quitRequested(); ++i) engine.step(o.frameTime);
  }
  if (!o.record.empty()) {
    std::string why;
    // A failed save turns a result of 0 into 1 but leaves an earlier failure code as it was.
    if (!recorder.save(o.record, why)) {
      std::cerr << "zarvenko: " << why << "\n";
      if (code == 0) code = 1;
    }
  }
  recorder.end();
  bool saved = engine.shutdown();
  // A non-zero exit code that came with a quit request outranks the loop's own: 130 from the
  // engine replaces a 1 from a failed recording. A quit with code 0 leaves that 1 standing.
  int result = engine.quitRequested() && engine.exitCode() != 0 ? engine.exitCode() : code;
  if (!saved) {
    std::cerr << "zarvenko: what this run stored could not be saved (see the log)\n";
    // A run that lost stored values did not succeed: a script run fails as a
    // failed save does, any other run with its own code.
    if (result == 0) result = o.script.empty() ? kExitUnsaved : 1;
  }
  return result;
}

}  // namespace zv
