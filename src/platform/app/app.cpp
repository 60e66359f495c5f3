#include "platform/app/app.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "platform/engine/engine.hpp"
#include "platform/app/replay.hpp"
#include "platform/app/script_runner.hpp"
#include "platform/app/window.hpp"
#include "platform/object/world.hpp"
#include "platform/services/house_ads.hpp"

namespace zv {

AppHooks& appHooks() {
  static AppHooks h;
  return h;
}

std::string usageText() {
  return R"(zarvenko - a sniper game

usage: zarvenko [options]

  --help               this text
  --headless           no window, GL or sound device; fixed frame time
  --frame-time S       headless frame time in seconds (default 1/60)
  --frames N           stop after N frames
  --seconds S          stop after S seconds (headless: ceil(S / frame time) frames)
  --seed N             seed of the random source (default 1)
  --data-dir DIR       where the store, the log and screenshots live
                       (default $XDG_DATA_HOME/zarvenko or ~/.local/share/zarvenko)
  --scene INDEX|NAME   the scene to open (default: the start scene, index 0)
  --mission N          play mission N (1-10): opens the gameplay scene
  --script FILE        drive the game with an automation script (docs/automation.md)
  --record FILE        write the run as a replay (an automation script) to FILE;
                       in a window F9 saves one to the data folder at any time
  --screenshot FILE    write a PNG of the window after the last frame
  --controls desktop   mouse look, left button fires, right button zooms, wheel zooms
  --autoplay           let the bot play the loaded mission
  --ads MODE           the advert network: online (default), offline (nothing
                       loads, no video is ready) or slow (adverts take 8 s)
)";
}

std::filesystem::path defaultDataDir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::filesystem::path(x) / "zarvenko";
  if (const char* h = std::getenv("HOME"); h && *h) return std::filesystem::path(h) / ".local/share/zarvenko";
  return std::filesystem::current_path() / "zarvenko-data";
}

static bool parseLong(const std::string& s, long& out) {
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  if (s.empty() || *end) return false;
  out = v;
  return true;
}
static bool parseDouble(const std::string& s, double& out) {
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (s.empty() || *end || !std::isfinite(v)) return false;
  out = v;
  return true;
}

AppOptions parseCommandLine(const std::vector<std::string>& args) {
  AppOptions o;
  auto need = [&](size_t& i, const std::string& flag) -> std::optional<std::string> {
    if (i + 1 >= args.size()) {
      o.errors.push_back(flag + " needs a value");
      return std::nullopt;
    }
    return args[++i];
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    long n = 0;
    double d = 0;
    if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--headless") o.headless = true;
    else if (a == "--autoplay") o.autoplay = true;
    else if (a == "--frames") {
      if (auto v = need(i, a)) { if (parseLong(*v, n) && n >= 0) o.frames = n; else o.errors.push_back("--frames takes a whole number >= 0, not '" + *v + "'"); }
    } else if (a == "--seconds") {
      if (auto v = need(i, a)) { if (parseDouble(*v, d) && d >= 0) o.seconds = d; else o.errors.push_back("--seconds takes a number >= 0, not '" + *v + "'"); }
    } else if (a == "--frame-time") {
      if (auto v = need(i, a)) { if (parseDouble(*v, d) && d > 0 && d <= 1) o.frameTime = static_cast<float>(d); else o.errors.push_back("--frame-time takes seconds in (0, 1], not '" + *v + "'"); }
    } else if (a == "--seed") {
      if (auto v = need(i, a)) { if (parseLong(*v, n)) o.seed = static_cast<uint64_t>(n); else o.errors.push_back("--seed takes a whole number, not '" + *v + "'"); }
    } else if (a == "--data-dir") {
      if (auto v = need(i, a)) o.dataDir = *v;
    } else if (a == "--scene") {
      if (auto v = need(i, a)) o.scene = *v;
    } else if (a == "--mission") {
      if (auto v = need(i, a)) {
        if (parseLong(*v, n) && n >= 1 && n <= 10) o.mission = static_cast<int>(n);
        else o.errors.push_back("--mission takes a mission number from 1 to 10, not '" + *v + "'");
      }
    } else if (a == "--script") {
      if (auto v = need(i, a)) o.script = *v;
    } else if (a == "--record") {
      if (auto v = need(i, a)) o.record = *v;
    } else if (a == "--screenshot") {
      if (auto v = need(i, a)) o.screenshot = *v;
    } else if (a == "--ads") {
      if (auto v = need(i, a)) {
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
  return o;
}

int runApp(const AppOptions& o) {
  if (o.help) {
    std::cout << usageText();
    return 0;
  }
  if (!o.errors.empty()) {
    for (auto& e : o.errors) std::cerr << "zarvenko: " << e << "\n";
    return 2;
  }

  std::unique_ptr<Window> window;
  if (!o.headless) {
    std::string why;
    window = Window::open(o.dataDir.empty() ? defaultDataDir() : o.dataDir, why);
    if (!window) {
      std::cerr << "zarvenko: no display to open a window on (" << why << "); run with --headless\n";
      return 3;
    }
  }

  EngineOptions eo;
  eo.headless = o.headless;
  eo.dataDir = o.dataDir.empty() ? defaultDataDir() : o.dataDir;
  eo.seed = o.seed;
  eo.frameTime = o.frameTime;
  if (window) {
    eo.width = window->width();
    eo.height = window->height();
  }
  Engine engine(eo);
  if (window) window->attach(engine);
  if (!o.ads.empty()) engine.service<HouseAds>().setReadiness(*parseAdReadiness(o.ads));
  if (!o.controls.empty() && appHooks().setControls) appHooks().setControls(o.controls);

  std::string first = appHooks().firstScene;
  if (o.mission > 0) {
    if (appHooks().setMission) appHooks().setMission(o.mission);
    first = appHooks().missionScene;
  }
  if (!o.scene.empty()) first = o.scene;
  // A replay opens its own first scene, as the recorded run found it.
  bool replay = !o.script.empty() && scriptOpensItsScene(o.script);
  if (!replay && !engine.scenes().loadNow(first)) {
    std::cerr << "zarvenko: no scene '" << first << "'\n";
    return 2;
  }
  if (!replay && o.autoplay && appHooks().startAutoplay) appHooks().startAutoplay(engine);

  // Every windowed run is recorded so that F9 can save it; --record always.
  ReplayRecorder recorder;
  if (!o.record.empty() || window) {
    ReplayRecorder::Start start;
    start.scene = engine.world().sceneName();
    start.seed = o.seed;
    start.mission = o.mission;
    start.autoplay = o.autoplay;
    recorder.begin(engine, start);
  }
  if (window) {
    window->saveReplay = [&recorder, &engine] {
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
  if (!o.script.empty()) {
    code = runScriptFile(engine, o.script, window.get());
  } else if (window) {
    code = window->run(engine, o.frames, o.seconds, o.screenshot);
  } else {
    long frames = o.frames;
    if (o.seconds >= 0) {
      // The float frame time is a hair off its decimal value (0.02f is just below
      // 0.02): a relative slack keeps 1 s of 0.02-s frames at 50, not 51.
      double x = o.seconds / o.frameTime;
      long byTime = static_cast<long>(std::ceil(x - 1e-6 * std::max(1.0, x)));
      frames = frames < 0 ? byTime : std::min(frames, byTime);
    }
    if (frames < 0 && !o.autoplay) frames = 600;  // a short demonstration run
    for (long i = 0; (frames < 0 || i < frames) && !engine.quitRequested(); ++i) engine.step(o.frameTime);
    if (!o.screenshot.empty()) engine.log().error("--screenshot needs a window; nothing written");
  }
  if (!o.record.empty()) {
    std::string why;
    if (!recorder.save(o.record, why)) {
      std::cerr << "zarvenko: " << why << "\n";
      if (code == 0) code = 1;
    }
  }
  recorder.end();
  engine.shutdown();
  return engine.quitRequested() && engine.exitCode() != 0 ? engine.exitCode() : code;
}

}  // namespace zv
