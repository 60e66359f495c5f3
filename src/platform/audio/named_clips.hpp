// Clips by name: a sound source, the music manager and scripts may name the
// clip they play instead of holding it. The game installs the one function
// that answers (its own sound table); the engine layer keeps no sounds.
#pragma once

#include <string_view>

#include "platform/audio/audio_clip.hpp"

namespace zv {

// Returns the clip of that name, or null (the function logs why).
using ClipLookup = AudioClipRef (*)(std::string_view name);

// Replaces the lookup; null removes it.
void setClipLookup(ClipLookup lookup);

// The installed lookup's answer; null, with a warning in the log, when no
// lookup is installed.
AudioClipRef clipByName(std::string_view name);

}  // namespace zv
