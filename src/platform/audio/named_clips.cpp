#include "platform/audio/named_clips.hpp"

#include <string>

#include "platform/engine/engine.hpp"

namespace zv {

namespace {
// Constant-initialised, so a lookup installed from a static initialiser in
// another file is never overwritten by this one's initialisation.
constinit ClipLookup installed = nullptr;
}  // namespace

void setClipLookup(ClipLookup lookup) { installed = lookup; }

AudioClipRef clipByName(std::string_view name) {
  if (installed) return installed(name);
  if (Engine* e = Engine::currentOrNull()) e->log().warning("No sound named '" + std::string(name) + "'.");
  return nullptr;
}

}  // namespace zv
