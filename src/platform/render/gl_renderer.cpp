#include "platform/render/gl_renderer.hpp"

#include "platform/render/render_system.hpp"

namespace zv {

struct GlRenderer::Impl {};

GlRenderer::GlRenderer(Engine&) : impl_(std::make_unique<Impl>()) {}
GlRenderer::~GlRenderer() = default;
void GlRenderer::render(RenderSystem&, RenderStats&) {}
std::string GlRenderer::rendererName() const { return {}; }

}  // namespace zv
