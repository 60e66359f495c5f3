/*
 * Keeps one world's lists of cameras, lights, meshes, lines and emitters, and answers what a frame
 * needs from them: camera order, sun and sky colour. Components add and remove themselves as they
 * are enabled and disabled, and the constructor collects those enabled before it existed. render()
 * hands the whole system to the GL renderer unless the engine is headless. The lists hold plain
 * pointers and own nothing, so a component has to leave before it is destroyed, until
 * worldClosing() empties them all.
 */
#include "platform/render/render_system.hpp"

#include <algorithm>

#include "platform/engine/engine.hpp"
#include "platform/object/world.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/gl_renderer.hpp"
#include "platform/render/light.hpp"
#include "platform/render/line_renderer.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/particle_emitter.hpp"

namespace zv {

namespace {
template <class T>
void addOnce(std::vector<T*>& v, T* p) {
  if (std::find(v.begin(), v.end(), p) == v.end()) v.push_back(p);
}
template <class T>
void removeFrom(std::vector<T*>& v, T* p) {
  auto it = std::find(v.begin(), v.end(), p);
  if (it != v.end()) v.erase(it);
}
}  // namespace

RenderSystem::RenderSystem(World& world) : world_(world) {
  // Objects that came over from the last scene were enabled there; pick them up.
  for (auto& o : world.objects()) {
    if (o->destroyed() || !o->activeInHierarchy()) continue;
    for (auto& c : o->components()) {
      if (!c->enabled()) continue;
      // Mesh renderers go through add() so that their listedBy_ mark is set; the other kinds rely
      // on the search in addOnce().
      if (auto* x = dynamic_cast<Camera*>(c.get())) addOnce(cameras_, x);
      else if (auto* l = dynamic_cast<Light*>(c.get())) addOnce(lights_, l);
      else if (auto* m = dynamic_cast<MeshRenderer*>(c.get())) add(m);
      else if (auto* r = dynamic_cast<LineRenderer*>(c.get())) addOnce(lines_, r);
      else if (auto* p = dynamic_cast<ParticleEmitter*>(c.get())) addOnce(emitters_, p);
    }
  }
}

RenderSystem::~RenderSystem() = default;

RenderSystem& renderSystem(World& world) { return world.system<RenderSystem>(); }

std::vector<Camera*> RenderSystem::camerasByDepth() const {
  std::vector<Camera*> out;
  for (Camera* c : cameras_)
    if (c->isActiveAndEnabled()) out.push_back(c);
  // Off-screen cameras first, so what they draw is ready for the screen.
  std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) {
    bool ta = a->targetTexture != nullptr, tb = b->targetTexture != nullptr;
    if (ta != tb) return ta;
    return a->depth < b->depth;
  });
  return out;
}

Light* RenderSystem::sun() const {
  Light* best = nullptr;
  for (Light* l : lights_)
    if (l->isActiveAndEnabled() && (!best || l->intensity > best->intensity)) best = l;
  return best;
}

Vec3 RenderSystem::sunDirection() const {
  if (Light* l = sun()) return l->direction();
  return glm::normalize(settings_.defaultSunDirection);
}

Vec3 RenderSystem::sunColor() const {
  if (Light* l = sun()) return l->color * l->intensity;
  return settings_.defaultSunColor;
}

Vec3 RenderSystem::skyColor(const Vec3& direction) const {
  Vec3 d = glm::normalize(direction);
  const RenderSettings& s = settings_;
  // Both branches meet at skyHorizon when d.y is 0, so there is no seam. Upwards, d.y = 0.25 is
  // already about 47% zenith; downwards, the ground colour is complete at d.y = -1/12, about 5
  // degrees below the horizon.
  if (d.y >= 0.0f) return glm::mix(s.skyHorizon, s.skyZenith, std::pow(d.y, 0.55f));
  return glm::mix(s.skyHorizon, s.skyGround, std::min(1.0f, -d.y * 12.0f));
}

void RenderSystem::render() {
  Engine& e = world_.engine();
  if (e.headless()) return;
  e.service<GlRenderer>().render(*this, stats_);
}

void RenderSystem::worldClosing() {
  // From here on add() and remove() do nothing, so components torn down with the world neither
  // search the lists nor get back into them.
  closing_ = true;
  cameras_.clear();
  lights_.clear();
  meshes_.clear();
  lines_.clear();
  emitters_.clear();
}

void RenderSystem::add(Camera* c) { if (!closing_) addOnce(cameras_, c); }
void RenderSystem::remove(Camera* c) { if (!closing_) removeFrom(cameras_, c); }
void RenderSystem::add(Light* l) { if (!closing_) addOnce(lights_, l); }
void RenderSystem::remove(Light* l) { if (!closing_) removeFrom(lights_, l); }
void RenderSystem::add(MeshRenderer* m) {
  // Comparing numbers replaces the search through what may be a long list. A mark left by another
  // system differs from number_, so the mesh is still accepted here.
  if (closing_ || m->listedBy_ == number_) return;
  m->listedBy_ = number_;
  meshes_.push_back(m);
}
void RenderSystem::remove(MeshRenderer* m) {
  if (closing_ || m->listedBy_ != number_) return;
  // Zero means listed nowhere, which lets a later add() take it again.
  m->listedBy_ = 0;
  removeFrom(meshes_, m);
}
void RenderSystem::add(LineRenderer* l) { if (!closing_) addOnce(lines_, l); }
void RenderSystem::remove(LineRenderer* l) { if (!closing_) removeFrom(lines_, l); }
void RenderSystem::add(ParticleEmitter* p) { if (!closing_) addOnce(emitters_, p); }
void RenderSystem::remove(ParticleEmitter* p) { if (!closing_) removeFrom(emitters_, p); }

}  // namespace zv
