/*
 * Spins its object about the vertical axis each frame and, while a button or finger is down, also
 * eases it towards the scene point under the pointer. update stores the screen position first,
 * because RotateBall reads it from there; DrawRay then casts from the new rotation. Both casts
 * write the same hit field.
 */
#include "rifle/gun_rotator.hpp"

#include "platform/engine/engine.hpp"
#include "platform/input/input.hpp"
#include "platform/object/register.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/line_renderer.hpp"

ZV_REGISTER(gun_rotator) {
  b.op("RotateBall", &gun_rotator::RotateBall);
  b.op("DrawRay", &gun_rotator::DrawRay);
  b.field("smoothspeed", &gun_rotator::smoothspeed);
  b.field("inputRay", &gun_rotator::inputRay);
}

void gun_rotator::update() {
  transform().rotate({0.0f, smoothspeed * 10.0f, 0.0f});
  zv::Input& in = zv::input();
  const bool held = in.getMouseButton(0) || in.touchCount() > 0;
  if (!held) return;
  // A touch wins over the mouse position when both are present.
  const zv::Vec2 p = in.touchCount() > 0 ? in.getTouch(0).position : in.mousePosition();
  clickpoint = {p.x, p.y, 0.0f};
  RotateBall();
  DrawRay();
}

void gun_rotator::RotateBall() {
  zv::Camera* cam = zv::Camera::main(world());
  if (!cam) return;
  const zv::Ray ray = cam->screenPointToRay({clickpoint.x, clickpoint.y});
  if (!world().system<zv::PhysicsWorld>().raycast(ray.origin, ray.direction, hit, 100.0f)) return;
  const zv::Vec3 to = hit.point - transform().position();
  if (zv::length(to) <= 0.0f) return;
  const zv::Quat want = zv::lookRotation(zv::normalized(to));
  // The frame time is the blend fraction: a 0.02 s frame closes 2% of the remaining turn.
  transform().setRotation(zv::slerp(transform().rotation(), want, zv::gameTime().deltaTime()));
}

void gun_rotator::DrawRay() {
  const zv::Vec3 from = transform().position();
  if (!world().system<zv::PhysicsWorld>().raycast(from, transform().forward(), hit, 100.0f)) return;
  if (zv::LineRenderer* line = inputRay.get()) line->points = {from, hit.point};
}
