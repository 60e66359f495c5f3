// The preference store: typed reads with defaults, deletes, saving to and
// reopening from disk, write-behind, damaged files, and a process killed
// in the middle of its saves.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <limits>

#include "platform/log/log.hpp"
#include "platform/object/world.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform_test_util.hpp"
#include "support/quiet_engine.hpp"

namespace {

using zv::Prefs;
namespace fs = std::filesystem;

TEST(Prefs, ReadsTheTypeItWasWrittenAsAndTheDefaultOtherwise) {
  Prefs p;
  // An empty path names no file, and open still reports success. Compare the unusable path further
  // down, where it returns false.
  ASSERT_TRUE(p.open({}));
  p.setInt("i", 7);
  p.setFloat("f", 2.5f);
  p.setString("s", "hello");

  struct Case {
    const char* key;
    int asInt;
    float asFloat;
    const char* asString;
  };
  // A key read as another type than it was stored as reads as the default,
  // as does a key that was never written.
  const Case cases[] = {
      {"i", 7, -1.0f, "def"},
      {"f", -1, 2.5f, "def"},
      {"s", -1, -1.0f, "hello"},
      {"missing", -1, -1.0f, "def"},
  };
  // The defaults -1, -1.0f and "def" differ from every stored value, so a fallback can't be
  // mistaken for a real read.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(p.getInt(c.key, -1), c.asInt);
    EXPECT_EQ(p.getFloat(c.key, -1.0f), c.asFloat);
    EXPECT_EQ(p.getString(c.key, "def"), c.asString);
  }
  // With no default given, a missing key reads as zero or as an empty string.
  EXPECT_EQ(p.getInt("missing"), 0);
  EXPECT_EQ(p.getString("missing"), "");
  EXPECT_TRUE(p.hasKey("f"));
  EXPECT_FALSE(p.hasKey("missing"));

  // A new write replaces the value and its type.
  p.setString("i", "now text");
  EXPECT_EQ(p.getInt("i", -1), -1);
  EXPECT_EQ(p.getString("i"), "now text");
}

TEST(Prefs, DeletesOneKeyOrAll) {
  Prefs p;
  p.open({});
  p.setInt("a", 1);
  p.setInt("b", 2);
  p.deleteKey("a");
  // Deleting a key that was never set must leave the others alone, which the read of "b" below
  // checks.
  p.deleteKey("never there");
  EXPECT_FALSE(p.hasKey("a"));
  EXPECT_EQ(p.getInt("b"), 2);
  p.deleteAll();
  EXPECT_FALSE(p.hasKey("b"));
  EXPECT_TRUE(p.all().empty());
  p.setInt("c", 3);  // the store keeps working after a clear
  EXPECT_EQ(p.getInt("c"), 3);
}

TEST(Prefs, SavedValuesComeBackExactlyAfterReopening) {
  fs::path file = zvtest::freshDir() / "prefs.sqlite";
  // Compared with EXPECT_EQ after the reopen, so the float has to survive the disk exactly, not
  // just closely.
  const float awkward = 0.1f + 0.2f;
  // The escapes are one three-byte and one two-byte UTF-8 character, so bytes above 0x7F are
  // covered too.
  const std::string unicode = "Zarvenko \xE2\x80\x94 \xC3\xBC";
  {
    Prefs p;
    ASSERT_TRUE(p.open(file));
    EXPECT_TRUE(p.persistent());
    p.setInt("Coins", 5);
    p.setInt("Min", std::numeric_limits<int>::min());
    p.setInt("Max", std::numeric_limits<int>::max());
    p.setFloat("Vol", awkward);
    p.setFloat("Whole", 3.0f);  // stays a float even though it is whole
    p.setString("Empty", "");
    p.setString("Text", unicode);
    // Quotes and a semicolon would end the statement early if the value were pasted into SQL text.
    // It has to come back character for character.
    p.setString("Quote", "it's \"quoted\"; DROP TABLE prefs;");
    p.setInt("Gone", 1);
    EXPECT_TRUE(p.save());
    EXPECT_FALSE(p.dirty());
    // The key is already on disk from the first save, so this second save has to remove a stored
    // row, not just drop a pending write.
    p.deleteKey("Gone");
    EXPECT_TRUE(p.save());
  }
  Prefs q;
  ASSERT_TRUE(q.open(file));
  EXPECT_EQ(q.getInt("Coins"), 5);
  EXPECT_EQ(q.getInt("Min"), std::numeric_limits<int>::min());
  EXPECT_EQ(q.getInt("Max"), std::numeric_limits<int>::max());
  EXPECT_EQ(q.getFloat("Vol"), awkward);
  EXPECT_EQ(q.getFloat("Whole", -1.0f), 3.0f);
  // The stored type survives the reopen as well: 3.0f was written as a float, so reading it as an
  // int still gives the default.
  EXPECT_EQ(q.getInt("Whole", -1), -1);
  EXPECT_TRUE(q.hasKey("Empty"));
  EXPECT_EQ(q.getString("Empty", "def"), "");
  EXPECT_EQ(q.getString("Text"), unicode);
  EXPECT_EQ(q.getString("Quote"), "it's \"quoted\"; DROP TABLE prefs;");
  EXPECT_FALSE(q.hasKey("Gone"));
  // Nine keys were written and "Gone" was deleted, which leaves eight.
  EXPECT_EQ(q.all().size(), 8u);
  EXPECT_TRUE(q.movedAside().empty());
}

TEST(Prefs, UnsavedWritesStayOffTheDiskUntilSaved) {
  fs::path file = zvtest::freshDir() / "prefs.sqlite";
  Prefs p;
  ASSERT_TRUE(p.open(file));
  p.setInt("kept", 1);
  p.save();
  p.setInt("pending", 2);
  p.deleteKey("kept");
  EXPECT_TRUE(p.dirty());
  {
    // A second store on the same file while the first is still open sees only the last save:
    // neither the pending write nor the pending delete shows.
    Prefs reader;
    reader.open(file);
    EXPECT_EQ(reader.getInt("kept"), 1);
    EXPECT_FALSE(reader.hasKey("pending"));
  }
  p.save();
  Prefs reader;
  reader.open(file);
  EXPECT_FALSE(reader.hasKey("kept"));
  EXPECT_EQ(reader.getInt("pending"), 2);
}

TEST(Prefs, DeleteAllReachesTheDiskAndLaterWritesSurviveIt) {
  fs::path file = zvtest::freshDir() / "prefs.sqlite";
  {
    Prefs p;
    p.open(file);
    p.setInt("a", 1);
    p.setString("b", "x");
    p.save();
    // Cleared and written again inside one save: only the new key remains.
    p.deleteAll();
    p.setInt("c", 3);
    p.save();
  }
  Prefs q;
  q.open(file);
  EXPECT_FALSE(q.hasKey("a"));
  EXPECT_FALSE(q.hasKey("b"));
  EXPECT_EQ(q.getInt("c"), 3);
}

TEST(Prefs, WriteBehindSavesAFewSecondsAfterTheLastWrite) {
  fs::path file = zvtest::freshDir() / "prefs.sqlite";
  Prefs p;
  p.open(file);
  // Time reaches the store through tick, so the test moves the clock by hand and never sleeps.
  p.tick(10.0);
  p.setInt("a", 1);
  p.tick(11.0);
  p.setInt("a", 2);  // a later write pushes the flush back
  // This is the full delay plus half a second after the first write, but half a second short of
  // the delay after the second, so the store must still be dirty. The next tick lands exactly one
  // delay after the second write.
  p.tick(10.0 + Prefs::kFlushDelaySeconds + 0.5);
  EXPECT_TRUE(p.dirty());
  p.tick(11.0 + Prefs::kFlushDelaySeconds);
  EXPECT_FALSE(p.dirty());
  Prefs reader;
  reader.open(file);
  EXPECT_EQ(reader.getInt("a"), 2);
}

TEST(Prefs, WritesOnEveryFrameStillReachTheDisk) {
  fs::path file = zvtest::freshDir() / "prefs.sqlite";
  Prefs p;
  p.open(file);
  double now = 0.0;
  int written = 0;
  // A write every 1/60 s never leaves the quiet gap the write-behind waits for.
  while (now < Prefs::kMaxUnsavedSeconds + 0.5) {
    p.setInt("frame", ++written);
    now += 1.0 / 60.0;
    p.tick(now);
    // Stop at the first flush. One more setInt would make the store dirty again, and "written"
    // would no longer be the number on disk.
    if (!p.dirty()) break;
  }
  EXPECT_FALSE(p.dirty());
  // The slack of 0.1 s is about six frames of 1/60 s: the limit on unsaved time has to trigger the
  // flush, not the end of the loop.
  EXPECT_LE(now, Prefs::kMaxUnsavedSeconds + 0.1);
  Prefs reader;
  reader.open(file);
  EXPECT_EQ(reader.getInt("frame"), written);
}

// There is no save or tick here, so only the destructor at the end of the block can have put the
// value on disk.
TEST(Prefs, DestroyingTheStoreCommitsWhatIsPending) {
  fs::path file = zvtest::freshDir() / "prefs.sqlite";
  {
    Prefs p;
    p.open(file);
    p.setInt("late", 9);
  }
  Prefs q;
  q.open(file);
  EXPECT_EQ(q.getInt("late"), 9);
}

// ---- damaged stores -------------------------------------------------------------

// A valid store with one key, as bytes, to damage in different ways.
std::string validStoreBytes(const fs::path& dir) {
  fs::path f = dir / "model.sqlite";
  {
    Prefs p;
    p.open(f);
    p.setInt("Coins", 42);
    // 200 values of 100 bytes are 20,000 bytes, enough to spread the file over several pages, so
    // that there is something past the header to damage.
    for (int i = 0; i < 200; ++i) p.setString("pad" + std::to_string(i), std::string(100, 'p'));
    p.save();
  }
  return zvtest::readFile(f);
}

TEST(Prefs, ADamagedStoreIsMovedAsideWithItsJournalsAndAFreshOneStarts) {
  fs::path dir = zvtest::freshDir();
  const std::string valid = validStoreBytes(dir);
  // The scribbling below starts at byte 4096. A smaller file would leave little or nothing to
  // overwrite, and that case would test nothing.
  ASSERT_GT(valid.size(), 8192u);

  struct Case {
    const char* name;
    std::string bytes;
    bool staleWal;  // a leftover write-ahead log beside the damaged file
  };
  std::string scribbled = valid;
  // The first 4096 bytes stay valid, so the file still starts like an SQLite database and the
  // damage only shows further in.
  for (size_t i = 4096; i < scribbled.size(); ++i) scribbled[i] = static_cast<char>(i * 31);
  const Case cases[] = {
      {"not a database", "this is a text file, not a store\n", false},
      {"truncated header", valid.substr(0, 50), false},
      {"pages overwritten", scribbled, false},
      {"garbage with a leftover log", std::string(3000, '\x7f'), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case's index in the array names its directory, so the second case works in "1". This
    // needs c to be a reference into the array, not a copy.
    fs::path sub = dir / std::to_string(&c - cases);
    fs::create_directories(sub);
    fs::path file = sub / "prefs.sqlite";
    zvtest::writeFile(file, c.bytes);
    // SQLite looks for its write-ahead log under the database's name plus "-wal", so a leftover
    // there would sit beside the fresh store.
    if (c.staleWal) zvtest::writeFile(file.string() + "-wal", "log bytes");

    zv::Log log;
    log.setEcho(false);
    Prefs p(&log);
    EXPECT_TRUE(p.open(file));
    EXPECT_TRUE(p.persistent());
    EXPECT_TRUE(p.all().empty());
    EXPECT_TRUE(log.contains("is unreadable")) << "an error names the damage";
    // Fatal on failure, because the lines below read the file at this path.
    ASSERT_FALSE(p.movedAside().empty());
    EXPECT_NE(p.movedAside().filename().string().find("prefs.sqlite.corrupt-"), std::string::npos);
    // The damaged bytes are kept, not deleted.
    EXPECT_TRUE(zvtest::readFile(p.movedAside()) == c.bytes);
    // The fresh store works and persists.
    p.setInt("Coins", 1);
    EXPECT_TRUE(p.save());
    Prefs again(&log);
    // Opening the fresh store again must find it healthy: the value is there and nothing is moved
    // aside a second time.
    again.open(file);
    EXPECT_EQ(again.getInt("Coins"), 1);
    EXPECT_TRUE(again.movedAside().empty());
  }
}

// Works on the file through its own SQLite connection, bypassing Prefs. A failed ASSERT returns
// only from this helper, not from the calling test. err stays null on success, which sqlite3_free
// accepts.
void runSql(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  sqlite3_free(err);
  sqlite3_close(db);
}

// Only what SQLite itself calls damage is set aside: a healthy SQLite file of
// some other program is left where it is, untouched, and the run goes on in memory.
TEST(Prefs, AnSQLiteFileOfSomeOtherKindIsLeftUntouched) {
  fs::path file = zvtest::freshDir() / "prefs.sqlite";
  runSql(file, "CREATE TABLE scores (v INTEGER); INSERT INTO scores VALUES (3);");
  const std::string before = zvtest::readFile(file);
  zv::Log log;
  log.setEcho(false);
  Prefs p(&log);
  EXPECT_FALSE(p.open(file));
  EXPECT_TRUE(p.all().empty());
  EXPECT_TRUE(p.movedAside().empty());
  EXPECT_EQ(p.problem(), Prefs::Problem::Foreign);
  EXPECT_TRUE(log.contains("not a preference store"));
  p.setInt("Coins", 1);
  // The value is held in memory, but save must report failure. The byte comparison below shows
  // that neither open nor save touched the other program's file.
  EXPECT_FALSE(p.save());
  EXPECT_TRUE(zvtest::readFile(file) == before);
}

TEST(Prefs, RowsItCannotReadAreSkippedAndTheRestIsKept) {
  fs::path file = zvtest::freshDir() / "prefs.sqlite";
  {
    Prefs p;
    p.open(file);
    p.setInt("good", 4);
    p.save();
  }
  // Each row is key, type, value. Type 9 is unknown, 99999999999 is beyond the int maximum of
  // 2147483647, and 'seven' is text where an int belongs. All three are skipped and only "good" is
  // left.
  runSql(file,
         "INSERT INTO prefs VALUES ('unknown type', 9, 1);"
         "INSERT INTO prefs VALUES ('int too big', 0, 99999999999);"
         "INSERT INTO prefs VALUES ('int as text', 0, 'seven');");
  zv::Log log;
  log.setEcho(false);
  Prefs p(&log);
  p.open(file);
  EXPECT_EQ(p.getInt("good"), 4);
  EXPECT_EQ(p.all().size(), 1u);
  EXPECT_TRUE(p.movedAside().empty());
  EXPECT_TRUE(log.contains("skipped 3 unreadable entries"));
}

TEST(Prefs, AStoreLockedByAnotherProcessIsNotTakenForDamage) {
  fs::path file = zvtest::freshDir() / "prefs.sqlite";
  {
    Prefs p;
    p.open(file);
    p.setInt("Coins", 8);
    p.save();
  }
  // Another program holds the file locked for writing in the older journal mode,
  // which keeps readers out too.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  // The UPDATE is never committed. The ROLLBACK below discards the 9, so the last open has to read
  // the 8 saved at the start.
  ASSERT_EQ(sqlite3_exec(other, "PRAGMA journal_mode=DELETE; BEGIN EXCLUSIVE; UPDATE prefs SET value = 9;", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  zv::Log log;
  log.setEcho(false);
  Prefs p(&log);
  EXPECT_FALSE(p.open(file));
  EXPECT_TRUE(p.movedAside().empty()) << "a store in use is not moved away";
  EXPECT_TRUE(log.contains("memory only"));
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  Prefs again;
  ASSERT_TRUE(again.open(file));
  EXPECT_EQ(again.getInt("Coins"), 8);
}

TEST(Prefs, AnUnusablePathLeavesAWorkingStoreInMemory) {
  fs::path dir = zvtest::freshDir();
  fs::path file = dir / "no such dir" / "prefs.sqlite";
  zv::Log log;
  log.setEcho(false);
  Prefs p(&log);
  EXPECT_FALSE(p.open(file));
  EXPECT_FALSE(p.persistent());
  EXPECT_TRUE(log.contains("memory only"));
  p.setInt("a", 1);
  EXPECT_EQ(p.getInt("a"), 1);
  EXPECT_FALSE(p.save()) << "nothing reached a disk";
  EXPECT_TRUE(p.dirty()) << "the value is still unsaved, for the end of the run to report";
  EXPECT_EQ(p.problem(), Prefs::Problem::Unavailable);
}

// ---- a process killed at any moment -----------------------------------------------

// The child writes rounds of three keys and saves after each; it reports each
// finished save through a pipe. Whenever it is killed, the store must hold a
// whole round no older than the last one it reported.
TEST(Prefs, AKilledProcessKeepsEverythingUpToItsLastCompletedSave) {
  fs::path dir = zvtest::freshDir();
  // Killed once it has reported this many saves, and this much later: from
  // before the store exists to the middle of a later save.
  struct Moment {
    int afterSaves;
    int extraMicros;
  };
  const Moment moments[] = {{0, 0}, {0, 300}, {1, 0}, {1, 50}, {2, 150}, {3, 400}, {5, 1000}, {8, 2500}, {12, 5000}};
  for (const Moment& m : moments) {
    std::string label = std::to_string(m.afterSaves) + " saves + " + std::to_string(m.extraMicros) + " us";
    SCOPED_TRACE("killed after " + label);
    fs::path file = dir / ("kill-" + std::to_string(m.afterSaves) + "-" + std::to_string(m.extraMicros) + ".sqlite");
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      Prefs p;
      p.open(file);
      for (int i = 1; i < 1000000; ++i) {
        p.setInt("round", i);
        // Length and letter both follow from the round, so a save that mixed two rounds would
        // show. Round 10 gives 1000 + 3 * 900 = 3700 characters of 'k'.
        p.setString("text", std::string(static_cast<size_t>(1000 + (i % 7) * 900), static_cast<char>('a' + i % 26)));
        p.setFloat("half", static_cast<float>(i) + 0.5f);
        // Every third round deletes the key and the next one writes it back, so the saves being
        // interrupted contain deletes as well as writes.
        if (i % 3 == 0) p.deleteKey("odd"); else p.setInt("odd", i);
        // _exit skips destructors of static objects. A normal exit in the child would run the one
        // behind runDir and delete the scratch directory the parent still uses.
        if (!p.save()) _exit(3);
        // Reported only after save has returned, so the parent never hears of a round that isn't
        // finished.
        if (write(fds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(4);
      }
      _exit(0);
    }
    // The parent has to drop its own copy of the write end. Otherwise the loop that drains the
    // pipe after the kill would never see its end and would block forever.
    close(fds[1]);
    int last = 0, n = 0;
    for (int seen = 0; seen < m.afterSaves && read(fds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n); ++seen)
      last = n;
    if (m.extraMicros > 0) usleep(static_cast<useconds_t>(m.extraMicros));
    // SIGKILL can't be caught, so no destructor in the child gets a chance to commit what is
    // pending.
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself";
    while (read(fds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n)) last = n;
    close(fds[0]);
    // Reports still in the pipe at the kill have been drained by now, so last can be well beyond
    // the number of saves waited for.
    EXPECT_GE(last, m.afterSaves);

    zv::Log log;
    log.setEcho(false);
    Prefs q(&log);
    ASSERT_TRUE(q.open(file));
    EXPECT_TRUE(q.movedAside().empty()) << "a killed save is not damage";
    int round = q.getInt("round", 0);
    EXPECT_GE(round, last);
    // The kill can fall between a finished save and its report, which leaves the store one round
    // ahead. It can't be two, since the next save starts only after the report is written.
    EXPECT_LE(round, last + 1);
    // Killed before the first save finished: there is no round to check, and the other keys don't
    // exist yet.
    if (round == 0) continue;
    // One save is all or nothing.
    EXPECT_EQ(q.getString("text").size(), static_cast<size_t>(1000 + (round % 7) * 900));
    EXPECT_EQ(q.getString("text").front(), static_cast<char>('a' + round % 26));
    EXPECT_EQ(q.getFloat("half"), static_cast<float>(round) + 0.5f);
    EXPECT_EQ(q.hasKey("odd"), round % 3 != 0);
  }
}

// ---- the engine's own flush moments ------------------------------------------------------

const bool kSceneRegistered = [] {
  // Runs during static initialization, before any test, so the scene can be loaded by name. The
  // scene is empty and the bool only serves to run the lambda.
  zv::SceneRegistry::get().add({-1, "prefs_test_scene", [](zv::World&) {}});
  return true;
}();

TEST(Prefs, TheEngineFlushesAtSceneLoadPauseAndQuit) {
  struct Case {
    const char* moment;
    void (*act)(zv::Engine&);
  };
  const Case cases[] = {
      {"scene load", [](zv::Engine& e) {
         e.scenes().load("prefs_test_scene");
         e.step(1.0f / 60.0f);
       }},
      {"app paused", [](zv::Engine& e) { e.setPaused(true); }},
      {"quit", [](zv::Engine& e) { e.shutdown(); }},
      {"a few seconds after the last write", [](zv::Engine& e) {
         // At 60 frames a second this is the whole flush delay, plus two frames so that rounding
         // can't leave it just short.
         e.runFrames(static_cast<int>(Prefs::kFlushDelaySeconds * 60) + 2);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moment);
    fs::path dir = zvtest::freshDir() / std::to_string(&c - cases);
    zv::Engine e(zvtest::quietOptions({.dataDir = dir}));
    e.scenes().loadNow("prefs_test_scene");
    e.step(1.0f / 60.0f);
    e.prefs().setInt("Coins", 12);
    c.act(e);
    // Read while the engine is still alive, so the value must come from the moment under test and
    // not from the commit when the store is destroyed.
    Prefs reader;
    reader.open(dir / "prefs.sqlite");
    EXPECT_EQ(reader.getInt("Coins"), 12);
  }
}

TEST(Prefs, TheGameStartsOnADamagedStoreAndKeepsTheDamagedFile) {
  fs::path dir = zvtest::freshDir();
  zvtest::writeFile(dir / "prefs.sqlite", "scribbled over by something else");
  {
    // The store is opened while the engine is constructed, so the damage is already in the log on
    // the next line. The end of the block destroys the engine, and that puts Coins on disk.
    zv::Engine e(zvtest::quietOptions({.dataDir = dir}));
    EXPECT_TRUE(e.log().contains("is unreadable"));
    EXPECT_EQ(e.prefs().getInt("Coins"), 0) << "a fresh install, as far as the game can tell";
    e.prefs().setInt("Coins", 3);
  }
  int aside = 0;
  // rfind with position 0 tests for a prefix. Journals moved along with the store share that
  // prefix, so the -wal and -shm names are left out and only the damaged file itself is counted.
  for (auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().rfind("prefs.sqlite.corrupt-", 0) == 0 &&
        entry.path().filename().string().find("-wal") == std::string::npos &&
        entry.path().filename().string().find("-shm") == std::string::npos) {
      ++aside;
      EXPECT_EQ(zvtest::readFile(entry.path()), "scribbled over by something else");
    }
  EXPECT_EQ(aside, 1);
  Prefs reader;
  reader.open(dir / "prefs.sqlite");
  EXPECT_EQ(reader.getInt("Coins"), 3);
}

TEST(Prefs, NothingIsFlushedBeforeItsMoment) {
  fs::path dir = zvtest::freshDir();
  zv::Engine e(zvtest::quietOptions({.dataDir = dir}));
  e.scenes().loadNow("prefs_test_scene");
  e.step(1.0f / 60.0f);
  e.prefs().setInt("Coins", 12);
  e.runFrames(60);  // one second: well inside the flush delay
  // The engine has to be alive here: destroying it would commit the value and hide whether it was
  // flushed too early.
  Prefs reader;
  reader.open(dir / "prefs.sqlite");
  EXPECT_FALSE(reader.hasKey("Coins"));
}

}  // namespace
