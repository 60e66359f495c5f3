// The seeded random source: the same seed plays the same run, and the ranges
// reach exactly the ends the game's tables assume.
#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "platform/random/random.hpp"

namespace {

TEST(RandomSource, TheSameSeedGivesTheSameSequence) {
  zv::Random a(7), b(7), c(8);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    uint64_t x = a.next();
    EXPECT_EQ(x, b.next());
    // One differing draw in 100 is enough, because two seeds may still agree on a single draw.
    differs |= x != c.next();
  }
  EXPECT_TRUE(differs);
  a.setSeed(7);
  b.setSeed(7);
  EXPECT_EQ(a.range(0, 1000), b.range(0, 1000));
  // The seed reads back as set, even though a number has been drawn since.
  EXPECT_EQ(a.seed(), 7u);
}

TEST(RandomSource, WholeNumberRangesIncludeTheMinimumAndExcludeTheMaximum) {
  zv::Random r(3);
  struct Case {
    int lo, hi;
  };
  const Case cases[] = {{0, 2}, {1, 4}, {-3, 3}, {0, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lo) + ".." + std::to_string(c.hi));
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
      int v = r.range(c.lo, c.hi);
      ASSERT_GE(v, c.lo);
      ASSERT_LT(v, c.hi);
      seen.insert(v);
    }
    // For -3..3 the set must hold six values, -3 to 2; 2000 draws make a miss very unlikely.
    EXPECT_EQ(seen.size(), static_cast<size_t>(c.hi - c.lo)) << "every value comes up";
  }
  EXPECT_EQ(r.range(5, 5), 5) << "an empty range gives its minimum";
  // With the bounds reversed the first argument comes back, not the smaller one.
  EXPECT_EQ(r.range(5, 2), 5);
  for (int i = 0; i < 100; ++i) {
    // The width here is 4294967295, too large for an int.
    int v = r.range(INT_MIN, INT_MAX);
    EXPECT_LT(v, INT_MAX) << "the widest range does not overflow";
  }
}

TEST(RandomSource, FloatRangesStayWithinBothEnds) {
  zv::Random r(11);
  // Each starts at the opposite end, so the first draws pull them apart.
  float lo = 1.0f, hi = 0.0f;
  for (int i = 0; i < 200000; ++i) {
    float v = r.value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    float w = r.range(-2.5f, 4.0f);
    ASSERT_GE(w, -2.5f);
    ASSERT_LE(w, 4.0f);
  }
  // Evenly spread draws would put about 20 of the 200000 below 0.0001, and as many near 1.
  EXPECT_LT(lo, 1e-4f);
  EXPECT_GT(hi, 1.0f - 1e-4f);
  EXPECT_EQ(r.range(3.0f, 3.0f), 3.0f);
}

}  // namespace
