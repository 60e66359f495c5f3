// The touch ledger that tells a trigger pair's first step of touching from
// the steps after: one pair through a run of steps, and a crowd of pairs
// that outgrows the table while most of them keep touching.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/physics/touch_ledger.hpp"

namespace {

using zv::phys::TouchLedger;
using Seen = TouchLedger::Seen;

TEST(TouchLedger, OnePairThroughItsSteps) {
  struct Case {
    long step;
    Seen seen;
  };
  // Touching in steps 1-3 (twice in 2), apart in 4, back in 5 and 6, apart
  // for long, back in 20.
  const Case cases[] = {{1, Seen::New}, {2, Seen::Continuing}, {2, Seen::Again}, {3, Seen::Continuing},
                        {5, Seen::New}, {6, Seen::Continuing}, {20, Seen::New}};
  TouchLedger ledger;
  for (const Case& c : cases) EXPECT_EQ(ledger.touch(0x100000002ull, c.step), c.seen) << "step " << c.step;
}

TEST(TouchLedger, ManyPairsKeepTheirStandingWhileTheTableGrows) {
  constexpr uint64_t kPairs = 5000;
  auto key = [](uint64_t i) { return ((i % 97 + 1) << 32) | (i + 1); };
  TouchLedger ledger;
  for (uint64_t i = 0; i < kPairs; ++i) ASSERT_EQ(ledger.touch(key(i), 1), Seen::New) << i;
  // Step 2: the even pairs still touch, and as many new ones join.
  for (uint64_t i = 0; i < kPairs; i += 2) ASSERT_EQ(ledger.touch(key(i), 2), Seen::Continuing) << i;
  for (uint64_t i = kPairs; i < 2 * kPairs; ++i) ASSERT_EQ(ledger.touch(key(i), 2), Seen::New) << i;
  // Step 3: the odd ones of the first lot were apart for a step.
  for (uint64_t i = 0; i < kPairs; ++i)
    ASSERT_EQ(ledger.touch(key(i), 3), i % 2 ? Seen::New : Seen::Continuing) << i;
  for (uint64_t i = kPairs; i < 2 * kPairs; ++i) ASSERT_EQ(ledger.touch(key(i), 3), Seen::Continuing) << i;
  // Long after, a fresh lot fills the table again: old entries give way.
  for (uint64_t i = 0; i < 3 * kPairs; ++i) ASSERT_EQ(ledger.touch(key(i + 7 * kPairs), 50), Seen::New) << i;
  EXPECT_LT(ledger.size(), 5 * kPairs);
}

}  // namespace
