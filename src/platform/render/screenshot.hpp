// PNG files of frames read back from GL (bottom row first).
#pragma once

#include <string>
#include <vector>

namespace zv {

// RGBA pixels, bottom row first as GL returns them; written top row first.
bool writePngFlipped(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba);

}  // namespace zv
