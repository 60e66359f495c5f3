// An off-screen image a camera can draw into (a mini-map is a top-down camera
// drawing into one). Headless it is only its size; with a
// window the renderer gives it a colour texture and a depth buffer.
#pragma once

#include <cstdint>
#include <memory>

namespace zv {

class RenderTexture {
 public:
  // Pixels; clamped to 1..4096.
  RenderTexture(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }
  // The GL texture name once the renderer has drawn into it, else 0. The UI
  // draws it as an image (Dear ImGui takes it as its texture id).
  uintptr_t nativeHandle() const { return handle_; }
  // How many times a camera drew into it (tests and the overlay read it).
  uint64_t drawCount() const { return draws_; }

 private:
  friend class GlRenderer;
  int width_, height_;
  uintptr_t handle_ = 0;
  uint64_t draws_ = 0;
};

using RenderTextureRef = std::shared_ptr<RenderTexture>;

}  // namespace zv
