// Whether two simple shapes touch, for the pairs that hold a trigger. A
// trigger only needs a yes or no, so these pairs skip Bullet's contact
// generation (and its deep-penetration solver, which is what a person inside
// a large alarm volume would cost every step). The answers follow Bullet's
// own contacts: spheres and capsules are exact, a box is rounded by its
// margin except against another box. Positions and lengths are world units;
// a name ending in 2 returns a squared length. Only this folder and its tests
// include it (it brings in Bullet).
#pragma once

#include <btBulletCollisionCommon.h>

namespace zv::phys {

// A shape reduced to what the overlap tests read.
struct Core {
  enum Kind { Sphere, Capsule, Box } kind;
  btVector3 a, b;       // sphere: a = b = centre; capsule: the segment
  btScalar radius = 0;  // sphere and capsule radius, the box's margin
  btVector3 half;       // box: half size without the margin
  btMatrix3x3 basis;    // box: its axes
};

// The core of a sphere, capsule or box object where it is now; false for
// any other shape.
bool coreOf(const btCollisionObject& o, Core& c);
// Squared distance between segments p1-q1 and p2-q2 (either may be a point).
btScalar segmentDistance2(const btVector3& p1, const btVector3& q1, const btVector3& p2, const btVector3& q2);
// Squared distance from a world point to a box's core (0 inside).
btScalar boxDistance2(const Core& box, const btVector3& p);
// Closest approach of the segment p-q to a box's core, squared.
btScalar segmentBoxDistance2(const Core& box, const btVector3& p, const btVector3& q);
// Separating-axis test of two boxes with their full (margin included) size.
bool boxesOverlap(const Core& A, const Core& B);
// Whether two cores touch (touching counts).
bool coresTouch(const Core& x, const Core& y);

}  // namespace zv::phys
