// How a whole run of the game ends when its store is in trouble or a signal
// asks it to stop: what was stored is saved or the run does not claim success.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <linux/capability.h>

#include "platform/engine/quit_signals.hpp"
#include "platform/object/world.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform_test_util.hpp"
#include "support/quiet_engine.hpp"

namespace {

namespace fs = std::filesystem;

struct Child {
  pid_t pid = -1;
  int out = -1;  // the game's standard output and error
};

// Starts the game headless on `dataDir` with `script`. As a player would, it
// meets file modes even when the tests run as root.
Child startGame(const fs::path& dataDir, const fs::path& script) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    dup2(fds[1], 2);
    close(fds[0]);
    close(fds[1]);
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);
    const char* bin = std::getenv("ZV_BINARY");
    execl(bin, bin, "--headless", "--data-dir", dataDir.c_str(), "--script", script.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  return {pid, fds[0]};
}

// Reads the child's output until `text` shows up (or the output ends).
bool waitForOutput(const Child& c, const std::string& text, std::string& seen) {
  char buf[512];
  ssize_t n;
  while (seen.find(text) == std::string::npos && (n = read(c.out, buf, sizeof buf)) > 0) seen.append(buf, static_cast<size_t>(n));
  return seen.find(text) != std::string::npos;
}

struct Ended {
  int code = -1;  // exit code, or -signal when killed
  std::string output;
};

Ended finish(Child& c, std::string seen = {}) {
  char buf[512];
  ssize_t n;
  while ((n = read(c.out, buf, sizeof buf)) > 0) seen.append(buf, static_cast<size_t>(n));
  close(c.out);
  int status = 0;
  waitpid(c.pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status), seen};
}

int storedCoins(const fs::path& dataDir) {
  zv::Prefs p;
  p.open(dataDir / "prefs.sqlite");
  return p.getInt("Coins", -1);
}

// A value is set, not yet saved, and the game is told to stop: it saves,
// quits at the end of the frame and says by its exit code that a signal ended it.
TEST(QuitSignals, TerminationSignalsSaveTheStoreAndQuitCleanly) {
  if (!std::getenv("ZV_BINARY")) GTEST_SKIP() << "ZV_BINARY is set when run through ctest";
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    fs::path dir = zvtest::freshDir() / std::to_string(sig);
    fs::create_directories(dir / "data");
    zvtest::writeFile(dir / "run.zvs", "prefs set int Coins 7\nprefs get Coins\nseconds 100000\n");
    Child c = startGame(dir / "data", dir / "run.zvs");
    ASSERT_GT(c.pid, 0);
    std::string seen;
    ASSERT_TRUE(waitForOutput(c, "prefs Coins = 7", seen)) << seen;
    kill(c.pid, sig);
    Ended e = finish(c, seen);
    EXPECT_EQ(e.code, 128 + sig) << e.output;
    EXPECT_NE(e.output.find("received: saving and quitting"), std::string::npos) << e.output;
    EXPECT_EQ(storedCoins(dir / "data"), 7);
  }
}

const bool kSceneRegistered = [] {
  zv::SceneRegistry::get().add({-1, "quit_test_scene", [](zv::World&) {}});
  return true;
}();

TEST(QuitSignals, TheEngineQuitsAtTheEndOfTheFrameASignalArrivesIn) {
  zv::installQuitSignals();
  fs::path dir = zvtest::freshDir();
  {
    zv::Engine e(zvtest::quietOptions({.dataDir = dir}));
    e.scenes().loadNow("quit_test_scene");
    e.step(1.0f / 60.0f);
    e.prefs().setInt("Coins", 4);
    std::raise(SIGTERM);
    EXPECT_FALSE(e.quitRequested()) << "nothing happens inside the handler";
    e.step(1.0f / 60.0f);
    EXPECT_TRUE(e.quitRequested());
    EXPECT_EQ(e.exitCode(), 128 + SIGTERM);
    EXPECT_TRUE(e.shutdown());
  }
  zv::clearQuitSignal();
  signal(SIGTERM, SIG_DFL);
  EXPECT_EQ(storedCoins(dir), 4);
}

// Whether a game started by startGame meets file modes: always for an
// ordinary user, and for root when it may give up its powers over files.
bool gamesObeyFileModes() {
  if (geteuid() != 0) return true;
  return prctl(PR_CAPBSET_READ, CAP_SETPCAP, 0, 0, 0) == 1;
}

// A data folder that cannot hold the store is reported, and a script run that
// stored something fails instead of ending as a success.
TEST(UnusableDataFolder, AScriptRunThatCouldNotSaveFails) {
  if (!std::getenv("ZV_BINARY")) GTEST_SKIP() << "ZV_BINARY is set when run through ctest";
  if (!gamesObeyFileModes()) GTEST_SKIP() << "file modes do not bind the game here";
  fs::path root = zvtest::freshDir();
  zvtest::writeFile(root / "a file", "not a folder");
  fs::create_directories(root / "read-only");
  chmod((root / "read-only").c_str(), 0555);
  struct Case {
    const char* name;
    fs::path dataDir;
  };
  const Case cases[] = {
      {"a regular file", root / "a file"},
      {"/dev/null", "/dev/null"},
      {"a read-only folder", root / "read-only"},
  };
  zvtest::writeFile(root / "run.zvs", "prefs set int Coins 5\nframes 2\nexpect prefs Coins == 5\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Child child = startGame(c.dataDir, root / "run.zvs");
    Ended e = finish(child);
    EXPECT_EQ(e.code, 1) << e.output;
    EXPECT_NE(e.output.find("could not be saved"), std::string::npos) << e.output;
    EXPECT_NE(e.output.find("memory only"), std::string::npos) << "said at the start, too:\n" << e.output;
  }
  chmod((root / "read-only").c_str(), 0755);
  EXPECT_TRUE(fs::is_empty(root / "read-only"));
  EXPECT_EQ(zvtest::readFile(root / "a file"), "not a folder");
}

// A read-only folder still gives the game what its store holds.
TEST(UnusableDataFolder, AReadOnlyFolderStillReadsTheStore) {
  if (!std::getenv("ZV_BINARY")) GTEST_SKIP() << "ZV_BINARY is set when run through ctest";
  if (!gamesObeyFileModes()) GTEST_SKIP() << "file modes do not bind the game here";
  fs::path root = zvtest::freshDir();
  fs::path data = root / "data";
  fs::create_directories(data);
  {
    zv::Prefs p;
    p.open(data / "prefs.sqlite");
    p.setInt("Coins", 120);
    p.save();
  }
  chmod(data.c_str(), 0555);
  zvtest::writeFile(root / "run.zvs", "expect prefs Coins == 120\n");
  Child child = startGame(data, root / "run.zvs");
  Ended e = finish(child);
  chmod(data.c_str(), 0755);
  // The game itself may store something at its start, which then cannot be
  // saved: the read must hold either way.
  EXPECT_EQ(e.output.find("expect failed"), std::string::npos) << e.output;
  EXPECT_NE(e.output.find("is read-only"), std::string::npos) << e.output;
}

}  // namespace
