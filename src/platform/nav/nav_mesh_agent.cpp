#include "platform/nav/nav_mesh_agent.hpp"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include <cmath>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/nav/nav_world.hpp"
#include "platform/object/game_object.hpp"
#include "platform/object/register.hpp"

ZV_REGISTER_AS(zv::NavMeshAgent, "NavMeshAgent") {
  using A = zv::NavMeshAgent;
  b.field("speed", &A::speed);
  b.field("angularSpeed", &A::angularSpeed);
  b.field("acceleration", &A::acceleration);
  b.field("stoppingDistance", &A::stoppingDistance);
  b.field("autoBraking", &A::autoBraking);
  b.field("radius", &A::radius);
  b.field("height", &A::height);
  b.field("baseOffset", &A::baseOffset);
  b.field("isStopped", &A::isStopped);
  b.field("updatePosition", &A::updatePosition);
  b.field("updateRotation", &A::updateRotation);
  b.op("SetDestination", &A::setDestinationOp);
  b.op("Warp", &A::warpOp);
  b.op("ResetPath", &A::resetPath);
}

namespace zv {

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

bool pending(const dtCrowdAgent& ag) {
  return ag.targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
         ag.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
         ag.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

}  // namespace

void NavMeshAgent::onEnable() {
  nav_ = &world().system<NavWorld>();
  nav_->attach(*this);
}

void NavMeshAgent::onDisable() {
  if (nav_ && attached_) nav_->detach(*this);
  // As with a fresh agent, a re-enabled one waits for a new destination.
  wantsTarget_ = false;
  arrived_ = false;
}

void NavMeshAgent::onDestroy() {
  if (nav_ && attached_) nav_->detach(*this);
  nav_ = nullptr;
}

bool NavMeshAgent::setDestination(const Vec3& target) {
  if (!nav_ || !attached_) return false;
  if (slot_ < 0) {
    // Before the mesh is baked (or the agent placed) the request waits and is
    // sent as soon as the agent stands on the mesh.
    if (nav_->baked() && warnedOffMesh_) return false;
    destination_ = target;
    wantsTarget_ = true;
    arrived_ = false;
    return true;
  }
  dtNavMeshQuery* q = nav_->query_.get();
  dtCrowd* crowd = nav_->crowd_.get();
  const float p[3] = {target.x, target.y, target.z};
  const float ext[3] = {4.0f, 8.0f, 4.0f};
  float nearest[3];
  dtPolyRef ref = 0;
  if (dtStatusFailed(q->findNearestPoly(p, ext, crowd->getFilter(0), &ref, nearest)) || !ref) return false;
  // Walkers that are sent to the same point every frame must not restart
  // their path search every frame: far targets would never be reached.
  const Vec3 snapped{nearest[0], nearest[1], nearest[2]};
  if (wantsTarget_ && distance(snapped, destination_) < 0.01f &&
      crowd->getAgent(slot_)->targetState != DT_CROWDAGENT_TARGET_FAILED &&
      crowd->getAgent(slot_)->targetState != DT_CROWDAGENT_TARGET_NONE)
    return true;
  if (wantsTarget_ && arrived_ && distance(snapped, destination_) < 0.01f) return true;
  if (!crowd->requestMoveTarget(slot_, ref, nearest)) return false;
  destination_ = Vec3{nearest[0], nearest[1], nearest[2]};
  wantsTarget_ = true;
  arrived_ = false;
  replanFrom_ = Vec3{1e30f};
  cachedFrame_ = -1;
  return true;
}

void NavMeshAgent::resetPath() {
  if (slot_ >= 0 && nav_ && nav_->crowd_) nav_->crowd_->resetMoveTarget(slot_);
  wantsTarget_ = false;
  arrived_ = false;
  cachedFrame_ = -1;
}

bool NavMeshAgent::pathPending() const {
  if (!wantsTarget_ || arrived_) return false;
  if (slot_ < 0) return nav_ && !(nav_->baked() && warnedOffMesh_);
  return pending(*nav_->crowd_->getAgent(slot_));
}

bool NavMeshAgent::hasPath() const {
  if (!wantsTarget_ || slot_ < 0) return false;
  if (arrived_) return true;
  return nav_->crowd_->getAgent(slot_)->targetState == DT_CROWDAGENT_TARGET_VALID;
}

bool NavMeshAgent::pathPartial() const {
  if (!wantsTarget_ || slot_ < 0 || arrived_) return false;
  return nav_->crowd_->getAgent(slot_)->partial;
}

Vec3 NavMeshAgent::velocity() const {
  if (slot_ < 0) return Vec3{0.0f};
  const float* v = nav_->crowd_->getAgent(slot_)->vel;
  return Vec3{v[0], v[1], v[2]};
}

Vec3 NavMeshAgent::nextPosition() const {
  if (slot_ < 0) return transform().position() - Vec3{0, baseOffset, 0};
  const float* p = nav_->crowd_->getAgent(slot_)->npos;
  return Vec3{p[0], p[1], p[2]};
}

float NavMeshAgent::remainingDistance() const {
  if (!wantsTarget_) return 0.0f;
  if (slot_ < 0) return kInfinity;
  if (arrived_) return distance(nextPosition(), pathEnd_);
  const dtCrowdAgent& ag = *nav_->crowd_->getAgent(slot_);
  if (pending(ag) || ag.targetState != DT_CROWDAGENT_TARGET_VALID) return kInfinity;
  const long frame = engine().time().frameCount();
  if (cachedFrame_ != frame) {
    cachedRemaining_ = pathLengthToEnd();
    cachedFrame_ = frame;
  }
  return cachedRemaining_;
}

float NavMeshAgent::pathLengthToEnd() const {
  const dtCrowdAgent& ag = *nav_->crowd_->getAgent(slot_);
  if (ag.ncorners > 0 && (ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END)) {
    float sum = 0.0f;
    const float* prev = ag.npos;
    for (int i = 0; i < ag.ncorners; ++i) {
      sum += dtVdist(prev, &ag.cornerVerts[i * 3]);
      prev = &ag.cornerVerts[i * 3];
    }
    return sum;
  }
  // The crowd keeps only the next few corners; a longer path is measured
  // along its whole corridor.
  const dtPathCorridor& c = ag.corridor;
  const int n = c.getPathCount();
  if (n <= 0) return distance(nextPosition(), destination_);
  static thread_local std::vector<float> pts;
  pts.resize(static_cast<size_t>(n + 2) * 3 * 2);
  int np = 0;
  const int cap = static_cast<int>(pts.size() / 3);
  nav_->query_->findStraightPath(c.getPos(), c.getTarget(), c.getPath(), n, pts.data(), nullptr, nullptr, &np, cap);
  float sum = 0.0f;
  const float* prev = ag.npos;
  for (int i = 0; i < np; ++i) {
    sum += dtVdist(prev, &pts[static_cast<size_t>(i) * 3]);
    prev = &pts[static_cast<size_t>(i) * 3];
  }
  return sum;
}

bool NavMeshAgent::warp(const Vec3& position) {
  if (!nav_ || !attached_) return false;
  if (!nav_->baked()) nav_->bake();
  const int old = slot_;
  if (old >= 0) nav_->unplace(*this);
  wantsTarget_ = false;
  arrived_ = false;
  if (!nav_->place(*this, position)) {
    // Nothing near: it keeps standing where it was, on the mesh if it was.
    if (old >= 0) nav_->place(*this, lastPosition_);
    return false;
  }
  warnedOffMesh_ = false;
  if (updatePosition) transform().setPosition(nextPosition() + Vec3{0, baseOffset, 0});
  return true;
}

void NavMeshAgent::stepTransform(float dt) {
  const Vec3 pos = nextPosition();
  lastPosition_ = pos;
  Transform& t = transform();
  // The turn is worked out before the move: the world rotation does not
  // hang on the position, and reading it after the move would bring the
  // walker up to date in between, so that the turn marked it and everything
  // under it a second time.
  bool turns = false;
  Quat turned;
  if (updateRotation) {
    Vec3 v = velocity();
    v.y = 0.0f;
    if (sqrLength(v) > 1e-4f) {
      turned = rotateTowards(t.rotation(), lookRotation(normalized(v)), angularSpeed * dt);
      turns = true;
    }
  }
  if (updatePosition) t.setPosition(pos + Vec3{0, baseOffset, 0});
  if (turns) t.setRotation(turned);
}

}  // namespace zv
