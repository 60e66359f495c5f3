/*
 * Checks a pixel buffer against its stated size and writes it as a PNG through stb_image_write.
 */
#include "platform/render/screenshot.hpp"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace zv {

bool writePngFlipped(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba) {
  // The cast comes first so that the product is worked out in size_t, not int.
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) return false;
  // The flip setting is global to stb and stays on after this call.
  stbi_flip_vertically_on_write(1);
  return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

}  // namespace zv
