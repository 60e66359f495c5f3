/*
 * Fixes an image's size at construction; a width of 0 becomes 1.
 */
#include "platform/render/render_texture.hpp"

#include <algorithm>

namespace zv {

RenderTexture::RenderTexture(int width, int height)
    : width_(std::clamp(width, 1, 4096)), height_(std::clamp(height, 1, 4096)) {}

}  // namespace zv
