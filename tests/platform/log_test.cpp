// The log: what tests and scripts search, and the file in the data directory.
#include <gtest/gtest.h>

#include "platform/log/log.hpp"
#include "platform_test_util.hpp"

namespace {

// Positions are one-based: findFrom(p) searches only the lines after position p, so a match can be
// passed straight back to get the next one, and 0 means no match. lines() is indexed from zero, so
// lines()[1] is the warning at position 2.
TEST(GameLog, SearchesContinueFromWhereTheLastMatchEnded) {
  zv::Log log;
  log.setEcho(false);
  log.info("mission 1 started");
  log.warning("no object named Player");
  log.error("mission 1 lost");
  EXPECT_EQ(log.findFrom(0, "mission 1"), 1u);
  EXPECT_EQ(log.findFrom(1, "mission 1"), 3u);
  EXPECT_EQ(log.findFrom(3, "mission 1"), 0u);
  EXPECT_EQ(log.count("mission"), 2u);
  EXPECT_EQ(log.lines()[1].level, zv::LogLevel::Warning);
  log.clear();
  EXPECT_FALSE(log.contains("mission"));
  log.info("mission 2 started");
  EXPECT_EQ(log.findFrom(3, "mission 2"), 4u) << "positions keep counting across a clear";
  // The three cleared lines still count: 3 + 1 = 4.
  EXPECT_EQ(log.lineCount(), 4u);
}

TEST(GameLog, LinesGoToTheFileWithTheirLevel) {
  auto dir = zvtest::freshDir();
  {
    zv::Log log;
    log.setEcho(false);
    log.openFile((dir / "zarvenko.log").string());
    log.info("first");
    log.error("second");
  }
  {
    zv::Log again;  // a later run appends
    again.setEcho(false);
    again.openFile((dir / "zarvenko.log").string());
    again.warning("third");
  }
  EXPECT_EQ(zvtest::readFile(dir / "zarvenko.log"), "[info] first\n[error] second\n[warning] third\n");
  zv::Log bad;
  bad.setEcho(false);
  // The directory "missing" is never created, so the open fails, and the failure is reported as a
  // line in the log itself.
  bad.openFile((dir / "missing" / "x.log").string());
  EXPECT_TRUE(bad.contains("cannot open log file"));
}

}  // namespace
