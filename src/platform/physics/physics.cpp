/*
 * Forwards the static calls to the PhysicsWorld of the current world. That world is looked up
 * again on each call and not kept here, so a call made after the current world changes goes to the
 * new one. The overloads without a hit record run the same query and drop the record. Only
 * linecast does arithmetic of its own, turning two points into an origin, a direction and a
 * length.
 */
#include "platform/physics/physics.hpp"

#include "platform/engine/engine.hpp"
#include "platform/object/world.hpp"

namespace zv {

PhysicsWorld& Physics::world() { return currentWorld().system<PhysicsWorld>(); }

bool Physics::raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggers triggers) {
  return world().raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, int layerMask,
                      QueryTriggers triggers) {
  RaycastHit hit;
  return world().raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                            int layerMask, QueryTriggers triggers) {
  return world().raycastAll(origin, direction, maxDistance, layerMask, triggers);
}

bool Physics::linecast(const Vec3& start, const Vec3& end, RaycastHit& hit, int layerMask, QueryTriggers triggers) {
  // Goes on as a direction that is not unit length; the world's raycast normalizes it and takes
  // `len` as the reach. From (0,0,0) to (0,0,5) the ray runs 5 units along z.
  Vec3 d = end - start;
  float len = length(d);
  // Two equal points give no direction to cast along; `hit` is left untouched.
  if (len <= 0.0f) return false;
  return world().raycast(start, d, hit, len, layerMask, triggers);
}

bool Physics::linecast(const Vec3& start, const Vec3& end, int layerMask, QueryTriggers triggers) {
  RaycastHit hit;
  return linecast(start, end, hit, layerMask, triggers);
}

bool Physics::sphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit, float maxDistance,
                         int layerMask, QueryTriggers triggers) {
  return world().sphereCast(origin, radius, direction, hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::sphereCastAll(const Vec3& origin, float radius, const Vec3& direction,
                                               float maxDistance, int layerMask, QueryTriggers triggers) {
  return world().sphereCastAll(origin, radius, direction, maxDistance, layerMask, triggers);
}

bool Physics::capsuleCast(const Vec3& p1, const Vec3& p2, float radius, const Vec3& direction, RaycastHit& hit,
                          float maxDistance, int layerMask, QueryTriggers triggers) {
  return world().capsuleCast(p1, p2, radius, direction, hit, maxDistance, layerMask, triggers);
}

std::vector<Collider*> Physics::overlapSphere(const Vec3& center, float radius, int layerMask, QueryTriggers triggers) {
  return world().overlapSphere(center, radius, layerMask, triggers);
}

// Without a mask this skips layer 2, which overlapSphere includes by default, so the two can
// disagree about the same sphere.
bool Physics::checkSphere(const Vec3& center, float radius, int layerMask, QueryTriggers triggers) {
  return world().checkSphere(center, radius, layerMask, triggers);
}

Vec3 Physics::gravity() { return world().gravity(); }
void Physics::setGravity(const Vec3& g) { world().setGravity(g); }
void Physics::syncTransforms() { world().syncTransforms(); }

}  // namespace zv
