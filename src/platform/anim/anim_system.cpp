/*
 * Keeps lists of handles to the Animation and Animator players and steps them in lateUpdate(),
 * Animations before Animators. Removing a player only empties its slot; the empty slots are swept
 * out after the next pass. Once worldClosing() has run, further adds and removes do nothing.
 * anyRendererVisible() is a separate test of an object's renderers against the main camera's view.
 */
#include "platform/anim/anim_system.hpp"

#include <algorithm>

#include "platform/anim/animation.hpp"
#include "platform/anim/animator.hpp"
#include "platform/object/world.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/mesh_renderer.hpp"

namespace zv {

namespace {

template <class T>
void addOnce(std::vector<Ref<T>>& list, T& a) {
  for (auto& r : list)
    if (r.get() == &a) return;
  list.emplace_back(&a);
}

template <class T>
void dropOne(std::vector<Ref<T>>& list, T& a) {
  // Erasing here during a pass would shift the next player into the current index and skip it for
  // that frame.
  for (auto& r : list)
    if (r.get() == &a) r.reset();
}

template <class T>
void runAll(std::vector<Ref<T>>& list) {
  // Index loop: a clip event may enable or disable players while we go.
  for (size_t i = 0; i < list.size(); ++i)
    if (T* p = list[i].get())
      if (p->isActiveAndEnabled()) p->animate();
  list.erase(std::remove_if(list.begin(), list.end(), [](const Ref<T>& r) { return !r; }), list.end());
}

}  // namespace

void AnimationSystem::add(Animation& a) { if (!closing_) addOnce(animations_, a); }
void AnimationSystem::remove(Animation& a) { if (!closing_) dropOne(animations_, a); }
void AnimationSystem::add(Animator& a) { if (!closing_) addOnce(animators_, a); }
void AnimationSystem::remove(Animator& a) { if (!closing_) dropOne(animators_, a); }

void AnimationSystem::worldClosing() {
  closing_ = true;
  animations_.clear();
  animators_.clear();
}

void AnimationSystem::lateUpdate(float) {
  runAll(animations_);
  runAll(animators_);
}

bool anyRendererVisible(const GameObject& obj) {
  Camera* cam = Camera::main(obj.world());
  // Without a main camera there is nothing to test against, so the object counts as visible.
  if (!cam) return true;
  const Mat4 m = cam->viewProjection();
  // The six planes of the view volume (rows of the matrix combined).
  Vec4 planes[6];
  // The matrix is indexed by column first, so m[i][3] runs along its fourth row. Plane 0 is w + x:
  // a point with w = 2 and x = -3 gives -1 and lies outside. Planes 4 and 5 take depth to run from
  // -w to w.
  for (int i = 0; i < 4; ++i) {
    planes[0][i] = m[i][3] + m[i][0];
    planes[1][i] = m[i][3] - m[i][0];
    planes[2][i] = m[i][3] + m[i][1];
    planes[3][i] = m[i][3] - m[i][1];
    planes[4][i] = m[i][3] + m[i][2];
    planes[5][i] = m[i][3] - m[i][2];
  }
  for (MeshRenderer* r : obj.getComponentsInChildren<MeshRenderer>()) {
    if (!r->isActiveAndEnabled()) continue;
    Bounds b = r->worldBounds();
    Vec3 c = b.center();
    float rad = b.radius();
    bool inside = true;
    for (const Vec4& p : planes) {
      float len = glm::length(Vec3(p));
      if (len <= 0.0f) continue;
      // Dividing by the length turns the value into a distance. A sphere of radius 2 with its
      // centre 1.5 outside still counts as inside, at 2.5 it does not. Near a corner a sphere can
      // pass all six planes while out of view, so the test errs towards visible.
      if ((glm::dot(Vec3(p), c) + p.w) / len < -rad) { inside = false; break; }
    }
    if (inside) return true;
  }
  return false;
}

}  // namespace zv
