// Clips to and from 16-bit PCM mono WAV files, for listening to and
// measuring the synthesised sounds outside the game.
#pragma once

#include <filesystem>
#include <string>

#include "platform/audio/audio_clip.hpp"

namespace zv {

bool writeWav(const std::filesystem::path& file, const AudioClip& clip, std::string* why = nullptr);
// Reads a 16-bit PCM WAV (the first channel of a multi-channel file); null and
// `why` on anything else.
AudioClipRef readWav(const std::filesystem::path& file, std::string* why = nullptr);

}  // namespace zv
