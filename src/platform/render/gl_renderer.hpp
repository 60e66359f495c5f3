// The OpenGL side of the renderer: shaders, mesh buffers, render-texture
// framebuffers and the shadow map, kept for the whole run (scenes come and go,
// meshes are shared between them). Made on the first drawn frame, with the
// window's context current; never made headless.
#pragma once

#include <memory>

#include "platform/engine/engine.hpp"

namespace zv {

class RenderSystem;
struct RenderStats;

class GlRenderer : public EngineService {
 public:
  explicit GlRenderer(Engine& engine);
  ~GlRenderer() override;

  // Builds the shaders and buffers with the context that is current; false
  // (with the compiler's words in the log) when a shader does not build.
  // render() does this itself on its first frame.
  bool prepare();
  // Draws every enabled camera of the scene, off-screen ones first.
  void render(RenderSystem& scene, RenderStats& stats);
  // The GL_RENDERER and GL_VERSION strings of the context.
  std::string rendererName() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zv
