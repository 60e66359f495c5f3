// The store when the world around it misbehaves: two copies of the game
// creating it at once, a full disk, read-only folders and files, a lock held
// by another program, and values that are not plain numbers.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <limits>

#include "platform/log/log.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform_test_util.hpp"
#include "store_trouble.hpp"
#include "support/quiet_engine.hpp"

namespace {

using zv::Prefs;
namespace fs = std::filesystem;

// Files in `dir` whose names mark a store that was set aside.
int setAside(const fs::path& dir) {
  int n = 0;
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().find(".corrupt-") != std::string::npos) ++n;
  return n;
}

fs::path storeWith(const fs::path& dir, int coins) {
  fs::path file = dir / "prefs.sqlite";
  Prefs p;
  EXPECT_TRUE(p.open(file));
  p.setInt("Coins", coins);
  p.setString("lastSavedDate1", "1");
  EXPECT_TRUE(p.save());
  return file;
}

zv::Log quietLog() {
  zv::Log log;
  log.setEcho(false);
  return log;
}

// ---- two copies of the game on a new data folder -----------------------------------

// Copies of the game start together on an empty folder; each stores its own
// key and saves. Every copy that said it saved must find its key in the store,
// and nothing may be set aside as damaged.
TEST(PrefsTrouble, CopiesOfTheGameCreatingTheStoreTogetherLoseNothing) {
  for (int copies : {2, 8}) {
    for (int round = 0; round < 15; ++round) {
      SCOPED_TRACE(std::to_string(copies) + " copies, round " + std::to_string(round));
      fs::path dir = zvtest::freshDir() / (std::to_string(copies) + "-" + std::to_string(round));
      fs::create_directories(dir);
      fs::path file = dir / "prefs.sqlite";
      int go[2];
      ASSERT_EQ(pipe(go), 0);
      std::vector<pid_t> kids;
      for (int c = 0; c < copies; ++c) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
          close(go[1]);
          char byte;
          if (read(go[0], &byte, 1) != 0) _exit(5);  // all start when the pipe closes
          Prefs p;
          if (!p.open(file)) _exit(3);
          p.setInt("copy" + std::to_string(c), c + 1);
          _exit(p.save(Prefs::Wait::Patient) ? 0 : 4);
        }
        kids.push_back(pid);
      }
      close(go[0]);
      close(go[1]);
      std::vector<int> codes;
      for (pid_t pid : kids) {
        int status = 0;
        waitpid(pid, &status, 0);
        codes.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status));
      }
      auto log = quietLog();
      Prefs q(&log);
      ASSERT_TRUE(q.open(file));
      for (int c = 0; c < copies; ++c) {
        EXPECT_EQ(codes[c], 0) << "copy " << c;
        if (codes[c] == 0) { EXPECT_EQ(q.getInt("copy" + std::to_string(c)), c + 1) << "copy " << c << " said it saved"; }
      }
      EXPECT_EQ(setAside(dir), 0);
    }
  }
}

// ---- a full disk --------------------------------------------------------------------

struct DiskFills {
  DiskFills() { zvtest::FillableDisk::get().full = true; }
  ~DiskFills() { zvtest::FillableDisk::get().full = false; }
};

TEST(PrefsTrouble, AFullDiskKeepsTheStoreAndSavesOnceThereIsRoom) {
  zvtest::FillableDisk::get();
  fs::path dir = zvtest::freshDir();
  fs::path file = storeWith(dir, 42);
  auto log = quietLog();
  Prefs p(&log);
  ASSERT_TRUE(p.open(file));
  p.tick(0.0);
  {
    DiskFills full;
    p.setInt("Coins", 43);
    EXPECT_FALSE(p.save());
    EXPECT_EQ(p.problem(), Prefs::Problem::DiskFull);
    EXPECT_TRUE(log.contains("the disk is full"));
    EXPECT_FALSE(p.notice().empty()) << "the screen says so";
    EXPECT_TRUE(p.dirty());
    EXPECT_EQ(p.getInt("Coins"), 43) << "the game goes on with its values";
    p.tick(Prefs::kFlushDelaySeconds + 0.5);  // retried, and still full: said once
    EXPECT_EQ(log.count("the disk is full"), 1u);
    // A new start on the full disk reads the healthy store and keeps it.
    auto log2 = quietLog();
    Prefs again(&log2);
    again.open(file);
    EXPECT_EQ(again.getInt("Coins"), 42);
    EXPECT_EQ(again.all().size(), 2u);
  }
  EXPECT_EQ(setAside(dir), 0) << "a full disk is not damage";
  p.tick(2 * Prefs::kFlushDelaySeconds + 1.0);
  EXPECT_FALSE(p.dirty()) << "saved once there was room";
  EXPECT_EQ(p.problem(), Prefs::Problem::None);
  EXPECT_TRUE(p.notice().empty());
  Prefs reader;
  reader.open(file);
  EXPECT_EQ(reader.getInt("Coins"), 43);
}

TEST(PrefsTrouble, AFullDiskOnANewFolderMakesNoCorruptFiles) {
  zvtest::FillableDisk::get();
  fs::path dir = zvtest::freshDir();
  fs::path file = dir / "prefs.sqlite";
  for (int start = 0; start < 3; ++start) {
    DiskFills full;
    auto log = quietLog();
    Prefs p(&log);
    EXPECT_FALSE(p.open(file));
    EXPECT_EQ(p.problem(), Prefs::Problem::DiskFull);
    p.setInt("Coins", 1);
    EXPECT_FALSE(p.save());
  }
  EXPECT_EQ(setAside(dir), 0);
  Prefs p;
  ASSERT_TRUE(p.open(file)) << "with room again the store is made as usual";
  p.setInt("Coins", 2);
  EXPECT_TRUE(p.save());
}

// ---- read-only folders and files ------------------------------------------------

// A store holding Coins 42 whose last save is still in its log (no -shm and
// no checkpoint yet), as a copy killed after a save leaves it.
fs::path storeWithUncheckpointedLog(const fs::path& dir) {
  fs::path file = storeWith(dir, 41);
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  sqlite3_exec(db, "PRAGMA wal_autocheckpoint=0; UPDATE prefs SET value = 42 WHERE key = 'Coins';", nullptr, nullptr, nullptr);
  // Keep the log as a killed process would: copy it before the close folds it in.
  fs::copy_file(file.string() + "-wal", dir / "keep-wal");
  sqlite3_close(db);
  fs::rename(dir / "keep-wal", file.string() + "-wal");
  fs::remove(file.string() + "-shm");
  return file;
}

TEST(PrefsTrouble, AReadOnlyFolderOrFileStillReadsTheStore) {
  struct Case {
    const char* name;
    bool folderReadOnly;
    bool fileReadOnly;
    const char* named;  // what the log blames
  };
  const Case cases[] = {
      {"read-only folder", true, false, "is read-only"},
      {"read-only store file", false, true, "prefs.sqlite is read-only"},
      {"both", true, true, "is read-only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path dir = zvtest::freshDir() / std::to_string(&c - cases);
    fs::create_directories(dir);
    fs::path file = storeWithUncheckpointedLog(dir);
    if (c.fileReadOnly) chmod(file.c_str(), 0444);
    if (c.folderReadOnly) chmod(dir.c_str(), 0555);
    {
      zvtest::ObeyFilePermissions asAPlayer;
      if (!asAPlayer.holds()) GTEST_SKIP() << "file modes do not bind this test run";
      auto log = quietLog();
      Prefs p(&log);
      EXPECT_FALSE(p.open(file));
      EXPECT_EQ(p.getInt("Coins"), 42) << "the last save, still in the log, is read too";
      EXPECT_EQ(p.getString("lastSavedDate1"), "1");
      EXPECT_EQ(p.problem(), Prefs::Problem::ReadOnly);
      EXPECT_TRUE(log.contains(c.named));
      EXPECT_FALSE(p.notice().empty());
      EXPECT_TRUE(p.movedAside().empty());
      p.setInt("Coins", 50);
      EXPECT_EQ(p.getInt("Coins"), 50);
      EXPECT_FALSE(p.save()) << "nothing reached the disk";
      EXPECT_TRUE(p.dirty());
    }
    chmod(dir.c_str(), 0755);
    chmod(file.c_str(), 0644);
    EXPECT_EQ(setAside(dir), 0);
    Prefs later;
    ASSERT_TRUE(later.open(file));
    EXPECT_EQ(later.getInt("Coins"), 42);
    later.setInt("Coins", 60);
    EXPECT_TRUE(later.save()) << "once writable again, saves work";
  }
}

// A read-only spell leaves read-only -shm and -wal files; once the store is
// writable again they must not keep every save failing.
TEST(PrefsTrouble, CompanionFilesLeftReadOnlyDoNotStopLaterSaves) {
  fs::path dir = zvtest::freshDir();
  fs::path file = storeWith(dir, 7);
  chmod(file.c_str(), 0444);
  {
    zvtest::ObeyFilePermissions asAPlayer;
    if (!asAPlayer.holds()) GTEST_SKIP() << "file modes do not bind this test run";
    Prefs readOnly;
    readOnly.open(file);  // SQLite makes its -shm and -wal like the store: 0444
  }
  ASSERT_TRUE(fs::exists(file.string() + "-shm"));
  chmod((file.string() + "-shm").c_str(), 0444);
  chmod(file.c_str(), 0644);
  {
    zvtest::ObeyFilePermissions asAPlayer;
    auto log = quietLog();
    Prefs p(&log);
    EXPECT_TRUE(p.open(file));
    EXPECT_TRUE(p.movedAside().empty()) << "the store is healthy";
    EXPECT_EQ(p.getInt("Coins"), 7);
    p.setInt("Coins", 8);
    EXPECT_TRUE(p.save());
  }
  Prefs reader;
  reader.open(file);
  EXPECT_EQ(reader.getInt("Coins"), 8);
}

TEST(PrefsTrouble, AReadOnlyCompanionThatCannotBeMendedIsNamed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs a file of another user";
  fs::path dir = zvtest::freshDir();
  fs::path file = storeWith(dir, 7);
  // The index SQLite keeps beside the store, left behind by another user and
  // read-only: nobody here can mend it.
  fs::path shm = file.string() + "-shm";
  zvtest::writeFile(shm, std::string(32768, '\0'));
  ASSERT_EQ(chown(shm.c_str(), 65534, 65534), 0);
  chmod(shm.c_str(), 0444);
  zvtest::ObeyFilePermissions asAPlayer;
  if (!asAPlayer.holds()) GTEST_SKIP() << "file modes do not bind this test run";
  auto log = quietLog();
  Prefs p(&log);
  p.open(file);
  EXPECT_EQ(p.getInt("Coins"), 7) << "what it holds is still read";
  p.setInt("Coins", 9);
  EXPECT_FALSE(p.save());
  EXPECT_TRUE(log.contains("prefs.sqlite-shm is read-only")) << "the message names the file at fault";
  EXPECT_EQ(setAside(dir), 0);
}

// ---- a store locked by another program ----------------------------------------------

TEST(PrefsTrouble, ALockedStoreWaitsOnLaterFramesNotInOne) {
  fs::path dir = zvtest::freshDir();
  fs::path file = storeWith(dir, 1);
  auto log = quietLog();
  Prefs p(&log);
  ASSERT_TRUE(p.open(file));
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; UPDATE prefs SET value = 5 WHERE key = 'x';", nullptr, nullptr, nullptr),
            SQLITE_OK);
  p.tick(0.0);
  p.setInt("Coins", 2);
  auto before = std::chrono::steady_clock::now();
  EXPECT_FALSE(p.save());
  double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
  EXPECT_LT(waited, 0.25) << "a frame's save does not sit out the lock";
  EXPECT_EQ(p.problem(), Prefs::Problem::Locked);
  EXPECT_TRUE(log.contains("another program holds it"));
  for (int frame = 1; frame <= 5; ++frame) p.tick(frame / 60.0);  // tried again on each frame
  EXPECT_TRUE(p.dirty());
  EXPECT_EQ(log.count("another program holds it"), 1u) << "said once, not every frame";
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  p.tick(6 / 60.0);  // the very next frame, not a flush delay later
  EXPECT_FALSE(p.dirty());
  EXPECT_TRUE(log.contains("saved again"));
  Prefs reader;
  reader.open(file);
  EXPECT_EQ(reader.getInt("Coins"), 2);
}

// At quit the value still unsaved gets a last, longer attempt; a lock that
// outlasts it is reported as a lost change.
TEST(PrefsTrouble, TheLastSaveAtQuitWaitsForALockAndReportsWhatItLost) {
  struct Case {
    const char* name;
    int holdMillis;
    bool saved;
  };
  // Let go well within the quit's 2 s wait, but late enough that a loaded machine
  // still finds the lock held at the save just before quitting.
  const Case cases[] = {{"lock let go soon", 1000, true}, {"lock held throughout", 4000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path dir = zvtest::freshDir() / std::to_string(&c - cases);
    fs::create_directories(dir);
    storeWith(dir, 1);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      sqlite3* other = nullptr;
      sqlite3_open((dir / "prefs.sqlite").c_str(), &other);
      sqlite3_busy_timeout(other, 5000);
      if (sqlite3_exec(other, "BEGIN IMMEDIATE; UPDATE prefs SET value = 5 WHERE key = 'x';", nullptr, nullptr,
                       nullptr) != SQLITE_OK)
        _exit(3);
      char byte = 1;
      if (write(ready[1], &byte, 1) != 1) _exit(2);
      usleep(static_cast<useconds_t>(c.holdMillis) * 1000);
      sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
      _exit(0);
    }
    bool saved;
    {
      zv::Engine e(zvtest::quietOptions({.dataDir = dir}));
      char byte;
      ASSERT_EQ(read(ready[0], &byte, 1), 1);
      e.prefs().setInt("Coins", 3);
      // How soon the other copy lets go is up to the machine's load; only the
      // lock held throughout is sure to refuse this save.
      const bool early = e.prefs().save();
      if (!c.saved) {
        EXPECT_FALSE(early) << "the lock is held";
      }
      saved = e.shutdown();
      EXPECT_EQ(saved, c.saved);
      EXPECT_EQ(e.log().contains("could not be saved and is lost"), !c.saved);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    Prefs reader;
    reader.open(dir / "prefs.sqlite");
    EXPECT_EQ(reader.getInt("Coins"), c.saved ? 3 : 1);
  }
}

// ---- values that are not plain numbers ------------------------------------------

TEST(PrefsTrouble, FloatsThatAreNotFiniteReadBackAsWritten) {
  fs::path file = zvtest::freshDir() / "prefs.sqlite";
  const float inf = std::numeric_limits<float>::infinity();
  {
    Prefs p;
    p.open(file);
    p.setFloat("nan", std::nanf(""));
    p.setFloat("inf", inf);
    p.setFloat("-inf", -inf);
    p.setFloat("tiny", std::numeric_limits<float>::denorm_min());
    EXPECT_TRUE(p.save());
  }
  auto log = quietLog();
  Prefs q(&log);
  q.open(file);
  EXPECT_TRUE(std::isnan(q.getFloat("nan")));
  EXPECT_EQ(q.getFloat("inf"), inf);
  EXPECT_EQ(q.getFloat("-inf"), -inf);
  EXPECT_EQ(q.getFloat("tiny"), std::numeric_limits<float>::denorm_min());
  EXPECT_EQ(q.all().size(), 4u);
  EXPECT_FALSE(log.contains("unreadable"));
}

}  // namespace
