// The game's "Energy Bar is full!" on a real desktop: a private X server, a
// session bus and a small notification daemon (dunst) started here, the game
// run in a window until the notification comes due, and the notification read
// back from the daemon's history. Skipped, saying why, where they cannot start.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "render/x_server.hpp"

namespace {

namespace fs = std::filesystem;

// Runs a program (no shell) with extra environment, its standard output into
// `out` and its errors beside it (`out`.err); returns its exit code (negative
// when it could not run, was killed or took too long).
int runTo(const std::vector<std::string>& args, const std::vector<std::string>& env, const fs::path& out,
          int seconds) {
  const pid_t pid = xtest::spawn(args, env, out, out.string() + ".err");
  return pid < 0 ? -1 : xtest::waitFor(pid, seconds);
}

std::string readAll(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Ends a started helper when the test ends.
struct Helper {
  pid_t pid = -1;
  ~Helper() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
};

TEST(DesktopNotification, EnergyBarIsFullArrivesOnTheDesktop) {
  const char* bin = std::getenv("ZV_BINARY");
  if (!bin || !*bin) GTEST_SKIP() << "ZV_BINARY is not set (run through ctest)";
  for (const char* prog : {"dbus-daemon", "dunst", "dunstctl"})
    if (!xtest::onPath(prog)) GTEST_SKIP() << prog << " is not installed (scripts/install-deps.sh installs it)";

  xtest::PrivateX x;
  std::string why;
  if (!x.start(why)) GTEST_SKIP() << "no X server for the notification daemon: " << why;

  const fs::path dir = fs::path(::testing::TempDir()) / ("zv_notify-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  fs::create_directories(dir / "runtime");
  const std::string bus = "unix:path=" + (dir / "bus").string();
  // A runtime directory of the test's own: the game finds no systemd user
  // manager there, so nothing is handed to a real session's timers.
  const std::vector<std::string> env = {"DISPLAY=" + x.display(), "DBUS_SESSION_BUS_ADDRESS=" + bus,
                                        "XDG_RUNTIME_DIR=" + (dir / "runtime").string(), "HOME=" + dir.string()};

  Helper busDaemon;
  busDaemon.pid = xtest::spawn({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + bus}, env);
  if (busDaemon.pid < 0) GTEST_SKIP() << "the session bus could not start";
  for (int i = 0; i < 100 && !fs::exists(dir / "bus"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (!fs::exists(dir / "bus")) GTEST_SKIP() << "the session bus did not come up";

  Helper daemon;
  daemon.pid = xtest::spawn({"dunst"}, env);
  if (daemon.pid < 0) GTEST_SKIP() << "dunst could not start";
  bool up = false;
  for (int i = 0; i < 100 && !up; ++i) {
    up = runTo({"dunstctl", "count", "displayed"}, env, dir / "count.txt", 5) == 0;
    if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!up) GTEST_SKIP() << "dunst did not take the notification service on the test's bus";

  // An empty meter on the mission screen, then five hours of wall clock.
  const fs::path script = dir / "notify.zvs";
  std::ofstream(script) << "load Start\n"
                           "clock set 2026-07-01T12:00:00\n"
                           "frames 1\n"
                           "call TimeMaster TimeMaster.SaveDate\n"
                           "set LevelsHandler.lvl 1\n"
                           "prefs set int energycount 9\n"
                           "load Gameplay\n"
                           "frames 3\n"
                           "expect log \"notification 1 \\\"Energy Bar is full!\\\" scheduled in 18000000 ms\"\n"
                           "clock advance 18001\n"
                           "frames 3\n"
                           "expect log \"notification 1 \\\"Energy Bar is full!\\\" shown (desktop)\"\n";
  const int code = runTo({bin, "--data-dir", (dir / "data").string(), "--script", script.string()}, env,
                         dir / "game.txt", 240);
  ASSERT_EQ(code, 0) << readAll(dir / "game.txt") << readAll(dir / "game.txt.err");
  EXPECT_NE(readAll(dir / "data" / "zarvenko.log").find("notifications: shown by dunst"), std::string::npos);

  // What the daemon got: closed, it moves to the history.
  ASSERT_EQ(runTo({"dunstctl", "close-all"}, env, dir / "close.txt", 10), 0);
  std::string history;
  for (int i = 0; i < 40 && history.find("Energy Bar is full!") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    runTo({"dunstctl", "history"}, env, dir / "history.json", 10);
    history = readAll(dir / "history.json");
  }
  EXPECT_NE(history.find("\"Energy Bar is full!\""), std::string::npos) << history;
  EXPECT_NE(history.find("Come and clear out enemies by taking them down, and clean the city"), std::string::npos);
  EXPECT_NE(history.find("\"Zarvenko\""), std::string::npos) << "the app name";
  fs::remove_all(dir);
}

}  // namespace
