#include "platform/nav/nav_world.hpp"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>

#include "platform/engine/engine.hpp"
#include "platform/nav/nav_mesh_agent.hpp"
#include "platform/object/game_object.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/collider.hpp"

namespace zv {

namespace {

constexpr int kQueryNodes = 4096;
constexpr int kMaxPathPolys = 512;

dtCrowdAgentParams crowdParams(const NavMeshAgent& a) {
  dtCrowdAgentParams p{};
  p.radius = std::max(0.05f, a.radius);
  p.height = std::max(0.1f, a.height);
  p.maxAcceleration = std::max(0.0f, a.acceleration);
  p.maxSpeed = std::max(0.0f, a.speed);
  p.collisionQueryRange = p.radius * 12.0f;
  p.pathOptimizationRange = p.radius * 30.0f;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                  DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
  p.obstacleAvoidanceType = 0;
  p.queryFilterType = 0;
  p.separationWeight = 2.0f;
  return p;
}

// Half size of the box searched for the mesh under an agent or a target.
void placeExtents(const NavMeshAgent& a, float out[3]) {
  const float h = std::max(1.0f, a.radius * 2.0f);
  out[0] = h;
  out[1] = std::max(2.0f, a.height);
  out[2] = h;
}

// The Detour mesh of the newest bake, kept for the next world that loads
// the same key (a mission played again, the next mission in the same city):
// joining hundreds of tiles to their neighbours again costs a frame of its
// own. Nobody writes to a mesh once its tiles are in; queries and crowds
// only read it.
struct SharedMesh {
  uint64_t key = 0;
  std::shared_ptr<dtNavMesh> mesh;
};
std::mutex gSharedMeshMutex;
SharedMesh gSharedMesh;

}  // namespace

void NavWorld::QueryDeleter::operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
void NavWorld::CrowdDeleter::operator()(dtCrowd* c) const { dtFreeCrowd(c); }

NavWorld::NavWorld(World& world) : world_(world) {}

NavWorld::~NavWorld() {
  settle();
  for (NavMeshAgent* a : agents_) {
    a->nav_ = nullptr;
    a->slot_ = -1;
    a->attached_ = false;
  }
}

void NavWorld::addInput(const NavInput& input) { extra_.append(input); }
void NavWorld::clearInput() { extra_.clear(); }

NavInput NavWorld::gatherInput() const {
  NavInput in = extra_;
  std::vector<Vec3> verts;
  std::vector<int> indices;
  std::vector<float> flat;
  // Creation order, so the same scene always hashes to the same bake key.
  for (Collider* c : world_.findObjectsOfType<Collider>()) {
    if (!c->enabled() || c->isTrigger || c->navArea == NavArea::None) continue;
    verts.clear();
    indices.clear();
    c->appendTriangles(verts, indices);
    flat.clear();
    for (const Vec3& v : verts) flat.insert(flat.end(), {v.x, v.y, v.z});
    in.appendTriangles(flat, indices, c->navArea == NavArea::Walkable ? NavSurface::Walkable : NavSurface::Obstacle);
  }
  return in;
}

bool NavWorld::hasMesh() const { return mesh_ != nullptr; }

const dtQueryFilter* NavWorld::filter() const { return crowd_ ? crowd_->getFilter(0) : nullptr; }

const NavBakeReport& NavWorld::bake() {
  settle();
  Log& log = world_.engine().log();
  const auto t0 = std::chrono::steady_clock::now();
  const NavInput in = gatherInput();
  NavBakeReport r;
  r.key = navBakeKey(in, settings);
  NavBakeCache cache(world_.engine().options().dataDir);
  NavBakeData data;
  if (!in.empty() && !cache.load(r.key, data, r.source, &log)) {
    data = bakeNavMesh(in, settings, &log);
    r.source = NavBakeSource::Built;
    if (!data.tiles.empty()) cache.store(r.key, data, &log);
  }
  // The crowd and every placement point into the old mesh: drop them first.
  for (NavMeshAgent* a : agents_) a->slot_ = -1;
  crowd_.reset();
  query_.reset();
  mesh_.reset();
  if (!data.tiles.empty()) {
    // A bake built just now gets a mesh of its own: the caches missed or
    // were emptied, and whoever emptied them wants everything made anew.
    std::lock_guard lock(gSharedMeshMutex);
    if (r.source != NavBakeSource::Built && gSharedMesh.mesh && gSharedMesh.key == r.key) {
      mesh_ = gSharedMesh.mesh;
    } else {
      mesh_ = makeDetourMesh(data, &log);
      gSharedMesh = {r.key, mesh_};
    }
  }
  if (mesh_) {
    query_.reset(dtAllocNavMeshQuery());
    if (!query_ || dtStatusFailed(query_->init(mesh_.get(), kQueryNodes))) {
      log.error("Navigation mesh: the path query could not be set up");
      query_.reset();
      mesh_.reset();
    }
  }
  if (mesh_) resetCrowd(std::max({initialCapacity, capacity_, static_cast<int>(agents_.size()) * 2, 16}));
  const auto t1 = std::chrono::steady_clock::now();
  r.milliseconds = std::chrono::duration<double, std::milli>(t1 - t0).count();
  r.tiles = static_cast<int>(data.tiles.size());
  r.polygons = data.polygonCount;
  report_ = r;
  baked_ = true;

  char line[200];
  if (!mesh_) {
    std::snprintf(line, sizeof line, "Navigation mesh: no walkable geometry (%.1f ms)", r.milliseconds);
  } else if (r.source == NavBakeSource::Built) {
    std::snprintf(line, sizeof line, "Navigation mesh built in %.1f ms: %d tiles, %d polygons (cache key %s)",
                  r.milliseconds, r.tiles, r.polygons, navBakeKeyText(r.key).c_str());
  } else {
    std::snprintf(line, sizeof line, "Navigation mesh loaded from the %s in %.1f ms: %d tiles, %d polygons",
                  navBakeSourceName(r.source), r.milliseconds, r.tiles, r.polygons);
  }
  log.info(line);

  for (NavMeshAgent* a : agents_) place(*a, a->transform().position() - Vec3{0, a->baseOffset, 0});
  return report_;
}

void NavWorld::resetCrowd(int capacity) {
  crowd_.reset(dtAllocCrowd());
  capacity_ = capacity;
  crowdMaxRadius_ = std::max(1.0f, settings.agentRadius * 2.0f);
  for (NavMeshAgent* a : agents_) crowdMaxRadius_ = std::max(crowdMaxRadius_, a->radius);
  if (!crowd_ || !crowd_->init(capacity_, crowdMaxRadius_, mesh_.get())) {
    world_.engine().log().error("Navigation: the crowd could not be set up");
    crowd_.reset();
    return;
  }
  crowdSlots_.assign(static_cast<size_t>(capacity_), nullptr);
}

void NavWorld::growCrowd() {
  // Detour's crowd has a fixed size: make a bigger one and put everyone back
  // where they stand, asking again for their destinations.
  std::vector<NavMeshAgent*> placed;
  std::vector<Vec3> where;
  for (NavMeshAgent* a : agents_)
    if (a->slot_ >= 0) {
      placed.push_back(a);
      where.push_back(a->nextPosition());
      a->slot_ = -1;
    }
  resetCrowd(capacity_ * 2);
  for (size_t i = 0; i < placed.size(); ++i) place(*placed[i], where[i]);
}

bool NavWorld::place(NavMeshAgent& a, const Vec3& at) {
  settle();
  if (!crowd_ || !query_) return false;
  float ext[3];
  placeExtents(a, ext);
  float nearest[3];
  dtPolyRef ref = 0;
  const float p[3] = {at.x, at.y, at.z};
  if (dtStatusFailed(query_->findNearestPoly(p, ext, filter(), &ref, nearest)) || !ref) return false;
  if (a.radius > crowdMaxRadius_ || static_cast<int>(std::count_if(agents_.begin(), agents_.end(), [](auto* x) {
                                         return x->slot_ >= 0;
                                       })) >= capacity_)
    growCrowd();
  const dtCrowdAgentParams params = crowdParams(a);
  int idx = crowd_->addAgent(nearest, &params);
  if (idx < 0) {
    growCrowd();
    idx = crowd_->addAgent(nearest, &params);
    if (idx < 0) return false;
  }
  a.slot_ = idx;
  crowdSlots_[static_cast<size_t>(idx)] = &a;
  a.sentSpeed_ = a.speed;
  a.sentAccel_ = a.acceleration;
  a.sentRadius_ = a.radius;
  a.sentHeight_ = a.height;
  a.lastPosition_ = Vec3{nearest[0], nearest[1], nearest[2]};
  a.cachedFrame_ = -1;
  // A destination asked for before the agent stood on the mesh.
  if (a.wantsTarget_ && !a.arrived_) a.setDestination(a.destination_);
  return true;
}

void NavWorld::unplace(NavMeshAgent& a) {
  if (a.slot_ >= 0 && crowd_) {
    crowd_->removeAgent(a.slot_);
    crowdSlots_[static_cast<size_t>(a.slot_)] = nullptr;
  }
  a.slot_ = -1;
}

void NavWorld::attach(NavMeshAgent& a) {
  settle();
  if (std::find(agents_.begin(), agents_.end(), &a) == agents_.end()) agents_.push_back(&a);
  a.attached_ = true;
  if (baked_ && !place(a, a.transform().position() - Vec3{0, a.baseOffset, 0})) {
    // Told about it by the next lateUpdate, once, like every agent off the mesh.
  }
}

void NavWorld::detach(NavMeshAgent& a) {
  unplace(a);
  a.attached_ = false;
  if (closing_ && gone_ < agents_.size() && agents_[gone_] == &a) {
    ++gone_;
    return;
  }
  settle();
  agents_.erase(std::remove(agents_.begin(), agents_.end(), &a), agents_.end());
}

void NavWorld::settle() {
  if (gone_ == 0) return;
  agents_.erase(agents_.begin(), agents_.begin() + static_cast<std::ptrdiff_t>(gone_));
  gone_ = 0;
}

int NavWorld::agentCount() const { return static_cast<int>(agents_.size() - gone_); }

bool NavWorld::samplePosition(const Vec3& p, float maxDistance, Vec3& out) const {
  if (!query_) return false;
  const float pos[3] = {p.x, p.y, p.z};
  const float ext[3] = {maxDistance, maxDistance, maxDistance};
  dtQueryFilter f;
  dtPolyRef ref = 0;
  float nearest[3];
  if (dtStatusFailed(query_->findNearestPoly(pos, ext, &f, &ref, nearest)) || !ref) return false;
  out = Vec3{nearest[0], nearest[1], nearest[2]};
  return true;
}

bool NavWorld::findPath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners) const {
  corners.clear();
  if (!query_) return false;
  dtQueryFilter f;
  const float ext[3] = {2.0f, 4.0f, 2.0f};
  const float a[3] = {from.x, from.y, from.z}, b[3] = {to.x, to.y, to.z};
  dtPolyRef ra = 0, rb = 0;
  float pa[3], pb[3];
  if (dtStatusFailed(query_->findNearestPoly(a, ext, &f, &ra, pa)) || !ra) return false;
  if (dtStatusFailed(query_->findNearestPoly(b, ext, &f, &rb, pb)) || !rb) return false;
  std::vector<dtPolyRef> polys(kMaxPathPolys);
  int n = 0;
  if (dtStatusFailed(query_->findPath(ra, rb, pa, pb, &f, polys.data(), &n, kMaxPathPolys)) || n == 0) return false;
  float end[3];
  dtVcopy(end, pb);
  // A partial path ends on its last polygon, at the point nearest the target.
  if (polys[static_cast<size_t>(n - 1)] != rb) query_->closestPointOnPoly(polys[static_cast<size_t>(n - 1)], pb, end, nullptr);
  std::vector<float> pts(kMaxPathPolys * 3);
  int np = 0;
  query_->findStraightPath(pa, end, polys.data(), n, pts.data(), nullptr, nullptr, &np, kMaxPathPolys);
  for (int i = 0; i < np; ++i) corners.emplace_back(pts[i * 3], pts[i * 3 + 1], pts[i * 3 + 2]);
  return np > 0;
}

void NavWorld::surfaceTriangles(std::vector<Vec3>& out) const {
  out.clear();
  if (!mesh_) return;
  const dtNavMesh& m = *mesh_;
  for (int t = 0; t < m.getMaxTiles(); ++t) {
    const dtMeshTile* tile = m.getTile(t);
    if (!tile || !tile->header) continue;
    for (int i = 0; i < tile->header->polyCount; ++i) {
      const dtPoly& poly = tile->polys[i];
      if (poly.getType() != DT_POLYTYPE_GROUND) continue;
      const dtPolyDetail& pd = tile->detailMeshes[i];
      for (int j = 0; j < pd.triCount; ++j) {
        const unsigned char* tri = &tile->detailTris[(pd.triBase + j) * 4];
        for (int k = 0; k < 3; ++k) {
          const float* v = tri[k] < poly.vertCount ? &tile->verts[poly.verts[tri[k]] * 3]
                                                   : &tile->detailVerts[(pd.vertBase + tri[k] - poly.vertCount) * 3];
          out.emplace_back(v[0], v[1], v[2]);
        }
      }
    }
  }
}

void NavWorld::lateUpdate(float dt) {
  settle();
  if (agents_.empty()) return;
  if (!baked_) bake();
  Log& log = world_.engine().log();

  // Agents that are not on the mesh try again each frame; each says so once.
  for (size_t i = 0; i < agents_.size(); ++i) {
    NavMeshAgent* a = agents_[i];
    if (a->slot_ >= 0) continue;
    if (place(*a, a->transform().position() - Vec3{0, a->baseOffset, 0})) continue;
    if (!a->warnedOffMesh_) {
      a->warnedOffMesh_ = true;
      log.warning("NavMeshAgent on '" + a->gameObject().name() +
                  "' is not close enough to the navigation mesh; it stands still");
    }
  }
  if (!crowd_) return;

  heldPositions_.clear();
  for (NavMeshAgent* a : agents_) {
    if (a->slot_ < 0) continue;
    dtCrowdAgent* ag = crowd_->getEditableAgent(a->slot_);
    const bool held = a->speed <= 0.0f || a->isStopped || a->arrived_;
    dtCrowdAgentParams p = ag->params;
    bool changed = false;
    if (a->radius != a->sentRadius_ || a->height != a->sentHeight_ || a->acceleration != a->sentAccel_) {
      const dtCrowdAgentParams fresh = crowdParams(*a);
      p.radius = fresh.radius;
      p.height = fresh.height;
      p.maxAcceleration = fresh.maxAcceleration;
      p.collisionQueryRange = fresh.collisionQueryRange;
      p.pathOptimizationRange = fresh.pathOptimizationRange;
      a->sentRadius_ = a->radius;
      a->sentHeight_ = a->height;
      a->sentAccel_ = a->acceleration;
      changed = true;
    }
    // The crowd slows every agent down within two radii of the end of its
    // path. The top speed handed to it is scaled against that, so the agent
    // either brakes to stop right at its stopping distance (auto-braking) or
    // keeps its speed to the end.
    float top = held ? 0.0f : std::max(0.0f, a->speed);
    if (!held && ag->targetState == DT_CROWDAGENT_TARGET_VALID && ag->ncorners > 0 &&
        (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END)) {
      const float* end = &ag->cornerVerts[(ag->ncorners - 1) * 3];
      const float slow = p.radius * 2.0f;
      const float k = std::max(0.25f, std::min(dtVdist2D(ag->npos, end), slow) / slow);
      if (a->autoBraking) {
        const float left = std::max(0.0f, a->pathLengthToEnd() - a->stoppingDistance);
        top = std::min(top, std::sqrt(2.0f * std::max(0.1f, a->acceleration) * left) + 0.05f);
      }
      top /= k;
    }
    if (p.maxSpeed != top) {
      p.maxSpeed = top;
      changed = true;
    }
    a->sentSpeed_ = a->speed;
    if (changed) crowd_->updateAgentParameters(a->slot_, &p);
    if (held) {
      dtVset(ag->vel, 0, 0, 0);
      dtVset(ag->dvel, 0, 0, 0);
      dtVset(ag->nvel, 0, 0, 0);
      heldPositions_.push_back({a->slot_, {ag->npos[0], ag->npos[1], ag->npos[2]}});
    }
  }

  // A paused game moves nobody, but bodies still follow their base offset.
  if (dt > 0.0f) crowd_->update(dt, nullptr);

  // Held agents do not give way: the crowd's push-apart is undone for them,
  // and the others walk around.
  for (const HeldAgent& h : heldPositions_) {
    dtCrowdAgent* ag = crowd_->getEditableAgent(h.slot);
    const float* keep = h.position;
    if (dtVdistSqr(ag->npos, keep) > 0.0f) {
      ag->corridor.movePosition(keep, query_.get(), filter());
      dtVcopy(ag->npos, ag->corridor.getPos());
    }
    dtVset(ag->vel, 0, 0, 0);
  }

  for (NavMeshAgent* a : agents_) {
    if (a->slot_ < 0) continue;
    a->cachedFrame_ = -1;
    dtCrowdAgent* ag = crowd_->getEditableAgent(a->slot_);
    if (a->wantsTarget_ && !a->arrived_ && ag->targetState == DT_CROWDAGENT_TARGET_VALID && ag->ncorners > 0 &&
        (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END)) {
      const float left = a->pathLengthToEnd();
      constexpr float kSnap = 0.05f;
      const Vec3 here{ag->npos[0], ag->npos[1], ag->npos[2]};
      // Steering keeps agents off the mesh edge, so a destination right at a
      // wall can leave one stalled a hand's breadth short: that is arrival too.
      const bool stalled = left < a->radius && dtVlen(ag->vel) < 0.05f * std::max(a->speed, 0.1f);
      const bool there = left <= a->stoppingDistance || left <= kSnap || stalled;
      if (there && ag->corridor.getLastPoly() != ag->targetRef && distance(here, a->replanFrom_) > 0.5f) {
        // The end of a path that stops short of the destination. The search
        // may only have run out of steps: search again from here, and stop
        // only if that gets no further.
        a->replanFrom_ = here;
        crowd_->requestMoveTarget(a->slot_, ag->targetRef, ag->targetPos);
      } else if (there) {
        a->arrived_ = true;
        const float* end = &ag->cornerVerts[(ag->ncorners - 1) * 3];
        a->pathEnd_ = Vec3{end[0], end[1], end[2]};
        if (a->stoppingDistance < kSnap) {
          ag->corridor.movePosition(end, query_.get(), filter());
          dtVcopy(ag->npos, ag->corridor.getPos());
        }
        crowd_->resetMoveTarget(a->slot_);
        dtVset(ag->vel, 0, 0, 0);
        dtVset(ag->dvel, 0, 0, 0);
      }
    }
    a->stepTransform(dt);
  }
}

}  // namespace zv
