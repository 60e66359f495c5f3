/*
 * Sends an alarmed bystander running to the mission's escape point and, once shot, stops and sinks
 * the body. start finds the destination, agent and animator; update re-sends the destination every
 * frame while the person lives and runs the death steps afterwards. Contacts set isdead and are
 * shared with the disabled Audience.
 */
#include "actors/npc_move.hpp"

#include "actors/audience.hpp"
#include "core/game_keys.hpp"
#include "menus/levels_handler.hpp"
#include "platform/anim/animator.hpp"
#include "platform/engine/engine.hpp"
#include "platform/nav/nav_mesh_agent.hpp"
#include "platform/object/register.hpp"
#include "platform/object/statics.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/collider.hpp"

zv::Ref<NPCMove> NPCMove::instance;

void NPCMove::start() {
  instance = this;
  const std::string escape = crowdEscapeTag(LevelsHandler::lvl);
  // A mission without an escape tag leaves the destination untouched; while it is null,
  // SetDestination returns early and the agent keeps speed 0.
  if (!escape.empty()) _destination = world().findWithTag(escape);
  _navAgent = getComponent<zv::NavMeshAgent>();
  zv::NavMeshAgent* agent = _navAgent.get();
  if (!agent) {
    zv::log().error("The nav mesh agent component is not attached to " + gameObject().name());
    // Makes update return at once, so neither the run nor the death steps are tried without an
    // agent.
    inert_ = true;
    return;
  }
  agent->speed = 0.0f;
  anim = getComponent<zv::Animator>();
  if (zv::Animator* a = anim.get()) a->setTrigger("scaredlook");
  invoke("SetDestination", kRunDelay);
}

void NPCMove::SetDestination() {
  zv::GameObject* escape = _destination.get();
  if (!escape) return;
  if (zv::NavMeshAgent* agent = _navAgent.get()) {
    agent->setDestination(escape->transform().position());
    agent->speed = kRunSpeed;
  }
  if (zv::Animator* a = anim.get()) a->setTrigger("run");
}

void NPCMove::update() {
  if (inert_) return;
  if (!isdead) {
    SetDestination();
    return;
  }
  zv::NavMeshAgent* agent = _navAgent.get();
  // The agent still holds its escape destination, so a speed of 0 is what stops the body.
  if (agent) agent->speed = 0.0f;
  if (zv::Animator* a = anim.get()) a->setTrigger("death");
  invoke("baseoffset", kSinkDelay);
  // Does nothing until baseoffset has set the flag, which leaves time for the death animation
  // before the body sinks.
  sinkBody(agent, reducebaseoffset, zv::gameTime().deltaTime());
}

void NPCMove::onTriggerEnter(zv::Collider& other) {
  const std::string& tag = other.gameObject().tag();
  if (tag == tags::Bullet) isdead = true;
  // The bystander's patrol is switched off while the person flees, but its
  // contact rules (the blast above all) still hold; a switched-off behaviour
  // hears no contacts, so they are passed on from here.
  if (Audience* walker = getComponent<Audience>(); walker && !walker->enabled()) walker->contact(tag);
}

ZV_REGISTER(NPCMove) {
  b.op("SetDestination", &NPCMove::SetDestination);
  b.op("baseoffset", &NPCMove::baseoffset);
  b.field("_destination", &NPCMove::_destination);
  b.field("_navAgent", &NPCMove::_navAgent);
  b.field("anim", &NPCMove::anim);
  b.field("isdead", &NPCMove::isdead);
  b.field("reducebaseoffset", &NPCMove::reducebaseoffset);
  b.staticField("instance", &NPCMove::instance);
}

ZV_STATIC_RESET { NPCMove::instance = nullptr; }
