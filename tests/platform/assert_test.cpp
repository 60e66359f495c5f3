#include <gtest/gtest.h>

#include "platform/base/assert.hpp"
#include "platform/object/game_object.hpp"
#include "platform/object/ref.hpp"

// The default build (RelWithDebInfo) defines NDEBUG: the check and its
// condition are gone. A debug build stops at a broken invariant.
TEST(Assert, CompilesAwayWithNdebugAndStopsADebugBuild) {
#ifdef NDEBUG
  int evaluated = 0;
  ZV_ASSERT(++evaluated > 100, "never checked");
  EXPECT_EQ(evaluated, 0);
#else
  EXPECT_DEATH(ZV_ASSERT(1 + 1 == 3, "sums"), "assertion failed: 1 \\+ 1 == 3 \\(sums\\)");
  zv::Ref<zv::GameObject> empty;
  EXPECT_DEATH((void)empty->name(), "empty Ref");
#endif
}
