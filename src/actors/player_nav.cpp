/*
 * Keeps a navigation agent walking a closed loop of points. start looks up the components and
 * sends the agent off, and update calls GotoNextPoint again each time the agent arrives.
 */
#include "actors/player_nav.hpp"

#include "platform/anim/animator.hpp"
#include "platform/nav/nav_mesh_agent.hpp"
#include "platform/object/register.hpp"

void PlayerNav::start() {
  agent = getComponent<zv::NavMeshAgent>();
  anim = getComponent<zv::Animator>();
  // No slowing at the points: the loop is one continuous walk.
  if (zv::NavMeshAgent* a = agent.get()) a->autoBraking = false;
  if (zv::Animator* a = anim.get()) a->setTrigger("walk");
  GotoNextPoint();
}

void PlayerNav::GotoNextPoint() {
  zv::NavMeshAgent* a = agent.get();
  if (points.empty() || !a) return;
  // destPoint is the point to send the agent to next, so it runs one ahead of the walk: with 3
  // points it goes 0, 1, 2, 0.
  if (destPoint < 0 || destPoint >= static_cast<int>(points.size())) destPoint = 0;
  if (zv::GameObject* p = points[static_cast<size_t>(destPoint)].get()) a->setDestination(p->transform().position());
  destPoint = (destPoint + 1) % static_cast<int>(points.size());
}

void PlayerNav::update() {
  zv::NavMeshAgent* a = agent.get();
  // While a path is pending, the distance does not yet describe the new route, and reading it
  // could skip a point.
  if (a && !a->pathPending() && a->remainingDistance() < kArrivalDistance) GotoNextPoint();
}

ZV_REGISTER(PlayerNav) {
  b.op("GotoNextPoint", &PlayerNav::GotoNextPoint);
  b.field("destPoint", &PlayerNav::destPoint);
  b.field("agent", &PlayerNav::agent);
  b.field("anim", &PlayerNav::anim);
}
