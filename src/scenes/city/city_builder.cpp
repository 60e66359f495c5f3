// Builds the city: ground and streets, the river, lots of buildings, the
// landmarks, furniture and trees. Everything comes from one constant seed and
// the fixed plan, so every build is the same city.
//
// Drawing cost: every building is the shared unit box (one instanced draw),
// trees, lamps, benches and kiosks share one mesh each with lighter stand-ins
// for far away, and the ground with the details on it (roofs, parapets,
// plinths, bridges, fountains) is one mesh and one draw per district.
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/nav/nav_world.hpp"
#include "core/game_keys.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/collider.hpp"
#include "platform/random/random.hpp"
#include "platform/render/mesh.hpp"
#include "platform/render/light.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/render_system.hpp"
#include "scenes/city/city.hpp"
#include "scenes/city/city_plan.hpp"

using zv::GameObject;
using zv::MeshBuilder;
using zv::MeshRef;
using zv::Vec2;
using zv::Vec3;
using zv::Vec4;
using zv::World;
using namespace cityplan;

namespace {

const std::string kSceneTag(tags::scene);
constexpr uint64_t kCitySeed = 0x5a52564e4b4f3131ull;  // the city never changes with the run's seed
constexpr float kDistrict = 144.0f;                    // side of a merged-mesh district

Vec4 rgb(unsigned hex, float a = 1.0f) {
  return {static_cast<float>((hex >> 16) & 0xff) / 255.0f, static_cast<float>((hex >> 8) & 0xff) / 255.0f,
          static_cast<float>(hex & 0xff) / 255.0f, a};
}
Vec4 shade(const Vec4& c, float k) { return {c.x * k, c.y * k, c.z * k, c.w}; }

// Every mesh of the city is recorded, not built: a district is tens of
// thousands of triangles that only a window ever draws.
MeshBuilder recorder() { return MeshBuilder(MeshBuilder::Recording{}); }

// Ground colours.
const Vec4 kAsphalt = rgb(0x3a3d42), kPavement = rgb(0xa39e94), kKerb = rgb(0xc9c4b8), kPaving = rgb(0xb9ab95),
           kPavingDark = rgb(0x9c8f7c), kGrass = rgb(0x5f7f45), kGravel = rgb(0xb7a98c), kYard = rgb(0x77756f),
           kMarking = rgb(0xe6e2d6), kStone = rgb(0x8d8779), kWater = rgb(0x3d6a7d), kOuter = rgb(0x6b6e66);
const unsigned kFacades[] = {0xc9b79c, 0xa9574a, 0x8f9aa3, 0xd8cfc0, 0x7d6a5a, 0xb8a27e, 0x9a9e8e,
                             0xcfc3a8, 0xb06f4f, 0xe0d6c2, 0x6f7b86, 0xc2a878};

// A footprint on the ground: centre, half extents, turn about y.
struct Footprint {
  Vec2 c{0.0f};
  Vec2 half{1.0f};
  float yaw = 0.0f;
  bool contains(float x, float z, float margin) const {
    float r = glm::radians(yaw);
    return containsTurned(x, z, margin, std::cos(r), std::sin(r));
  }
  // The same with the turn's cosine and sine worked out once for many points.
  bool containsTurned(float x, float z, float margin, float cosYaw, float sinYaw) const {
    float dx = x - c.x, dz = z - c.y;
    // Into the footprint's own axes (x across, z deep).
    float lx = dx * cosYaw - dz * sinYaw;
    float lz = dx * sinYaw + dz * cosYaw;
    return std::abs(lx) <= half.x + margin && std::abs(lz) <= half.y + margin;
  }
  float radius() const { return glm::length(half); }
};

// A line that must stay clear: from a rifle's eye to what it must see, or
// along an intro flight. Buildings under it are kept below it.
struct SightLine {
  Vec3 a, b;
  float clearance;
  Vec2 lo, hi;  // ground box of the line
};

class CityBuilder {
 public:
  explicit CityBuilder(World& w) : world_(w), rng_(kCitySeed) {}

  GameObject& build() {
    root_ = &world_.create("City");
    root_->setTag(kSceneTag);
    collectSightLines();
    buildGround();
    buildRiver();
    buildFixedBuildings();
    buildLots();
    buildOutskirts();
    buildLandmarks();
    buildPlaces();
    buildStreetFurniture();
    flushDistricts();
    return *root_;
  }

 private:
  // ---- sight lines -------------------------------------------------------
  void addLine(const Vec3& a, const Vec3& b, float clearance) {
    SightLine s{a, b, clearance, Vec2(std::min(a.x, b.x), std::min(a.z, b.z)), Vec2(std::max(a.x, b.x), std::max(a.z, b.z))};
    lines_.push_back(s);
  }

  void collectSightLines() {
    for (int m = 1; m <= 10; ++m) {
      const MissionSite& s = missionSite(m);
      Vec3 eye = s.eye();
      Vec3 up(0.0f, 1.0f, 0.0f);
      addLine(eye, s.focus, 0.8f);
      for (const CityAnchor& a : s.anchors) addLine(eye, a.position + up, 0.8f);
      addLine(eye, s.escape + up, 0.8f);
      addLine(eye, s.gathering + up, 0.8f);
      for (const CityArea& c : s.crowdAreas) addLine(eye, c.center + up, 0.8f);
      for (const Vec3& c : s.rooftopCover) addLine(eye, c + Vec3(0.0f, 1.4f, 0.0f), 0.6f);
      addLine(s.flightStart, s.flightPoint, 4.0f);
      // After the hand-over marker the camera circles the target at the
      // marker's height: nothing may stand in that ring.
      std::vector<Vec3> ring = orbitRing(s);
      for (size_t k = 0; k < ring.size(); ++k) addLine(ring[k], ring[(k + 1) % ring.size()], 3.0f);
    }
    gridLines();
  }

  // The lines' ground boxes on a grid, so a footprint looks only at the
  // lines whose boxes share a cell with its own box.
  static constexpr float kLineCell = 32.0f;
  void gridLines() {
    lineOrigin_ = lines_.front().lo;
    Vec2 top = lines_.front().hi;
    for (const SightLine& l : lines_) lineOrigin_ = glm::min(lineOrigin_, l.lo), top = glm::max(top, l.hi);
    lineCols_ = static_cast<int>(std::floor((top.x - lineOrigin_.x) / kLineCell)) + 1;
    lineRows_ = static_cast<int>(std::floor((top.y - lineOrigin_.y) / kLineCell)) + 1;
    lineCells_.assign(static_cast<size_t>(lineCols_ * lineRows_), {});
    for (size_t i = 0; i < lines_.size(); ++i) {
      auto [c0, r0, c1, r1] = lineCellSpan(lines_[i].lo, lines_[i].hi);
      for (int row = r0; row <= r1; ++row)
        for (int col = c0; col <= c1; ++col) lineCells_[static_cast<size_t>(row * lineCols_ + col)].push_back(static_cast<int>(i));
    }
    lineSeen_.assign(lines_.size(), 0);
  }
  std::array<int, 4> lineCellSpan(const Vec2& lo, const Vec2& hi) const {
    auto cell = [&](float v, float origin, int count) {
      return std::clamp(static_cast<int>(std::floor((v - origin) / kLineCell)), 0, count - 1);
    };
    return {cell(lo.x, lineOrigin_.x, lineCols_), cell(lo.y, lineOrigin_.y, lineRows_), cell(hi.x, lineOrigin_.x, lineCols_),
            cell(hi.y, lineOrigin_.y, lineRows_)};
  }
  // Each line whose cells meet the box, once (in no particular order).
  const std::vector<int>& linesNear(const Vec2& lo, const Vec2& hi) const {
    lineFound_.clear();
    ++lineStamp_;
    auto [c0, r0, c1, r1] = lineCellSpan(lo, hi);
    for (int row = r0; row <= r1; ++row)
      for (int col = c0; col <= c1; ++col)
        for (int i : lineCells_[static_cast<size_t>(row * lineCols_ + col)])
          if (lineSeen_[static_cast<size_t>(i)] != lineStamp_) {
            lineSeen_[static_cast<size_t>(i)] = lineStamp_;
            lineFound_.push_back(i);
          }
    return lineFound_;
  }

  // The highest a thing at this footprint may reach; huge when no line
  // passes over it (the lowest of the lines' caps, so their order does not
  // matter).
  float heightCap(const Footprint& f, float margin) const {
    float cap = 1e9f;
    float r = f.radius() + margin;
    float turn = glm::radians(f.yaw);
    float cosYaw = std::cos(turn), sinYaw = std::sin(turn);
    // A sample farther than this from the centre along x or z is outside
    // the footprint however it is turned (with a unit to spare), so only
    // the samples of a line's stretch within it need testing.
    double reach = static_cast<double>(f.half.x) + f.half.y + 2.0 * margin + 1.0;
    for (int index : linesNear(f.c - Vec2(r), f.c + Vec2(r))) {
      const SightLine& l = lines_[static_cast<size_t>(index)];
      if (f.c.x + r < l.lo.x || f.c.x - r > l.hi.x || f.c.y + r < l.lo.y || f.c.y - r > l.hi.y) continue;
      Vec3 d = l.b - l.a;
      float len = glm::length(Vec2(d.x, d.z));
      int n = std::max(2, static_cast<int>(len / 0.75f));
      double t0 = 0.0, t1 = 1.0;
      auto within = [&](double from, double step, double centre) {
        if (std::abs(step) < 1e-6) {
          if (std::abs(from - centre) > reach) t1 = -1.0;
          return;
        }
        double u = (centre - reach - from) / step, v = (centre + reach - from) / step;
        t0 = std::max(t0, std::min(u, v));
        t1 = std::min(t1, std::max(u, v));
      };
      within(l.a.x, d.x, f.c.x);
      within(l.a.z, d.z, f.c.y);
      if (t1 < t0) continue;
      int k0 = std::max(0, static_cast<int>(std::floor(t0 * n)) - 1);
      int k1 = std::min(n, static_cast<int>(std::ceil(t1 * n)) + 1);
      for (int k = k0; k <= k1; ++k) {
        Vec3 p = l.a + d * (static_cast<float>(k) / static_cast<float>(n));
        if (f.containsTurned(p.x, p.z, margin, cosYaw, sinYaw)) cap = std::min(cap, p.y - l.clearance);
      }
    }
    return cap;
  }

  bool onFixedFootprint(float x, float z, float margin) const {
    for (const Footprint& f : fixed_)
      if (f.contains(x, z, margin)) return true;
    return false;
  }

  // Near a mission's route: kept clear so walkers have room.
  bool nearRoute(float x, float z, float margin) const {
    if (routes_.empty()) collectRoutes();
    Vec2 p(x, z);
    for (const RouteLeg& leg : routes_) {
      // Farther than the margin from the leg's box (a unit to spare): not near it.
      if (x + margin + 1.0f < leg.lo.x || x - margin - 1.0f > leg.hi.x || z + margin + 1.0f < leg.lo.y ||
          z - margin - 1.0f > leg.hi.y)
        continue;
      Vec2 a = leg.a, ab = leg.b - a;
      float t = glm::dot(ab, ab) > 0 ? glm::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f) : 0.0f;
      if (glm::length(p - (a + ab * t)) < margin) return true;
    }
    return false;
  }
  // Each mission's route in order: its anchors, the gathering and the way
  // out, the last point a leg of its own.
  struct RouteLeg {
    Vec2 a, b, lo, hi;
  };
  void collectRoutes() const {
    for (int m = 1; m <= 10; ++m) {
      const MissionSite& s = missionSite(m);
      std::vector<Vec3> pts;
      for (const CityAnchor& a : s.anchors) pts.push_back(a.position);
      pts.push_back(s.gathering);
      pts.push_back(s.escape);
      for (size_t i = 0; i < pts.size(); ++i) {
        Vec2 a(pts[i].x, pts[i].z);
        Vec2 b = i + 1 < pts.size() ? Vec2(pts[i + 1].x, pts[i + 1].z) : a;
        routes_.push_back({a, b, glm::min(a, b), glm::max(a, b)});
      }
    }
  }

  // ---- districts of merged meshes ----------------------------------------
  struct District {
    MeshBuilder ground = recorder(), detail = recorder();
  };
  District& district(float x, float z) {
    int cx = static_cast<int>(std::floor(x / kDistrict)), cz = static_cast<int>(std::floor(z / kDistrict));
    return districts_[{cx, cz}];
  }
  // A flat-topped slab of ground whose top is at `top`.
  // Flat ground at 0 is a single face; anything raised (kerbs) keeps its sides.
  void groundRect(float x0, float z0, float x1, float z1, const Vec4& c, float top = 0.0f, float depth = 0.2f) {
    if (x1 <= x0 || z1 <= z0) return;
    MeshBuilder& g = district((x0 + x1) * 0.5f, (z0 + z1) * 0.5f).ground.color(c);
    if (top <= 0.0f) {
      g.place({(x0 + x1) * 0.5f, top, (z0 + z1) * 0.5f}, {}, {x1 - x0, 1.0f, z1 - z0}).plane({1.0f, 1.0f});
      return;
    }
    g.place({(x0 + x1) * 0.5f, top - depth * 0.5f, (z0 + z1) * 0.5f}, {}, {x1 - x0, depth, z1 - z0}).box();
  }
  MeshBuilder& detailAt(float x, float z) { return district(x, z).detail; }

  // One mesh and one draw per district: what stands on the ground first,
  // casting shadows, then the flat ground, which casts none.
  void flushDistricts() {
    for (auto& [key, d] : districts_) {
      std::string suffix = std::to_string(key.first) + "_" + std::to_string(key.second);
      if (d.ground.empty() && d.detail.empty()) continue;
      MeshBuilder all = recorder();
      all.merge(d.detail).endCasters().merge(d.ground);
      d = District{};
      meshObject("District_" + suffix, all.build("city-district-" + suffix));
    }
  }

  // ---- objects -------------------------------------------------------------
  GameObject& object(const std::string& name, const Vec3& pos, float yaw = 0.0f, const Vec3& scale = Vec3(1.0f)) {
    GameObject& g = world_.create(name, root_);
    g.setTag(kSceneTag);
    g.transform().setLocalPosition(pos);
    if (yaw != 0.0f) g.transform().setLocalEulerAngles({0.0f, yaw, 0.0f});
    g.transform().setLocalScale(scale);
    return g;
  }
  zv::MeshRenderer& meshObject(const std::string& name, MeshRef mesh) {
    GameObject& g = object(name, Vec3(0.0f));
    return g.addComponent<zv::MeshRenderer>(std::move(mesh));
  }
  zv::BoxCollider& boxCollider(GameObject& g, const Vec3& center, const Vec3& size, zv::NavArea area) {
    auto& c = g.addComponent<zv::BoxCollider>();
    c.setCenter(center);
    c.setSize(size);
    c.navArea = area;
    return c;
  }
  // A solid invisible box (the collision of merged landmark meshes).
  void solid(const std::string& name, const Vec3& center, const Vec3& size, float yaw = 0.0f,
             zv::NavArea area = zv::NavArea::Obstacle) {
    GameObject& g = object(name, center, yaw);
    boxCollider(g, Vec3(0.0f), size, area);
  }

  // A building body: the shared unit box with windows, and its collider.
  void buildingBody(const std::string& name, const Vec3& groundCenter, const Vec3& size, float yaw, const Vec4& facade,
                    bool windows = true) {
    GameObject& g = object(name, groundCenter + Vec3(0.0f, size.y * 0.5f, 0.0f), yaw, size);
    auto& r = g.addComponent<zv::MeshRenderer>(zv::meshes::box(), Vec3(facade));
    if (windows) {
      r.surface = zv::Surface::Windows;
      r.windowSpacing = {rng_.range(2.6f, 3.8f), rng_.range(3.0f, 3.6f)};
      r.windowsLit = rng_.range(0.08f, 0.3f);
    }
    boxCollider(g, Vec3(0.0f), Vec3(1.0f), zv::NavArea::Obstacle);
    ++buildings_;
  }

  // Roof slab, parapet, ground-floor plinth and roof clutter of a building.
  void buildingDetails(const Vec3& gc, const Vec3& size, float yaw, const Vec4& facade, float parapet, bool clutter,
                       bool firingRoof = false) {
    MeshBuilder& b = detailAt(gc.x, gc.z);
    Mat4Helper m(gc, yaw);
    float h = size.y;
    // Shop fronts: a darker band at street level.
    b.color(shade(facade, 0.55f)).transform(m.at({0, 2.0f, 0}, {size.x + 0.3f, 4.0f, size.z + 0.3f})).box();
    b.color(shade(facade, 0.8f)).transform(m.at({0, 4.1f, 0}, {size.x + 0.5f, 0.25f, size.z + 0.5f})).box();
    // The roof and its parapet.
    b.color(rgb(0x6e6b66)).transform(m.at({0, h + 0.01f, 0}, {size.x - 0.2f, 0.02f, size.z - 0.2f})).box();
    Vec4 cap = shade(facade, 0.85f);
    float t = 0.35f;
    b.color(cap).transform(m.at({0, h + parapet * 0.5f, size.z * 0.5f - t * 0.5f}, {size.x, parapet, t})).box();
    b.color(cap).transform(m.at({0, h + parapet * 0.5f, -size.z * 0.5f + t * 0.5f}, {size.x, parapet, t})).box();
    b.color(cap).transform(m.at({size.x * 0.5f - t * 0.5f, h + parapet * 0.5f, 0}, {t, parapet, size.z})).box();
    b.color(cap).transform(m.at({-size.x * 0.5f + t * 0.5f, h + parapet * 0.5f, 0}, {t, parapet, size.z})).box();
    if (firingRoof) {
      // A stair hut at the back corner, away from the view.
      b.color(shade(facade, 0.7f)).transform(m.at({size.x * 0.3f, h + 1.3f, -size.z * 0.32f}, {3.2f, 2.6f, 3.2f})).box();
      b.color(rgb(0x5b5f63)).transform(m.at({-size.x * 0.3f, h + 0.5f, -size.z * 0.3f}, {2.4f, 1.0f, 1.8f})).box();
      return;
    }
    if (!clutter) return;
    int units = rng_.range(1, 4);
    for (int k = 0; k < units; ++k) {
      float ux = rng_.range(-0.3f, 0.3f) * size.x, uz = rng_.range(-0.3f, 0.3f) * size.z;
      b.color(rgb(0x7f8489)).transform(m.at({ux, h + 0.6f, uz}, {rng_.range(1.6f, 3.0f), 1.2f, rng_.range(1.2f, 2.4f)})).box();
    }
    if (rng_.value() < 0.35f) {
      float ux = rng_.range(-0.25f, 0.25f) * size.x, uz = rng_.range(-0.25f, 0.25f) * size.z;
      b.color(rgb(0x4b4540)).transform(m.at({ux, h + 1.4f, uz}, {0.3f, 2.8f, 0.3f})).box();
      b.color(rgb(0x6a5d52)).transform(m.at({ux, h + 3.6f, uz}, {1.0f, 1.0f, 1.0f})).cylinder(1.2f, 1.8f, 10);
    }
    if (rng_.value() < 0.2f)
      b.color(rgb(0x3a3a3a))
          .transform(m.at({rng_.range(-0.3f, 0.3f) * size.x, h + 3.0f, rng_.range(-0.3f, 0.3f) * size.z}, {0.12f, 6.0f, 0.12f}))
          .box();
  }

  // Placement helper: a local point and size inside a turned footprint.
  struct Mat4Helper {
    Vec3 c;
    float yaw;
    Mat4Helper(const Vec3& center, float y) : c(center), yaw(y) {}
    zv::Mat4 at(const Vec3& local, const Vec3& size) const {
      zv::Mat4 m = glm::translate(zv::Mat4(1.0f), c);
      m = glm::rotate(m, glm::radians(yaw), Vec3(0, 1, 0));
      m = glm::translate(m, local);
      return glm::scale(m, size);
    }
  };

  // ---- ground ---------------------------------------------------------------
  const Place* placeOfBlock(int i, int j) const {
    for (const Place& p : places())
      if (i >= p.i0 && i < p.i1 && j >= p.j0 && j < p.j1) return &p;
    return nullptr;
  }
  static bool riverRow(int j) { return j == 6; }
  // A street segment inside an open place (paved over).
  const Place* placeOverSegment(float mx, float mz) const {
    for (const Place& p : places()) {
      Rect g = p.grid();
      if (mx > g.x0 + 1 && mx < g.x1 - 1 && mz > g.z0 + 1 && mz < g.z1 - 1) return &p;
    }
    return nullptr;
  }
  bool bridgeAt(int i) const {
    for (int c : bridgeColumns())
      if (c == i) return true;
    return false;
  }

  Vec4 placeFloor(const Place& p) const {
    if (p.kind == PlaceKind::Park) return kGrass;
    return kPaving;
  }

  void buildGround() {
    // The walkable ground: south and north of the river, plus the bridges.
    float x0 = streetX(kMinI) - 24.0f, x1 = streetX(kMaxI) + 24.0f;
    float z0 = streetZ(kMinJ) - 24.0f, z1 = streetZ(kMaxJ) + 24.0f;
    solid("GroundSouth", {(x0 + x1) * 0.5f, -0.5f, (z0 + kRiverZ0) * 0.5f}, {x1 - x0, 1.0f, kRiverZ0 - z0}, 0.0f,
          zv::NavArea::Walkable);
    solid("GroundNorth", {(x0 + x1) * 0.5f, -0.5f, (kRiverZ1 + z1) * 0.5f}, {x1 - x0, 1.0f, z1 - kRiverZ1}, 0.0f,
          zv::NavArea::Walkable);
    // The edge belt outside the last streets.
    groundRect(x0, z0, x1, streetZ(kMinJ) - kStreetHalf, kYard);
    groundRect(x0, streetZ(kMaxJ) + kStreetHalf, x1, z1, kYard);
    groundRect(x0, streetZ(kMinJ) - kStreetHalf, streetX(kMinI) - kStreetHalf, kRiverZ0, kYard);
    groundRect(streetX(kMaxI) + kStreetHalf, streetZ(kMinJ) - kStreetHalf, x1, kRiverZ0, kYard);
    groundRect(x0, kRiverZ1, streetX(kMinI) - kStreetHalf, streetZ(kMaxJ) + kStreetHalf, kYard);
    groundRect(streetX(kMaxI) + kStreetHalf, kRiverZ1, x1, streetZ(kMaxJ) + kStreetHalf, kYard);
    // Land beyond, without collision; the fog takes it to the horizon.
    const float far = 2600.0f;
    auto outer = [&](float a0, float b0, float a1, float b1) {
      district((a0 + a1) * 0.5f, (b0 + b1) * 0.5f)
          .ground.color(kOuter)
          .place({(a0 + a1) * 0.5f, -0.15f, (b0 + b1) * 0.5f}, {}, {a1 - a0, 0.2f, b1 - b0})
          .box();
    };
    outer(-far, -far, far, z0);
    outer(-far, z1, far, far);
    outer(-far, z0, x0, kRiverZ0);
    outer(x1, z0, far, kRiverZ0);
    outer(-far, kRiverZ1, x0, z1);
    outer(x1, kRiverZ1, far, z1);

    // Block floors.
    for (int i = kMinI; i < kMaxI; ++i)
      for (int j = kMinJ; j < kMaxJ; ++j) {
        if (riverRow(j)) continue;
        float bx0 = streetX(i) + kStreetHalf, bx1 = streetX(i + 1) - kStreetHalf;
        float bz0 = streetZ(j) + kStreetHalf, bz1 = streetZ(j + 1) - kStreetHalf;
        const Place* p = placeOfBlock(i, j);
        groundRect(bx0, bz0, bx1, bz1, p ? placeFloor(*p) : kYard);
      }
    // Streets: segments between crossings, then the crossings.
    for (int j = kMinJ; j <= kMaxJ; ++j)
      for (int i = kMinI; i < kMaxI; ++i) {
        float z = streetZ(j);
        float a = streetX(i) + kStreetHalf, b = streetX(i + 1) - kStreetHalf;
        streetSegment(a, b, z, true);
      }
    for (int i = kMinI; i <= kMaxI; ++i)
      for (int j = kMinJ; j < kMaxJ; ++j) {
        float x = streetX(i);
        float a = streetZ(j) + kStreetHalf, b = streetZ(j + 1) - kStreetHalf;
        if (riverRow(j)) {
          if (bridgeAt(i)) bridge(x);
          continue;
        }
        streetSegment(a, b, x, false);
      }
    for (int i = kMinI; i <= kMaxI; ++i)
      for (int j = kMinJ; j <= kMaxJ; ++j) {
        float x = streetX(i), z = streetZ(j);
        const Place* p = placeOverSegment(x, z);
        groundRect(x - kStreetHalf, z - kStreetHalf, x + kStreetHalf, z + kStreetHalf, p ? placeFloor(*p) : kAsphalt);
        if (p) continue;
        // Zebra crossings on the approaches.
        for (int k = -3; k <= 3; ++k) {
          float o = static_cast<float>(k) * 1.4f;
          MeshBuilder& g = district(x, z).ground;
          g.color(kMarking);
          g.place({x + o, 0.012f, z - kStreetHalf - 1.6f}, {}, {0.7f, 0.02f, 2.6f}).plane({1.0f, 1.0f});
          g.place({x + o, 0.012f, z + kStreetHalf + 1.6f}, {}, {0.7f, 0.02f, 2.6f}).plane({1.0f, 1.0f});
          g.place({x - kStreetHalf - 1.6f, 0.012f, z + o}, {}, {2.6f, 0.02f, 0.7f}).plane({1.0f, 1.0f});
          g.place({x + kStreetHalf + 1.6f, 0.012f, z + o}, {}, {2.6f, 0.02f, 0.7f}).plane({1.0f, 1.0f});
        }
      }
  }

  // One street between two crossings, along x (alongX) at `line` = z, or
  // along z at `line` = x; from a to b on the other axis.
  void streetSegment(float a, float b, float line, bool alongX) {
    float mid = (a + b) * 0.5f;
    const Place* p = alongX ? placeOverSegment(mid, line) : placeOverSegment(line, mid);
    auto rect = [&](float lo, float hi, const Vec4& c, float top = 0.0f) {
      if (alongX) groundRect(a, line + lo, b, line + hi, c, top);
      else groundRect(line + lo, a, line + hi, b, c, top);
    };
    if (p) {
      rect(-kStreetHalf, kStreetHalf, placeFloor(*p) == kGrass ? kGravel : kPavingDark);
      return;
    }
    rect(-kRoadHalf, kRoadHalf, kAsphalt);
    rect(-kStreetHalf, -kRoadHalf, kPavement);
    rect(kRoadHalf, kStreetHalf, kPavement);
    // Kerbs and the dashed centre line are visual only: walkers and cars
    // keep to the flat ground.
    rect(-kRoadHalf, -kRoadHalf + 0.25f, kKerb, 0.1f);
    rect(kRoadHalf - 0.25f, kRoadHalf, kKerb, 0.1f);
    MeshBuilder& g = alongX ? district(mid, line).ground : district(line, mid).ground;
    g.color(kMarking);
    for (float s = a + 3.0f; s + 3.0f < b; s += 7.0f) {
      if (alongX) g.place({s + 1.5f, 0.012f, line}, {}, {3.0f, 0.02f, 0.16f}).plane({1.0f, 1.0f});
      else g.place({line, 0.012f, s + 1.5f}, {}, {0.16f, 0.02f, 3.0f}).plane({1.0f, 1.0f});
    }
  }

  void bridge(float x) {
    float z0 = kRiverZ0 - 1.0f, z1 = kRiverZ1 + 1.0f;
    solid("Bridge", {x, -0.6f, (z0 + z1) * 0.5f}, {2.0f * kStreetHalf, 1.2f, z1 - z0}, 0.0f, zv::NavArea::Walkable);
    MeshBuilder& b = detailAt(x, (z0 + z1) * 0.5f);
    b.color(kAsphalt).place({x, -0.1f, (z0 + z1) * 0.5f}, {}, {2.0f * kRoadHalf, 0.2f, z1 - z0}).box();
    b.color(kPavement).place({x - 6.5f, -0.1f, (z0 + z1) * 0.5f}, {}, {3.0f, 0.2f, z1 - z0}).box();
    b.color(kPavement).place({x + 6.5f, -0.1f, (z0 + z1) * 0.5f}, {}, {3.0f, 0.2f, z1 - z0}).box();
    b.color(kStone).place({x, -1.3f, (z0 + z1) * 0.5f}, {}, {2.0f * kStreetHalf + 0.4f, 1.2f, z1 - z0}).box();
    for (float s : {-1.0f, 1.0f}) {
      b.color(kStone).place({x + s * (kStreetHalf - 0.2f), 0.5f, (z0 + z1) * 0.5f}, {}, {0.4f, 1.0f, z1 - z0}).box();
      solid("BridgeRail", {x + s * (kStreetHalf - 0.2f), 0.5f, (z0 + z1) * 0.5f}, {0.4f, 1.0f, z1 - z0});
      for (float z = z0 + 3.0f; z < z1; z += 6.0f)
        b.color(rgb(0x2f3338)).place({x + s * (kStreetHalf - 0.2f), 1.6f, z}, {}, {0.15f, 1.2f, 0.15f}).box();
    }
    for (float z : {kRiverZ0 + 16.0f, kRiverZ1 - 16.0f})
      b.color(shade(kStone, 0.9f)).place({x, kWaterY - 0.5f + 1.1f, z}, {}, {2.0f * kStreetHalf - 2.0f, 2.6f, 4.0f}).box();
  }

  void buildRiver() {
    const float far = 2600.0f;
    float x0 = streetX(kMinI) - 24.0f, x1 = streetX(kMaxI) + 24.0f;
    // Water, and the stone walls of the embankment on both sides.
    for (float a = -far; a < far; a += kDistrict) {
      float b = std::min(a + kDistrict, far);
      MeshBuilder& g = district((a + b) * 0.5f, 250.0f).ground;
      g.color(kWater).place({(a + b) * 0.5f, kWaterY, (kRiverZ0 + kRiverZ1) * 0.5f}, {}, {b - a, 0.1f, kRiverZ1 - kRiverZ0}).box();
      g.color(kStone).place({(a + b) * 0.5f, (kWaterY) * 0.5f - 0.1f, kRiverZ0 + 0.3f}, {}, {b - a, -kWaterY, 0.6f}).box();
      g.color(kStone).place({(a + b) * 0.5f, (kWaterY) * 0.5f - 0.1f, kRiverZ1 - 0.3f}, {}, {b - a, -kWaterY, 0.6f}).box();
    }
    // Promenades along both banks with railings.
    for (float s : {0.0f, 1.0f}) {
      float z0 = s == 0.0f ? streetZ(6) + kStreetHalf : kRiverZ1;
      float z1 = s == 0.0f ? kRiverZ0 : streetZ(7) - kStreetHalf;
      float rz = s == 0.0f ? kRiverZ0 - 0.3f : kRiverZ1 + 0.3f;
      for (float a = x0; a < x1; a += 72.0f) {
        float b = std::min(a + 72.0f, x1);
        groundRect(a, z0, b, z1, kPaving);
        MeshBuilder& d = detailAt((a + b) * 0.5f, rz);
        d.color(rgb(0x2f3338)).place({(a + b) * 0.5f, 1.0f, rz}, {}, {b - a, 0.08f, 0.08f}).box();
        for (float x = a + 2.0f; x < b; x += 4.0f) d.place({x, 0.5f, rz}, {}, {0.07f, 1.0f, 0.07f}).box();
      }
      // The railing keeps walkers out of the water.
      solid("Railing", {(x0 + x1) * 0.5f, 0.5f, rz}, {x1 - x0, 1.0f, 0.3f});
    }
  }

  // ---- buildings -------------------------------------------------------------
  void buildFixedBuildings() {
    for (const FixedBuilding& f : fixedBuildings()) {
      fixed_.push_back({Vec2(f.center.x, f.center.z), f.size * 0.5f, f.yaw});
      Vec4 facade = rgb(kFacades[rng_.range(0, 12)]);
      Vec3 size(f.size.x, f.height, f.size.y);
      std::string name = (f.firing ? "FiringRoof_L" : "CoverRoof_L") + std::to_string(f.mission);
      buildingBody(name, f.center, size, f.yaw, facade);
      buildingDetails(f.center, size, f.yaw, facade, f.firing ? 0.5f : 1.0f, false, f.firing);
    }
  }

  float lotHeight(float x, float z) {
    // Taller towards the middle of town, a few towers in the business blocks.
    float d = glm::length(Vec2(x - 80.0f, z + 120.0f));
    float base = glm::mix(30.0f, 11.0f, glm::clamp(d / 560.0f, 0.0f, 1.0f));
    float h = base * rng_.range(0.55f, 1.45f);
    bool business = x > 250.0f && z > -300.0f && z < -60.0f;
    if (rng_.value() < (business ? 0.35f : 0.04f)) h = rng_.range(45.0f, 85.0f);
    return std::max(h, 7.0f);
  }

  void buildLots() {
    for (int i = kMinI; i < kMaxI; ++i)
      for (int j = kMinJ; j < kMaxJ; ++j) {
        if (riverRow(j) || placeOfBlock(i, j)) continue;
        float bx0 = streetX(i) + kStreetHalf, bx1 = streetX(i + 1) - kStreetHalf;
        float bz0 = streetZ(j) + kStreetHalf, bz1 = streetZ(j + 1) - kStreetHalf;
        int nx = rng_.range(2, 4), nz = rng_.range(2, 4);
        const float alley = 2.5f;
        float w = (bx1 - bx0 - alley * static_cast<float>(nx - 1)) / static_cast<float>(nx);
        float dpt = (bz1 - bz0 - alley * static_cast<float>(nz - 1)) / static_cast<float>(nz);
        for (int a = 0; a < nx; ++a)
          for (int c = 0; c < nz; ++c) {
            float lx0 = bx0 + static_cast<float>(a) * (w + alley), lz0 = bz0 + static_cast<float>(c) * (dpt + alley);
            // Inner lots of a 3 x 3 block are a courtyard.
            if (nx == 3 && nz == 3 && a == 1 && c == 1) {
              plantTree(lx0 + w * 0.5f, lz0 + dpt * 0.5f);
              continue;
            }
            float inset = rng_.range(0.0f, 1.2f);
            Vec2 half((w - inset) * 0.5f, (dpt - inset) * 0.5f);
            Vec2 center(lx0 + w * 0.5f, lz0 + dpt * 0.5f);
            lot(center, half);
          }
      }
  }

  void lot(const Vec2& center, const Vec2& half) {
    Footprint f{center, half, 0.0f};
    for (const Footprint& o : fixed_)
      if (glm::length(o.c - center) < o.radius() + f.radius() + 1.0f) {
        // Close to a hand-placed roof: keep the lot only if it clears it.
        bool clash = false;
        for (float sx : {-1.0f, 0.0f, 1.0f})
          for (float sz : {-1.0f, 0.0f, 1.0f})
            if (o.contains(center.x + sx * half.x, center.y + sz * half.y, 1.5f)) clash = true;
        for (float sx : {-1.0f, 1.0f})
          for (float sz : {-1.0f, 1.0f})
            if (f.contains(o.c.x + sx * o.half.x, o.c.y + sz * o.half.y, 1.5f)) clash = true;
        if (clash) return;
      }
    float h = lotHeight(center.x, center.y);
    // Below and in front of a rifle the roofs stay low, so the streets of
    // the mission open up under the view.
    for (int m = 1; m <= 10; ++m) {
      const MissionSite& s = missionSite(m);
      Vec2 d = center - Vec2(s.firingPosition.x, s.firingPosition.z);
      Vec3 f = forwardOf(s.heading);
      float ahead = glm::dot(d, Vec2(f.x, f.z));
      if (glm::length(d) < 70.0f && ahead > -10.0f) h = std::min(h, s.firingPosition.y * 0.55f);
      else if (glm::length(d) < 28.0f) h = std::min(h, s.firingPosition.y - 3.0f);
    }
    float lineCap = heightCap(f, 1.0f);
    float cap = lineCap - 1.2f;  // the parapet sits above the roof
    bool capped = cap < h;
    if (capped) h = cap;
    if (h < 4.5f) {
      // Too low to be a building under a sight line: a small paved yard.
      return;
    }
    Vec4 facade = rgb(kFacades[rng_.range(0, 12)]);
    Vec3 gc(center.x, 0.0f, center.y);
    Vec3 size(half.x * 2.0f, h, half.y * 2.0f);
    buildingBody("Building", gc, size, 0.0f, facade);
    // A set-back top floor on some of the taller ones.
    float top = rng_.range(4.0f, 9.0f);
    if (!capped && h > 22.0f && rng_.value() < 0.3f && h + top + 1.0f < lineCap) {
      Vec3 upper(size.x * 0.6f, top, size.z * 0.6f);
      Vec3 uc = gc + Vec3(0.0f, h, 0.0f);
      buildingBody("BuildingTop", uc, upper, 0.0f, shade(facade, 0.92f));
      buildingDetails(gc, size, 0.0f, facade, 1.0f, false);
      MeshBuilder& b = detailAt(gc.x, gc.z);
      Mat4Helper m(uc, 0.0f);
      b.color(rgb(0x6e6b66)).transform(m.at({0, top + 0.01f, 0}, {upper.x - 0.2f, 0.02f, upper.z - 0.2f})).box();
      b.color(shade(facade, 0.8f)).transform(m.at({0, top + 0.4f, 0}, {upper.x + 0.2f, 0.8f, upper.z + 0.2f})).box();
      return;
    }
    // Tanks and masts stand up to 6.5 above the roof; keep them out of views too.
    buildingDetails(gc, size, 0.0f, facade, 1.0f, !capped && h + 6.5f < lineCap);
  }

  // Low blocks outside the streets so the horizon reads as more town: the
  // grid carries on for a few blocks each way, without collision.
  void buildOutskirts() {
    const int ring = 5;
    for (int i = kMinI - ring; i < kMaxI + ring; ++i)
      for (int j = kMinJ - ring; j < kMaxJ + ring; ++j) {
        if (i >= kMinI && i < kMaxI && j >= kMinJ && j < kMaxJ) continue;
        if (riverRow(j)) continue;
        float bx0 = streetX(i) + kStreetHalf, bx1 = streetX(i + 1) - kStreetHalf;
        float bz0 = streetZ(j) + kStreetHalf, bz1 = streetZ(j + 1) - kStreetHalf;
        int n = rng_.range(2, 4);
        float w = (bx1 - bx0 - 3.0f * static_cast<float>(n - 1)) / static_cast<float>(n);
        for (int a = 0; a < n; ++a)
          for (int c = 0; c < 2; ++c) {
            if (rng_.value() < 0.15f) continue;
            float d = (bz1 - bz0 - 3.0f) * 0.5f;
            Vec3 size(w, rng_.range(6.0f, 22.0f), d);
            if (rng_.value() < 0.04f) size.y = rng_.range(35.0f, 60.0f);
            float x = bx0 + w * 0.5f + static_cast<float>(a) * (w + 3.0f);
            float z = bz0 + d * 0.5f + static_cast<float>(c) * (d + 3.0f);
            GameObject& g = world_.create("Outskirt", root_);
            g.setTag(kSceneTag);
            g.transform().setLocalPosition({x, size.y * 0.5f, z});
            g.transform().setLocalScale(size);
            auto& r = g.addComponent<zv::MeshRenderer>(zv::meshes::box(), Vec3(rgb(kFacades[rng_.range(0, 12)])));
            r.surface = zv::Surface::Windows;
            r.castShadows = false;
          }
      }
  }

  // ---- landmarks ---------------------------------------------------------------
  void buildLandmarks() {
    church();
    station();
    palace();
    stadium();
    tower();
  }

  // A gable roof along z over a nave of `size`, ridge at `rise` above its top.
  static void gable(MeshBuilder& b, const Vec3& c, const Vec3& size, float rise) {
    float hx = size.x * 0.5f + 0.4f, hz = size.z * 0.5f + 0.4f, y = c.y;
    Vec3 l0(c.x - hx, y, c.z - hz), l1(c.x - hx, y, c.z + hz), r0(c.x + hx, y, c.z - hz), r1(c.x + hx, y, c.z + hz);
    Vec3 t0(c.x, y + rise, c.z - hz), t1(c.x, y + rise, c.z + hz);
    b.resetTransform();
    b.quad(l0, l1, t1, t0);
    b.quad(r1, r0, t0, t1);
    b.triangle(l0, t0, r0);
    b.triangle(r1, t1, l1);
  }

  void church() {
    const Place& p = *placeNamed("Church");
    Vec3 c = p.inner().center();
    c.z += 2.0f;
    MeshBuilder b = recorder();
    Vec4 stone = rgb(0xd9cdb4), roof = rgb(0x8a4b3a), copper = rgb(0x6fa58f);
    Vec3 nave(20.0f, 17.0f, 44.0f);
    b.color(stone).place(c + Vec3(0, nave.y * 0.5f, 0), {}, nave).box();
    b.color(roof);
    gable(b, c + Vec3(0, nave.y, 0), nave, 8.0f);
    // Transept and the dome over the crossing.
    Vec3 tr(40.0f, 15.0f, 14.0f);
    b.color(stone).place(c + Vec3(0, tr.y * 0.5f, 4.0f), {}, tr).box();
    b.color(stone).place(c + Vec3(0, 22.0f, 4.0f), {}, {1, 1, 1}).cylinder(8.0f, 10.0f, 20);
    b.color(copper).place(c + Vec3(0, 27.0f, 4.0f), {}, {1.0f, 0.9f, 1.0f}).sphere(8.4f, 20, 10);
    b.color(stone).place(c + Vec3(0, 36.5f, 4.0f), {}, {1, 1, 1}).cylinder(1.6f, 3.0f, 10);
    b.color(copper).place(c + Vec3(0, 40.0f, 4.0f), {}, {1, 1, 1}).cone(1.6f, 0.1f, 4.0f, 10);
    // The bell tower on the square's side, with its spire.
    Vec3 tw = c + Vec3(-14.0f, 0.0f, -18.0f);
    b.color(stone).place(tw + Vec3(0, 17.0f, 0), {}, {8.0f, 34.0f, 8.0f}).box();
    b.color(rgb(0x3d3a36)).place(tw + Vec3(0, 30.0f, 0), {}, {8.3f, 3.0f, 6.0f}).box();
    b.color(rgb(0x3d3a36)).place(tw + Vec3(0, 30.0f, 0), {}, {6.0f, 3.0f, 8.3f}).box();
    b.color(copper).place(tw + Vec3(0, 41.0f, 0), {}, {1, 1, 1}).cone(5.2f, 0.2f, 14.0f, 8);
    b.color(rgb(0xf0e6c8)).place(tw + Vec3(0, 26.0f, -4.05f), {}, {1, 1, 1}).cylinder(1.6f, 0.1f, 16);
    // Steps up to the door.
    b.color(shade(stone, 0.85f)).place(c + Vec3(0, 0.3f, -nave.z * 0.5f - 2.0f), {}, {12.0f, 0.6f, 4.0f}).box();
    b.color(rgb(0x4a2f22)).place(c + Vec3(0, 3.5f, -nave.z * 0.5f - 0.05f), {}, {4.0f, 7.0f, 0.2f}).box();
    meshObject("Church", b.build("church"));
    solid("ChurchNave", c + Vec3(0, nave.y * 0.5f, 0), nave);
    solid("ChurchTransept", c + Vec3(0, tr.y * 0.5f, 4.0f), tr);
    solid("ChurchDome", c + Vec3(0, 27.0f, 4.0f), {16.0f, 16.0f, 16.0f});
    solid("ChurchTower", tw + Vec3(0, 24.0f, 0), {8.0f, 48.0f, 8.0f});
  }

  void station() {
    const Place& p = *placeNamed("Station");
    Rect in = p.inner();
    Vec3 c(in.center().x, 0.0f, in.z0 + 17.0f);
    MeshBuilder b = recorder();
    Vec4 brick = rgb(0xa65b43), trim = rgb(0xe2d6bd), glass = rgb(0x5b7485);
    Vec3 hall(54.0f, 12.0f, 30.0f);
    b.color(brick).place(c + Vec3(0, hall.y * 0.5f, 0), {}, hall).box();
    b.color(trim).place(c + Vec3(0, hall.y + 0.3f, 0), {}, {hall.x + 0.6f, 0.6f, hall.z + 0.6f}).box();
    // The arched glass roof of the platforms.
    b.color(glass).place(c + Vec3(0, hall.y, 0), {0, 0, 90}, {1.0f, 1.0f, 1.0f}).cylinder(9.0f, hall.x - 2.0f, 16, true);
    // Arched doors along the front.
    for (int k = -3; k <= 3; ++k)
      b.color(rgb(0x2e3134)).place(c + Vec3(7.0f * static_cast<float>(k), 3.5f, -hall.z * 0.5f - 0.05f), {}, {4.0f, 7.0f, 0.2f}).box();
    // The clock tower.
    Vec3 tw = c + Vec3(0, 0, -hall.z * 0.5f + 4.0f);
    b.color(brick).place(tw + Vec3(0, 15.0f, 0), {}, {8.0f, 30.0f, 8.0f}).box();
    b.color(trim).place(tw + Vec3(0, 30.5f, 0), {}, {9.0f, 1.0f, 9.0f}).box();
    b.color(rgb(0x3c5a4e)).place(tw + Vec3(0, 34.0f, 0), {}, {1, 1, 1}).cone(6.0f, 0.3f, 6.0f, 4);
    b.color(rgb(0xf4efe0)).place(tw + Vec3(0, 25.0f, -4.05f), {90, 0, 0}, {1, 1, 1}).cylinder(2.6f, 0.1f, 20);
    b.color(rgb(0x202020)).place(tw + Vec3(0, 25.8f, -4.15f), {}, {0.15f, 1.6f, 0.05f}).box();
    b.color(rgb(0x202020)).place(tw + Vec3(0.5f, 25.0f, -4.15f), {}, {1.1f, 0.15f, 0.05f}).box();
    meshObject("Station", b.build("station"));
    solid("StationHall", c + Vec3(0, (hall.y + 9.0f) * 0.5f, 0), {hall.x, hall.y + 9.0f, hall.z});
    solid("StationTower", tw + Vec3(0, 17.0f, 0), {8.0f, 34.0f, 8.0f});
  }

  void palace() {
    const Place& p = *placeNamed("Palace");
    Rect in = p.inner();
    Vec3 c(in.center().x, 0.0f, in.z1 - 20.0f);
    MeshBuilder b = recorder();
    Vec4 stone = rgb(0xe8dfcc), roof = rgb(0x8fa9b3), gold = rgb(0xc9a24a);
    Vec3 body(32.0f, 20.0f, 26.0f);
    b.color(stone).place(c + Vec3(0, body.y * 0.5f, 0), {}, body).box();
    b.color(shade(stone, 0.9f)).place(c + Vec3(0, body.y + 0.4f, 0), {}, {body.x + 1.0f, 0.8f, body.z + 1.0f}).box();
    b.color(stone).place(c + Vec3(0, body.y + 4.0f, 0), {}, {1, 1, 1}).cylinder(8.5f, 8.0f, 20);
    b.color(roof).place(c + Vec3(0, body.y + 8.0f, 0), {}, {1.0f, 0.95f, 1.0f}).sphere(8.8f, 20, 10);
    b.color(gold).place(c + Vec3(0, body.y + 18.0f, 0), {}, {1, 1, 1}).cone(0.8f, 0.05f, 4.0f, 8);
    // A portico of columns facing the square.
    float front = c.z - body.z * 0.5f;
    b.color(stone).place({c.x, 13.5f, front - 4.0f}, {}, {20.0f, 1.6f, 8.0f}).box();
    b.color(roof);
    gable(b, {c.x, 14.3f, front - 4.0f}, {20.0f, 0.0f, 8.0f}, 3.0f);
    for (int k = 0; k < 6; ++k)
      b.color(stone).place({c.x - 8.5f + 3.4f * static_cast<float>(k), 6.5f, front - 7.0f}, {}, {1, 1, 1}).cylinder(0.7f, 13.0f, 10);
    b.color(shade(stone, 0.85f)).place({c.x, 0.4f, front - 5.0f}, {}, {22.0f, 0.8f, 10.0f}).box();
    meshObject("Palace", b.build("palace"));
    solid("PalaceBody", c + Vec3(0, (body.y + 12.0f) * 0.5f, 0), {body.x, body.y + 12.0f, body.z});
    solid("PalacePortico", {c.x, 14.0f, front - 4.0f}, {20.0f, 4.0f, 8.0f});
    solid("PalaceSteps", {c.x, 0.4f, front - 5.0f}, {22.0f, 0.8f, 10.0f});
  }

  void stadium() {
    const Place& p = *placeNamed("Stadium");
    Vec3 c = p.inner().center();
    MeshBuilder b = recorder();
    const int n = 40;
    const float rOuter = 60.0f, rInner = 44.0f, height = 19.0f;
    Vec4 concrete = rgb(0xc7c2b8), seats = rgb(0x2f5d8a), seatsAlt = rgb(0xb3322a);
    for (int k = 0; k < n; ++k) {
      float a = 360.0f * static_cast<float>(k) / static_cast<float>(n);
      float r = glm::radians(a);
      Vec3 dir(std::sin(r), 0.0f, std::cos(r));
      float seg = 2.0f * glm::pi<float>() * rOuter / static_cast<float>(n) + 0.6f;
      // The outer wall and the rising tiers of seats.
      Vec3 wall = c + dir * rOuter;
      b.color(concrete).place(wall + Vec3(0, height * 0.5f, 0), {0, a, 0}, {seg, height, 1.2f}).box();
      for (int t = 0; t < 4; ++t) {
        float rr = rInner + 2.0f + 3.6f * static_cast<float>(t);
        float segT = 2.0f * glm::pi<float>() * rr / static_cast<float>(n) + 0.4f;
        b.color(k % 5 == 0 ? seatsAlt : seats)
            .place(c + dir * rr + Vec3(0, 2.5f + 4.0f * static_cast<float>(t), 0), {0, a, 0}, {segT, 5.0f + 8.0f * static_cast<float>(t), 3.6f})
            .box();
      }
      b.color(shade(concrete, 0.9f)).place(wall + Vec3(0, height + 0.6f, 0) - dir * 5.0f, {-8, a, 0}, {seg, 0.4f, 11.0f}).box();
      solid("StadiumWall", wall + Vec3(0, height * 0.5f, 0) - dir * 7.0f, {seg, height, 15.0f}, a);
    }
    b.color(rgb(0x9c4a3a)).place(c + Vec3(0, 0.02f, 0), {}, {1, 1, 1}).cylinder(rInner, 0.04f, 32);
    b.color(rgb(0x4f8f3e)).place(c + Vec3(0, 0.05f, 0), {}, {62.0f, 0.04f, 40.0f}).box();
    b.color(rgb(0xf2f2ea)).place(c + Vec3(0, 0.08f, 0), {}, {0.2f, 0.02f, 40.0f}).plane({1.0f, 1.0f});
    for (float sx : {-1.0f, 1.0f})
      for (float sz : {-1.0f, 1.0f}) {
        Vec3 m = c + Vec3(sx * 46.0f, 0, sz * 46.0f);
        b.color(rgb(0x55595e)).place(m + Vec3(0, 19.0f, 0), {}, {0.8f, 38.0f, 0.8f}).box();
        b.color(rgb(0xf5f1dc)).place(m + Vec3(0, 38.5f, 0), {0, sx * sz > 0 ? 45.0f : -45.0f, 0}, {6.0f, 3.0f, 0.6f}).box();
      }
    meshObject("Stadium", b.build("stadium"));
  }

  void tower() {
    const Place& p = *placeNamed("Tower");
    Vec3 c = p.inner().center();
    MeshBuilder b = recorder();
    Vec4 conc = rgb(0xd3d0c8), pod = rgb(0x8b96a0), red = rgb(0xc0392b);
    b.color(shade(conc, 0.85f)).place(c + Vec3(0, 3.0f, 0), {}, {24.0f, 6.0f, 24.0f}).box();
    b.color(conc).place(c + Vec3(0, 6.0f + 60.0f, 0), {}, {1, 1, 1}).cone(4.2f, 2.4f, 120.0f, 16);
    b.color(pod).place(c + Vec3(0, 114.0f, 0), {}, {1.0f, 0.6f, 1.0f}).sphere(11.0f, 20, 10);
    b.color(rgb(0x2d3640)).place(c + Vec3(0, 114.0f, 0), {}, {1, 1, 1}).cylinder(10.3f, 2.2f, 20);
    b.color(conc).place(c + Vec3(0, 126.0f, 0), {}, {1, 1, 1}).cone(2.4f, 1.2f, 14.0f, 12);
    for (int k = 0; k < 4; ++k)
      b.color(k % 2 ? red : rgb(0xf0f0f0)).place(c + Vec3(0, 136.0f + 6.0f * static_cast<float>(k), 0), {}, {1, 1, 1}).cylinder(0.6f, 6.0f, 8);
    meshObject("Tower", b.build("tower")).emissive = Vec3(0.0f);
    solid("TowerBase", c + Vec3(0, 3.0f, 0), {24.0f, 6.0f, 24.0f});
    solid("TowerShaft", c + Vec3(0, 66.0f, 0), {6.0f, 120.0f, 6.0f});
    solid("TowerPod", c + Vec3(0, 114.0f, 0), {20.0f, 11.0f, 20.0f});
  }

  // ---- squares and the park --------------------------------------------------------
  void buildPlaces() {
    for (const Place& p : places()) {
      if (p.kind == PlaceKind::Landmark) continue;
      Rect in = p.inner();
      if (p.kind == PlaceKind::Park) park(in);
      else square(in);
    }
    // Fountains in the central and the fountain square, a monument.
    fountain({52.0f, 0.0f, 104.0f}, 6.0f);
    fountain({254.0f, 0.0f, 40.0f}, 4.0f);
    monument({56.0f, 0.0f, 40.0f});
    const Place& market = *placeNamed("MarketSquare");
    Rect m = market.inner();
    Vec3 sc(164.0f, 0.0f, m.z1 - 4.0f);
    MeshBuilder& s = detailAt(sc.x, sc.z);
    s.color(rgb(0x6b4a33)).place(sc + Vec3(0, 0.6f, 0), {}, {16.0f, 1.2f, 6.0f}).box();
    for (float x : {-7.5f, 7.5f})
      s.color(rgb(0x2f3338)).place(sc + Vec3(x, 3.0f, 2.5f), {}, {0.25f, 4.8f, 0.25f}).box();
    s.color(rgb(0xb3322a)).place(sc + Vec3(0, 5.5f, 1.5f), {-12, 0, 0}, {17.0f, 0.2f, 4.0f}).box();
    s.color(rgb(0xe9e2cf)).place(sc + Vec3(0, 3.0f, 2.9f), {}, {15.0f, 4.6f, 0.1f}).box();
    solid("Stage", sc + Vec3(0, 0.6f, 0), {16.0f, 1.2f, 6.0f});
  }

  void fountain(const Vec3& fc, float r) {
    if (!clearForFurniture(fc.x, fc.z, 3.8f, r)) return;
    MeshBuilder& b = detailAt(fc.x, fc.z);
    b.color(kStone).place(fc + Vec3(0, 0.4f, 0), {}, {1, 1, 1}).cylinder(r, 0.8f, 24);
    b.color(kWater).place(fc + Vec3(0, 0.82f, 0), {}, {1, 1, 1}).cylinder(r - 0.5f, 0.04f, 24);
    b.color(kStone).place(fc + Vec3(0, 2.0f, 0), {}, {1, 1, 1}).cylinder(0.6f, 3.0f, 10);
    b.color(kStone).place(fc + Vec3(0, 3.5f, 0), {}, {1, 1, 1}).cylinder(r * 0.33f, 0.3f, 16);
    b.color(rgb(0xd8ecf2)).place(fc + Vec3(0, 3.9f, 0), {}, {1, 1, 1}).cone(r * 0.3f, 0.1f, 0.8f, 12);
    solid("Fountain", fc + Vec3(0, 0.4f, 0), {2.0f * r, 0.8f, 2.0f * r});
  }

  // A column with a figure on top, on a stepped plinth.
  void monument(const Vec3& c) {
    if (!clearForFurniture(c.x, c.z, 17.0f, 3.0f)) return;
    MeshBuilder& b = detailAt(c.x, c.z);
    Vec4 stone = rgb(0xcfc6b3), bronze = rgb(0x5f6f5a);
    b.color(shade(stone, 0.85f)).place(c + Vec3(0, 0.3f, 0), {}, {6.0f, 0.6f, 6.0f}).box();
    b.color(stone).place(c + Vec3(0, 1.8f, 0), {}, {3.6f, 2.4f, 3.6f}).box();
    b.color(stone).place(c + Vec3(0, 8.5f, 0), {}, {1, 1, 1}).cylinder(0.7f, 11.0f, 12);
    b.color(stone).place(c + Vec3(0, 14.2f, 0), {}, {1.9f, 0.5f, 1.9f}).box();
    b.color(bronze).place(c + Vec3(0, 15.4f, 0), {}, {1, 1, 1}).capsule(0.45f, 1.9f, 8, 3);
    b.color(bronze).place(c + Vec3(0.5f, 16.2f, 0), {0, 0, -60}, {1, 1, 1}).capsule(0.14f, 1.2f, 6, 2);
    solid("Monument", c + Vec3(0, 1.5f, 0), {6.0f, 3.0f, 6.0f});
    solid("MonumentColumn", c + Vec3(0, 9.0f, 0), {1.4f, 14.0f, 1.4f});
  }

  // A raised bed of grass and flowers in a stone rim.
  void planter(float x, float z, float w, float d) {
    if (!clearForFurniture(x, z, 0.7f, std::max(w, d) * 0.5f)) return;
    MeshBuilder& b = detailAt(x, z);
    b.color(kStone).place({x, 0.3f, z}, {}, {w, 0.6f, d}).box();
    b.color(kGrass).place({x, 0.61f, z}, {}, {w - 0.5f, 0.02f, d - 0.5f}).plane({1.0f, 1.0f});
    const Vec4 flowers[] = {rgb(0xd9493f), rgb(0xf2c14e), rgb(0xe8e1f0), rgb(0xb05fa8)};
    for (int k = 0; k < 6; ++k)
      b.color(flowers[rng_.range(0, 4)])
          .place({x + rng_.range(-0.35f, 0.35f) * w, 0.75f, z + rng_.range(-0.35f, 0.35f) * d}, {}, {1, 1, 1})
          .sphere(0.35f, 6, 4);
    solid("Planter", {x, 0.3f, z}, {w, 0.6f, d});
  }

  void square(const Rect& in) {
    // Darker paving bands and trees in tubs along the edges.
    MeshBuilder& g = district(in.center().x, in.center().z).ground;
    g.color(kPavingDark);
    for (float x = in.x0 + 8.0f; x < in.x1 - 4.0f; x += 8.0f) g.place({x, 0.006f, in.center().z}, {}, {0.5f, 0.01f, in.z1 - in.z0}).plane({1.0f, 1.0f});
    for (float z = in.z0 + 8.0f; z < in.z1 - 4.0f; z += 8.0f) g.place({in.center().x, 0.006f, z}, {}, {in.x1 - in.x0, 0.01f, 0.5f}).plane({1.0f, 1.0f});
    for (float x = in.x0 + 3.0f; x <= in.x1 - 2.0f; x += 11.0f) {
      plantTree(x, in.z0 + 2.5f);
      plantTree(x, in.z1 - 2.5f);
    }
    for (float z = in.z0 + 13.0f; z <= in.z1 - 10.0f; z += 11.0f) {
      plantTree(in.x0 + 2.5f, z);
      plantTree(in.x1 - 2.5f, z);
    }
    for (float x = in.x0 + 8.5f; x < in.x1 - 6.0f; x += 22.0f) {
      bench(x, in.z0 + 5.0f, 0.0f);
      bench(x, in.z1 - 5.0f, 180.0f);
    }
    for (float z = in.z0 + 14.0f; z < in.z1 - 8.0f; z += 24.0f) lamp(in.x0 + 5.0f, z, 90.0f), lamp(in.x1 - 5.0f, z, -90.0f);
    for (int k = 0; k < 8; ++k) {
      bool across = rng_.value() < 0.5f;
      planter(rng_.range(in.x0 + 12.0f, in.x1 - 12.0f), rng_.range(in.z0 + 12.0f, in.z1 - 12.0f), across ? 7.0f : 2.5f,
              across ? 2.5f : 7.0f);
    }
    kiosk(in.x0 + 6.0f, in.z1 - 9.0f);
    kiosk(in.x1 - 7.0f, in.z0 + 9.0f);
  }

  void park(const Rect& in) {
    // Gravel paths: one along the runner's way and two across.
    MeshBuilder& g = district(in.center().x, in.center().z).ground;
    auto path = [&](Vec2 a, Vec2 b, float w) {
      Vec2 d = b - a;
      float len = glm::length(d);
      float yaw = glm::degrees(std::atan2(d.x, d.y));
      Vec2 m = (a + b) * 0.5f;
      g.color(kGravel).place({m.x, 0.008f, m.y}, {0, yaw, 0}, {w, 0.01f, len}).plane({1.0f, 1.0f});
    };
    const MissionSite& run = missionSite(8);
    for (size_t k = 0; k + 1 < run.anchors.size(); ++k)
      path({run.anchors[k].position.x, run.anchors[k].position.z}, {run.anchors[k + 1].position.x, run.anchors[k + 1].position.z}, 4.0f);
    path({run.anchors.back().position.x, run.anchors.back().position.z}, {run.escape.x, run.escape.z}, 4.0f);
    path({in.x0, in.z0 + 20.0f}, {in.x1, in.z1 - 30.0f}, 3.0f);
    path({in.x0 + 30.0f, in.z1}, {in.x1 - 20.0f, in.z0}, 3.0f);
    // A pond with a stone rim.
    Vec3 pc(-200.0f, 0.0f, -36.0f);
    MeshBuilder& b = detailAt(pc.x, pc.z);
    b.color(kStone).place(pc + Vec3(0, 0.25f, 0), {}, {1, 1, 1}).cylinder(12.0f, 0.5f, 28);
    b.color(kWater).place(pc + Vec3(0, 0.52f, 0), {}, {1, 1, 1}).cylinder(11.3f, 0.04f, 28);
    solid("Pond", pc + Vec3(0, 0.25f, 0), {22.0f, 0.5f, 22.0f});
    // Trees scattered over the grass, off the paths and the view.
    for (int k = 0; k < 120; ++k) {
      float x = rng_.range(in.x0 + 2.0f, in.x1 - 2.0f), z = rng_.range(in.z0 + 2.0f, in.z1 - 2.0f);
      if (glm::length(Vec2(x - pc.x, z - pc.z)) < 15.0f) continue;
      plantTree(x, z);
    }
    for (int k = 0; k < 10; ++k) bench(in.x0 + 10.0f + 12.0f * static_cast<float>(k), in.z0 + 3.0f, 0.0f);
    for (float x = in.x0 + 6.0f; x < in.x1; x += 26.0f) lamp(x, in.z1 - 2.0f, 180.0f);
  }

  // ---- furniture ------------------------------------------------------------------
  // Trees, lamps, benches and kiosks stand by the thousand: far away each
  // is drawn with a stand-in of a fraction of its triangles (thresholds are
  // the bounding sphere's radius in pixels), the smallest not at all.
  MeshRef treeMesh(int kind) {
    if (treeMeshes_[kind]) return treeMeshes_[kind];
    const Vec4 bark = rgb(0x5a4331);
    auto trunk = [&](MeshBuilder& t, int segments) { t.color(bark).place({0, 1.4f, 0}).cylinder(0.18f, 2.8f, segments, false); };
    if (kind == 0) {
      const Vec4 leaves = rgb(0x4a7a3a), top = rgb(0x5a8a43);
      auto crown = [&](int segments, int rings, int topSegments, int topRings) {
        MeshBuilder t = recorder();
        if (segments > 4) trunk(t, segments > 6 ? 6 : 4);
        t.color(leaves).place({0, 3.9f, 0}, {}, {1.0f, 1.15f, 1.0f}).sphere(2.1f, segments, rings);
        if (topSegments > 0) t.color(top).place({0.6f, 4.7f, 0.4f}).sphere(1.3f, topSegments, topRings);
        return t;
      };
      MeshRef mid = crown(6, 4, 4, 3).build("city-tree-mid");
      MeshRef far = crown(5, 3, 0, 0).build("city-tree-far");
      MeshRef dot = crown(4, 2, 0, 0).build("city-tree-dot");
      treeMeshes_[kind] = crown(8, 5, 5, 3).build("city-tree", {{24.0f, mid}, {12.0f, far}, {4.0f, dot}});
    } else {
      const Vec4 needles = rgb(0x35603a), skirt = rgb(0x2f5634);
      MeshBuilder full = recorder();
      trunk(full, 6);
      full.color(needles).place({0, 4.2f, 0}).cone(2.0f, 0.1f, 5.0f, 9);
      full.color(skirt).place({0, 2.9f, 0}).cone(2.4f, 0.8f, 1.8f, 9);
      MeshBuilder mid = recorder();
      trunk(mid, 4);
      mid.color(needles).place({0, 4.2f, 0}).cone(2.0f, 0.0f, 5.0f, 6);
      mid.color(skirt).place({0, 2.9f, 0}).cone(2.4f, 0.8f, 1.8f, 6);
      // Far off the two cones read as one.
      MeshBuilder far = recorder();
      trunk(far, 3);
      far.color(needles).place({0, 4.35f, 0}).cone(2.3f, 0.0f, 4.7f, 5);
      MeshBuilder dot = recorder();
      dot.color(needles).place({0, 4.35f, 0}).cone(2.3f, 0.0f, 4.7f, 4);
      treeMeshes_[kind] = full.build("city-fir", {{24.0f, mid.build("city-fir-mid")},
                                                  {12.0f, far.build("city-fir-far")},
                                                  {4.0f, dot.build("city-fir-dot")}});
    }
    return treeMeshes_[kind];
  }

  // Inside a rectangle where a mission spawns its bystanders.
  bool inCrowdArea(float x, float z, float margin) const {
    for (int m = 1; m <= 10; ++m)
      for (const CityArea& a : missionSite(m).crowdAreas)
        if (std::abs(x - a.center.x) <= a.halfSize.x + margin && std::abs(z - a.center.z) <= a.halfSize.y + margin)
          return true;
    return false;
  }

  bool clearForFurniture(float x, float z, float top, float radius) const {
    if (onFixedFootprint(x, z, radius + 0.5f)) return false;
    if (nearRoute(x, z, radius + 1.5f)) return false;
    if (inCrowdArea(x, z, radius + 0.8f)) return false;
    Footprint f{{x, z}, {radius, radius}, 0.0f};
    return heightCap(f, 1.0f) > top;
  }

  void plantTree(float x, float z) {
    float s = rng_.range(0.8f, 1.3f);
    int kind = rng_.value() < 0.2f ? 1 : 0;
    float tint = rng_.range(0.85f, 1.1f);
    if (!clearForFurniture(x, z, 6.6f * s, 2.2f * s)) return;
    GameObject& g = object("Tree", {x, 0.0f, z}, rng_.range(0.0f, 360.0f), Vec3(s));
    g.addComponent<zv::MeshRenderer>(treeMesh(kind), Vec3(tint, tint, tint));
    boxCollider(g, {0, 1.4f, 0}, {0.4f, 2.8f, 0.4f}, zv::NavArea::Obstacle);
  }

  void lamp(float x, float z, float yaw) {
    if (!lampMesh_) {
      MeshBuilder l = recorder(), far = recorder();
      l.color(rgb(0x2f3338)).place({0, 3.0f, 0}).cylinder(0.08f, 6.0f, 5, false);
      l.color(rgb(0x2f3338)).place({0, 5.95f, 0.6f}).box({0.12f, 0.1f, 1.3f});
      l.color(rgb(0xf7eac5)).place({0, 5.85f, 1.2f}).box({0.3f, 0.08f, 0.5f});
      far.color(rgb(0x2f3338)).place({0, 3.0f, 0}).cylinder(0.08f, 6.0f, 3, false);
      far.color(rgb(0xf7eac5)).place({0, 5.85f, 1.2f}).box({0.3f, 0.08f, 0.5f});
      // A pole a tenth of a unit thick is under a pixel wide long before
      // its bounding sphere gets small.
      lampMesh_ = l.build("city-lamp", {{12.0f, far.build("city-lamp-far")}, {4.0f, nullptr}});
    }
    if (!clearForFurniture(x, z, 6.2f, 0.6f)) return;
    GameObject& g = object("Lamp", {x, 0.0f, z}, yaw);
    // Thin things cast shadows nobody sees from a roof; the shadow pass is
    // a good share of a software-rendered frame.
    g.addComponent<zv::MeshRenderer>(lampMesh_).castShadows = false;
  }

  void bench(float x, float z, float yaw) {
    if (!benchMesh_) {
      MeshBuilder b = recorder();
      Vec4 wood = rgb(0x7a5232), iron = rgb(0x2b2d30);
      b.color(wood).place({0, 0.45f, 0}).box({1.8f, 0.08f, 0.5f});
      b.color(wood).place({0, 0.8f, -0.25f}, {-12, 0, 0}).box({1.8f, 0.45f, 0.06f});
      for (float s : {-0.8f, 0.8f}) b.color(iron).place({s, 0.22f, 0}).box({0.08f, 0.45f, 0.5f});
      benchMesh_ = b.build("city-bench", {{1.5f, nullptr}});
    }
    if (!clearForFurniture(x, z, 1.2f, 1.0f)) return;
    GameObject& g = object("Bench", {x, 0.0f, z}, yaw);
    g.addComponent<zv::MeshRenderer>(benchMesh_).castShadows = false;
  }

  void kiosk(float x, float z) {
    if (!kioskMesh_) {
      MeshBuilder k = recorder();
      k.color(rgb(0x2f5d4a)).place({0, 1.3f, 0}).box({2.6f, 2.6f, 2.6f});
      k.color(rgb(0xe9dfc6)).place({0, 1.5f, 1.31f}).box({2.0f, 1.0f, 0.02f});
      k.color(rgb(0x8c2f25)).place({0, 2.9f, 0}).cone(2.2f, 0.3f, 0.8f, 8);
      MeshBuilder far = recorder();
      far.color(rgb(0x2f5d4a)).place({0, 1.3f, 0}).box({2.6f, 2.6f, 2.6f});
      far.color(rgb(0x8c2f25)).place({0, 2.9f, 0}).cone(2.2f, 0.0f, 0.8f, 4);
      kioskMesh_ = k.build("city-kiosk", {{6.0f, far.build("city-kiosk-far")}});
    }
    if (!clearForFurniture(x, z, 3.4f, 2.0f)) return;
    GameObject& g = object("Kiosk", {x, 0.0f, z});
    g.addComponent<zv::MeshRenderer>(kioskMesh_);
    boxCollider(g, {0, 1.3f, 0}, {2.6f, 2.6f, 2.6f}, zv::NavArea::Obstacle);
  }

  void buildStreetFurniture() {
    // Along every pavement that is still a street: trees near the kerb,
    // lamps between them.
    for (int j = kMinJ; j <= kMaxJ; ++j)
      for (int i = kMinI; i < kMaxI; ++i) {
        float z = streetZ(j), a = streetX(i) + kStreetHalf, b = streetX(i + 1) - kStreetHalf;
        if (placeOverSegment((a + b) * 0.5f, z)) continue;
        for (float s : {-1.0f, 1.0f}) {
          for (float x = a + 6.0f; x < b - 4.0f; x += 17.0f) plantTree(x, z + s * 6.6f);
          for (float x = a + 13.0f; x < b - 4.0f; x += 28.0f) lamp(x, z + s * 5.6f, s > 0 ? 180.0f : 0.0f);
        }
      }
    for (int i = kMinI; i <= kMaxI; ++i)
      for (int j = kMinJ; j < kMaxJ; ++j) {
        if (riverRow(j)) continue;
        float x = streetX(i), a = streetZ(j) + kStreetHalf, b = streetZ(j + 1) - kStreetHalf;
        if (placeOverSegment(x, (a + b) * 0.5f)) continue;
        for (float s : {-1.0f, 1.0f}) {
          for (float z = a + 6.0f; z < b - 4.0f; z += 17.0f) plantTree(x + s * 6.6f, z);
          for (float z = a + 13.0f; z < b - 4.0f; z += 28.0f) lamp(x + s * 5.6f, z, s > 0 ? -90.0f : 90.0f);
        }
      }
  }

  World& world_;
  zv::Random rng_;
  GameObject* root_ = nullptr;
  std::vector<SightLine> lines_;
  Vec2 lineOrigin_{0.0f};
  int lineCols_ = 1, lineRows_ = 1;
  std::vector<std::vector<int>> lineCells_;
  mutable std::vector<int> lineSeen_, lineFound_;
  mutable int lineStamp_ = 0;
  std::vector<Footprint> fixed_;
  mutable std::vector<RouteLeg> routes_;
  std::map<std::pair<int, int>, District> districts_;
  MeshRef treeMeshes_[2];
  MeshRef lampMesh_, benchMesh_, kioskMesh_;
  int buildings_ = 0;
};

// FNV-1a over raw bytes.
struct Hasher {
  unsigned long long h = 1469598103934665603ull;
  void bytes(const void* p, size_t n) {
    auto* c = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ c[i]) * 1099511628211ull;
  }
  void f(float v) { bytes(&v, sizeof v); }
  void v3(const Vec3& v) { f(v.x), f(v.y), f(v.z); }
};

// The counts only: the load reads them for its log line, so they stay a
// quick walk. The geometry hash is worked out when a test asks for it.
void gatherStats(GameObject& root, CityStats& stats) {
  std::vector<GameObject*> todo{&root};
  while (!todo.empty()) {
    GameObject* g = todo.back();
    todo.pop_back();
    ++stats.objects;
    if (auto* r = g->getComponent<zv::MeshRenderer>(); r && r->mesh) {
      ++stats.renderers;
      stats.triangles += static_cast<long>(r->mesh->triangleCount());
    }
    if (g->getComponent<zv::BoxCollider>()) ++stats.colliders;
    for (GameObject* c : g->children()) todo.push_back(c);
  }
}

CityStats gLast;

}  // namespace

GameObject& buildCity(World& world) {
  auto t0 = std::chrono::steady_clock::now();
  GameObject* root = nullptr;
  {
    World::BuildScope scope(world);
    CityBuilder b(world);
    root = &b.build();
    // The city is large and flat: a coarser grid bakes it in a fraction of
    // the time and still leaves walkers room between trees and kiosks.
    auto& nav = world.system<zv::NavWorld>();
    nav.settings.cellSize = 0.5f;
    nav.settings.cellHeight = 0.25f;
  }
  CityStats s;
  gatherStats(*root, s);
  s.buildMilliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  gLast = s;
  return *root;
}

zv::PrefabRef cityPrefab() {
  static const zv::PrefabRef prefab = zv::makePrefab("City", [](World& w) -> GameObject& { return buildCity(w); });
  return prefab;
}

const CityStats& lastCityStats() { return gLast; }

unsigned long long cityGeometryHash(const GameObject& root) {
  Hasher h;
  std::vector<const GameObject*> todo{&root};
  while (!todo.empty()) {
    const GameObject* g = todo.back();
    todo.pop_back();
    h.bytes(g->name().data(), g->name().size());
    const zv::Mat4& m = g->transform().localToWorld();
    h.bytes(&m, sizeof m);
    if (auto* r = g->getComponent<zv::MeshRenderer>(); r && r->mesh) {
      h.v3(r->color);
      h.f(static_cast<float>(r->surface));
      for (const zv::Vertex& v : r->mesh->vertices()) {
        h.v3(v.position);
        h.bytes(&v.color, sizeof v.color);
      }
    }
    if (auto* c = g->getComponent<zv::BoxCollider>()) {
      h.v3(c->center);
      h.v3(c->size);
      h.f(static_cast<float>(c->navArea));
    }
    for (GameObject* c : g->children()) todo.push_back(c);
  }
  return h.h;
}

void applyCityLook(World& world) {
  zv::World::BuildScope scope(world);
  GameObject& sun = world.create("Sun");
  // Late-morning sun from the south-east, so facades facing the rifles of
  // the northward missions catch light and shadows fall across the streets.
  sun.transform().setRotation(zv::fromEuler(42.0f, -35.0f, 0.0f));
  auto& light = sun.addComponent<zv::Light>();
  light.intensity = 1.05f;
  light.color = {1.0f, 0.95f, 0.86f};
  auto& s = zv::renderSystem(world).settings();
  s.skyZenith = {0.26f, 0.47f, 0.78f};
  s.skyHorizon = {0.78f, 0.84f, 0.9f};
  s.skyGround = {0.72f, 0.78f, 0.82f};  // the haze where the land runs out
  s.ambientSky = {0.46f, 0.52f, 0.62f};
  s.ambientGround = {0.3f, 0.27f, 0.23f};
  s.fog = true;
  s.fogStart = 120.0f;
  s.fogDensity = 0.0012f;
  s.shadowDistance = 120.0f;
  s.shadowMapSize = 1024;
}
