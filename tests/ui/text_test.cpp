#include <gtest/gtest.h>

#include <string>

#include "platform/ui/text.hpp"

namespace {

TEST(UiText, TabsAdvanceToTheNextStopOfEachLine) {
  struct Case { const char* in; const char* want; };
  const Case cases[] = {
      {"no tabs", "no tabs"},
      {"\tx", "    x"},
      {"ab\tc", "ab  c"},
      {"abcd\te", "abcd    e"},
      {"a\nbc\td", "a\nbc  d"},           // columns restart after a line break
      {"\xC3\xA9t\xC3\xA9\tx", "\xC3\xA9t\xC3\xA9 x"},  // a two-byte letter is one column
      {"Reward:\t500\tcoins", "Reward: 500 coins"},
  };
  for (const Case& c : cases) EXPECT_EQ(zv::expandTabs(c.in), c.want) << c.in;
}

}  // namespace
