/*
 * Keeps the light listed with the world's RenderSystem from onEnable() to onDisable(), which does
 * nothing where no RenderSystem is found, and registers the light's fields.
 */
#include "platform/render/light.hpp"

#include "platform/object/register.hpp"
#include "platform/render/render_system.hpp"

namespace zv {

ZV_REGISTER_AS(zv::Light, "Light") {
  b.field("color", &Light::color);
  b.field("intensity", &Light::intensity);
  b.field("shadows", &Light::shadows);
}

Vec3 Light::direction() const { return glm::normalize(transform().forward()); }

void Light::onEnable() { renderSystem(world()).add(this); }
void Light::onDisable() {
  if (auto* rs = world().findSystem<RenderSystem>()) rs->remove(this);
}

}  // namespace zv
