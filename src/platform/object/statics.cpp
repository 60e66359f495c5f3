/*
 * Collects reset callbacks in a function-local list, so registrations made during static
 * initialization find it built, and runs them in order.
 */
#include "platform/object/statics.hpp"

#include <vector>

namespace zv {

static std::vector<std::function<void()>>& resets() {
  static std::vector<std::function<void()>> r;
  return r;
}

void registerStaticReset(std::function<void()> reset) { resets().push_back(std::move(reset)); }

void resetAllStatics() {
  for (auto& r : resets()) r();
}

}  // namespace zv
