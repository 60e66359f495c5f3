// The shape-pair overlap tests of shape_overlap.hpp (world units).
#include "platform/physics/shape_overlap.hpp"

#include <algorithm>

namespace zv::phys {

bool coreOf(const btCollisionObject& o, Core& c) {
  const btCollisionShape* s = o.getCollisionShape();
  const btTransform& t = o.getWorldTransform();
  switch (s->getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE:
      c.kind = Core::Sphere;
      c.a = c.b = t.getOrigin();
      c.radius = static_cast<const btSphereShape*>(s)->getRadius();
      return true;
    case CAPSULE_SHAPE_PROXYTYPE: {
      auto* cap = static_cast<const btCapsuleShape*>(s);
      // Bullet's half height leaves out the round caps: half height 2 and radius 1 give a segment
      // 4 long in a capsule 6 long.
      btVector3 axis = t.getBasis().getColumn(cap->getUpAxis()) * cap->getHalfHeight();
      c.kind = Core::Capsule;
      c.a = t.getOrigin() - axis;
      c.b = t.getOrigin() + axis;
      c.radius = cap->getRadius();
      return true;
    }
    case BOX_SHAPE_PROXYTYPE: {
      auto* box = static_cast<const btBoxShape*>(s);
      c.kind = Core::Box;
      c.a = c.b = t.getOrigin();
      // The margin is split off into the radius: a half size of 1 with margin 0.04 is kept as 0.96
      // and 0.04.
      c.half = box->getHalfExtentsWithoutMargin();
      c.radius = box->getMargin();
      c.basis = t.getBasis();
      return true;
    }
    default: return false;
  }
}

// Squared distance between segments p1-q1 and p2-q2 (either may be a point).
btScalar segmentDistance2(const btVector3& p1, const btVector3& q1, const btVector3& p2, const btVector3& q2) {
  // The nearest points are p1 + d1 * s and p2 + d2 * t, with s and t held within 0 to 1.
  const btVector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  const btScalar a = d1.length2(), e = d2.length2(), f = d2.dot(r);
  constexpr btScalar kTiny = 1e-12f;
  btScalar s = 0, t = 0;
  // Degenerate segments are handled first, since the general case divides by both squared lengths.
  if (a <= kTiny && e <= kTiny) return r.length2();
  if (a <= kTiny) {
    t = btClamped(f / e, btScalar(0), btScalar(1));
  } else {
    const btScalar c = d1.dot(r);
    if (e <= kTiny) {
      s = btClamped(-c / a, btScalar(0), btScalar(1));
    } else {
      const btScalar b = d1.dot(d2), denom = a * e - b * b;
      // For parallel segments denom is near 0 and no single s is best, so s starts at 0 and the
      // clamping of t below corrects it.
      s = denom > kTiny ? btClamped((b * f - c * e) / denom, btScalar(0), btScalar(1)) : 0;
      t = (b * s + f) / e;
      // When t falls off the second segment it is set to that end and s is worked out again for
      // it. Segments (0,0,0)-(4,0,0) and (1,1,0)-(1,3,0) give s = 0.25 and t = -0.5; t becomes 0,
      // s stays 0.25, and the result is 1.
      if (t < 0) {
        t = 0;
        s = btClamped(-c / a, btScalar(0), btScalar(1));
      } else if (t > 1) {
        t = 1;
        s = btClamped((b - c) / a, btScalar(0), btScalar(1));
      }
    }
  }
  return ((p1 + d1 * s) - (p2 + d2 * t)).length2();
}

// Squared distance from a world point to a box's core.
btScalar boxDistance2(const Core& box, const btVector3& p) {
  const btVector3 local = (p - box.a) * box.basis;  // transposed basis: world to box
  btScalar d2 = 0;
  for (int i = 0; i < 3; ++i) {
    // Only the excess beyond each face counts: half size (1, 1, 1) and local point (3, 0.5, -2)
    // give 4 + 0 + 1 = 5.
    btScalar out = btFabs(local[i]) - box.half[i];
    if (out > 0) d2 += out * out;
  }
  return d2;
}

// Closest approach of a segment to a box's core. The distance along the
// segment is convex, so a golden-section search finds its least value.
btScalar segmentBoxDistance2(const Core& box, const btVector3& p, const btVector3& q) {
  const btVector3 d = q - p;
  if (d.length2() < 1e-12f) return boxDistance2(box, p);
  // With this ratio one of the two probes lands where the next round needs it, so each round
  // measures just one new point: from 0.382 and 0.618, keeping the lower part leaves probes at
  // 0.236 and 0.382.
  constexpr btScalar kGolden = 0.6180339887f;
  btScalar lo = 0, hi = 1;
  btScalar x1 = hi - kGolden, x2 = lo + kGolden;
  btScalar f1 = boxDistance2(box, p + d * x1), f2 = boxDistance2(box, p + d * x2);
  // A probe inside the core ends the search, as no distance is below 0. Otherwise 32 rounds shrink
  // the range to about 2e-7 of the segment.
  for (int i = 0; i < 32 && f1 > 0 && f2 > 0; ++i) {
    if (f1 < f2) {
      hi = x2;
      x2 = x1;
      f2 = f1;
      x1 = hi - kGolden * (hi - lo);
      f1 = boxDistance2(box, p + d * x1);
    } else {
      lo = x1;
      x1 = x2;
      f1 = f2;
      x2 = lo + kGolden * (hi - lo);
      f2 = boxDistance2(box, p + d * x2);
    }
  }
  // The probes only approach the ends, so the ends are measured exactly here.
  return std::min({f1, f2, boxDistance2(box, p), boxDistance2(box, q)});
}

// Separating-axis test of two boxes with their full (margin included) size.
bool boxesOverlap(const Core& A, const Core& B) {
  const btVector3 ea = A.half + btVector3(A.radius, A.radius, A.radius);
  const btVector3 eb = B.half + btVector3(B.radius, B.radius, B.radius);
  btScalar R[3][3], absR[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // Row i is an axis of A, column j an axis of B; the entry is the cosine between them.
      R[i][j] = A.basis.getColumn(i).dot(B.basis.getColumn(j));
      absR[i][j] = btFabs(R[i][j]) + 1e-6f;  // parallel edges make a zero cross axis
    }
  const btVector3 d = B.a - A.a;
  const btScalar t[3] = {d.dot(A.basis.getColumn(0)), d.dot(A.basis.getColumn(1)), d.dot(A.basis.getColumn(2))};
  // A's three face axes. With half sizes of 1 and B turned 45 degrees about z, the reach along x
  // is about 1 + 0.707 + 0.707 = 2.414, so centres 2.5 apart on x are separate.
  for (int i = 0; i < 3; ++i)
    if (btFabs(t[i]) > ea[i] + eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2]) return false;
  // B's three face axes; the sum turns the centre offset from A's axes onto B's axis j.
  for (int j = 0; j < 3; ++j)
    if (btFabs(t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j]) >
        ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j] + eb[j])
      return false;
  // The nine cross products of an axis of A and one of B catch boxes that pass edge to edge, which
  // no face axis separates. They are not unit length, but both sides of the comparison scale
  // alike.
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      const btScalar ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
      const btScalar rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
      if (btFabs(t[i2] * R[i1][j] - t[i1] * R[i2][j]) > ra + rb) return false;
    }
  }
  return true;
}

// Whether two cores touch.
bool coresTouch(const Core& x, const Core& y) {
  const btScalar reach = x.radius + y.radius;
  // A sphere is a segment of no length, so one test serves spheres and capsules in any mix.
  if (x.kind != Core::Box && y.kind != Core::Box) return segmentDistance2(x.a, x.b, y.a, y.b) <= reach * reach;
  if (x.kind == Core::Box && y.kind == Core::Box) return boxesOverlap(x, y);
  const Core& box = x.kind == Core::Box ? x : y;
  const Core& other = x.kind == Core::Box ? y : x;
  if (other.kind == Core::Sphere) return boxDistance2(box, other.a) <= reach * reach;
  // Out of reach of the sphere round the box: no search needed.
  const btScalar round = box.half.length() + reach;
  // Passing the centre as both ends makes it a point.
  if (segmentDistance2(other.a, other.b, box.a, box.a) > round * round) return false;
  return segmentBoxDistance2(box, other.a, other.b) <= reach * reach;
}

}  // namespace zv::phys
