// The fixed plan of the city that both the builder and the mission sites
// read: the street grid, the open places (squares, park, river), and the
// buildings that are placed by hand rather than by the lot generator (the
// firing-position roofs and the gunmen's roofs).
#pragma once

#include <vector>

#include "platform/math/math.hpp"

namespace cityplan {

// Street centre lines: x = kStreetX0 + kBlock * i, z = kStreetZ0 + kBlock * j.
inline constexpr float kBlock = 72.0f;
inline constexpr float kStreetX0 = 56.0f;
inline constexpr float kStreetZ0 = -212.6f;
inline constexpr int kMinI = -6, kMaxI = 6;   // x from -376 to 488
inline constexpr int kMinJ = -6, kMaxJ = 10;  // z from -644.6 to 507.4
inline constexpr float kRoadHalf = 5.0f;      // carriageway, each side of the centre line
inline constexpr float kStreetHalf = 8.0f;    // carriageway plus pavement
inline constexpr float kLaneOffset = 2.5f;    // a car's line from the centre line

inline float streetX(int i) { return kStreetX0 + kBlock * static_cast<float>(i); }
inline float streetZ(int j) { return kStreetZ0 + kBlock * static_cast<float>(j); }

// The river runs east-west between the streets of row 6 and row 7.
inline constexpr float kRiverZ0 = 231.0f, kRiverZ1 = 280.0f;
inline constexpr float kWaterY = -2.2f;
// Streets that cross the river on a bridge.
inline const std::vector<int>& bridgeColumns() {
  static const std::vector<int> cols{-4, -1, 2, 4};
  return cols;
}

struct Rect {
  float x0 = 0, z0 = 0, x1 = 0, z1 = 0;
  bool contains(float x, float z, float margin = 0.0f) const {
    return x >= x0 - margin && x <= x1 + margin && z >= z0 - margin && z <= z1 + margin;
  }
  bool overlaps(const Rect& o) const { return x0 < o.x1 && o.x0 < x1 && z0 < o.z1 && o.z0 < z1; }
  zv::Vec3 center(float y = 0.0f) const { return {(x0 + x1) * 0.5f, y, (z0 + z1) * 0.5f}; }
};

// What fills an open place.
enum class PlaceKind { Square, Park, Landmark };

// An open place, given by the street lines that bound it (so the streets
// inside it become paving and the ones around it stay roads).
struct Place {
  const char* name;
  PlaceKind kind;
  int i0, j0, i1, j1;  // bounding street lines
  Rect grid() const { return {streetX(i0), streetZ(j0), streetX(i1), streetZ(j1)}; }
  // The paved or planted inside, within the surrounding pavements.
  Rect inner() const {
    Rect g = grid();
    return {g.x0 + kStreetHalf, g.z0 + kStreetHalf, g.x1 - kStreetHalf, g.z1 - kStreetHalf};
  }
};

const std::vector<Place>& places();
const Place* placeNamed(const char* name);

// A building placed by hand: footprint centre (ground), size (x across,
// z deep before the turn), height of the roof, turn about y in degrees.
struct FixedBuilding {
  zv::Vec3 center{0.0f};
  zv::Vec2 size{10.0f};
  float height = 10.0f;
  float yaw = 0.0f;
  int mission = 0;     // the site it belongs to
  bool firing = false; // the rig stands on it
};

// The roofs the rig stands on and the gunmen's roofs.
const std::vector<FixedBuilding>& fixedBuildings();

// The yaw of a heading as a unit forward vector on the ground (0 -> +z, 90 -> +x).
inline zv::Vec3 forwardOf(float heading) {
  float r = glm::radians(heading);
  return {std::sin(r), 0.0f, std::cos(r)};
}
inline zv::Vec3 rightOf(float heading) {
  float r = glm::radians(heading);
  return {std::cos(r), 0.0f, -std::sin(r)};
}

}  // namespace cityplan
