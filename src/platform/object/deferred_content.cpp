#include "platform/object/deferred_content.hpp"

#include <utility>

#include "platform/object/register.hpp"
#include "platform/object/world.hpp"

ZV_REGISTER_AS(zv::DeferredContent, "DeferredContent") {}

namespace zv {

void DeferredContent::makeNow() {
  if (!build) return;
  // Taken first: what the builder makes may ask for it again.
  std::function<void(GameObject&)> b = std::move(build);
  build = nullptr;
  World::BuildScope scope(world());
  b(gameObject());
}

bool DeferredContent::makeAll(World& world) {
  bool any = false;
  // Until none is left: a content may defer some of its own.
  for (;;) {
    std::vector<Ref<DeferredContent>> waiting;
    for (DeferredContent* d : world.findObjectsOfType<DeferredContent>(true))
      if (!d->made()) waiting.emplace_back(d);
    if (waiting.empty()) return any;
    for (auto& r : waiting)
      if (DeferredContent* d = r.get()) d->makeNow();
    any = true;
  }
}

}  // namespace zv
