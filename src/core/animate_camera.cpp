/*
 * Flies the intro camera to the mission's flight point, then passes the view to the follow camera
 * or ends the intro itself. start() finds the mission's objects by tag, and fixedUpdate() covers a
 * fraction of the remaining way on every second physics step. Trigger markers steer the rest: a
 * flight point starts the final turn, and a hand-over marker sets camerarot, which CameraFollow
 * reads through the static instance. Parking on the flight point schedules player(), which opens
 * the briefing and destroys the camera.
 */
#include "core/animate_camera.hpp"

#include <string>
#include <string_view>

#include "core/camera_follow.hpp"
#include "core/game_keys.hpp"
#include "core/level_check.hpp"
#include "core/missions.hpp"
#include "core/screen_helpers.hpp"
#include "menus/levels_handler.hpp"
#include "platform/engine/engine.hpp"
#include "platform/object/register.hpp"
#include "platform/object/statics.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/collider.hpp"

zv::Ref<AnimateCamera> AnimateCamera::instance;

namespace {

// "fp3" -> 3, "fpr10" -> 10 for the given prefix; 0 for anything else.
int markerMission(const std::string& tag, std::string_view prefix) {
  // The bare prefix is refused too, so digits is never empty and std::stoi below has something to
  // parse.
  if (tag.size() <= prefix.size() || tag.compare(0, prefix.size(), prefix) != 0) return 0;
  const std::string digits = tag.substr(prefix.size());
  // Two digits at most keep std::stoi from overflowing. The limit and the digit test also keep the
  // prefixes apart: with "fp", the tag "fpr10" leaves "r10" and "fpr7" leaves "r7", and both give
  // 0.
  if (digits.size() > 2) return 0;
  for (char c : digits)
    if (c < '0' || c > '9') return 0;
  int n = std::stoi(digits);
  // Comparing the number's text with the digits turns away leading zeros: "07" parses to 7, but
  // "7" is not "07".
  return (missions::find(n) && std::to_string(n) == digits) ? n : 0;
}

void face(zv::Transform& t, const zv::Ref<zv::GameObject>& point) {
  if (zv::GameObject* p = point.get()) t.lookAt(p->transform().position());
}

}  // namespace

void AnimateCamera::start() {
  instance = this;
  // These values replace whatever the fields held before start(), header defaults included. As
  // movingtowardstarget begins true, the first physics step only clears it and the flight moves
  // from the second on.
  lerpspeed = 0.00125f;
  movespeed = 50.0f;
  smoothSpeed = 0.0225f;
  movingtowardstarget = true;

  const int n = LevelsHandler::lvl;
  target = world().findWithTag(tags::fp(n));
  pointtolook = world().findWithTag(tags::target(n));
  if (const Mission* m = missions::find(n)) {
    if (zv::GameObject* rig = Player.get()) {
      rig->transform().setPosition(m->firing.position);
      if (m->firing.introHeading) rig->transform().setEulerAngles({0.0f, *m->firing.introHeading, 0.0f});
    }
  }
}

void AnimateCamera::fixedUpdate() {
  if (movingtowardstarget) {
    movingtowardstarget = false;
  } else {
    fromrot = &gameObject();
    torot = target;
    movingtowardstarget = true;
    MoveTowardsTarget(target.get());
  }
  if (once) {
    face(transform(), pointtolook);
    transform().translate(zv::vec3::right * smoothSpeed);
  }
}

void AnimateCamera::MoveTowardsTarget(zv::GameObject* goal) {
  if (!goal) return;
  const zv::Vec3 flightPoint = goal->transform().position();
  const zv::Vec3 destination = flightPoint + offset;
  zv::Transform& t = transform();
  // Each call closes 2.25% of the gap at smoothSpeed 0.0225, so the camera slows as it nears: with
  // no offset, 100 units become 97.75, then about 95.55. It would never quite arrive, hence the
  // parking distance below.
  t.setPosition(zv::lerp(t.position(), destination, smoothSpeed));
  face(t, pointtolook);
  if (zv::distance(t.position(), flightPoint) <= kParkDistance) {
    t.setPosition(flightPoint);
    // Pending already from an earlier step: the scheduler keeps the first.
    invoke("player", kParkedHandOver);
  }
  if (inposition) {
    face(t, pointtolook);
    if (zv::GameObject* to = torot.get()) {
      // The blend follows the game clock, not the moment of the touch: at 0.00125 a clock of 80
      // gives 0.1, and from 800 on it stays at 1.
      const float k = zv::clamp01(static_cast<float>(zv::gameTime().time()) * lerpspeed);
      zv::Quat from = t.rotation();
      zv::Quat goal = to->transform().rotation();
      // A quaternion and its negative are the same rotation, so flipping the sign changes only the
      // path. The weighted sum is shorter than a unit, which is why it is normalized before use.
      if (glm::dot(from, goal) < 0.0f) goal = -goal;  // the short way round
      t.setRotation(glm::normalize(from * (1.0f - k) + goal * k));
    }
  }
}

void AnimateCamera::onTriggerEnter(zv::Collider& other) {
  const std::string& tag = other.gameObject().tag();
  if (markerMission(tag, tags::HandOverPrefix) != 0) {
    // CameraFollow does nothing until this flag is set; disabling this component keeps the flight
    // from pulling against the orbit.
    camerarot = true;
    setEnabled(false);
    if (CameraFollow* follow = getComponent<CameraFollow>()) follow->setEnabled(true);
  } else if (markerMission(tag, tags::FlightPointPrefix) != 0) {
    inposition = true;
  }
}

void AnimateCamera::player() {
  show(Player, true);
  setEnabled(false);
  // The parked hand-over would otherwise leave the skip button over the
  // briefing and the mission, where a press reopens the briefing.
  if (CameraFollow* follow = getComponent<CameraFollow>()) showButton(follow->skipbtn, false);
  if (LevelCheck* setup = LevelCheck::instance.get()) show(setup->instructionpanel, true);
  // Last, because this component lives on the object being destroyed.
  world().destroy(gameObject());
}

void AnimateCamera::skipbtn() {
  if (CameraFollow* follow = CameraFollow::instance.get()) follow->player();
}

void positioning::awake() {
  const Mission* m = missions::current();
  // Only missions marked facesSnipers turn the area; in others it keeps its own heading and
  // pointtolook stays as it was.
  if (!m || !m->facesSnipers) return;
  pointtolook = world().findWithTag(tags::target(m->number));
  if (zv::GameObject* p = pointtolook.get()) transform().lookAt(p->transform().position());
}

ZV_REGISTER(AnimateCamera) {
  // The scheduled hand-over finds player() by this name, so it must match the string given to
  // invoke().
  b.op("player", &AnimateCamera::player);
  b.op("skipbtn", &AnimateCamera::skipbtn);
  b.field("movespeed", &AnimateCamera::movespeed);
  b.field("movingtowardstarget", &AnimateCamera::movingtowardstarget);
  b.field("lerpspeed", &AnimateCamera::lerpspeed);
  b.field("fromrot", &AnimateCamera::fromrot);
  b.field("torot", &AnimateCamera::torot);
  b.field("inposition", &AnimateCamera::inposition);
  b.field("once", &AnimateCamera::once);
  b.field("Player", &AnimateCamera::Player);
  b.field("target", &AnimateCamera::target);
  b.field("smoothSpeed", &AnimateCamera::smoothSpeed);
  b.field("offset", &AnimateCamera::offset);
  b.field("pointtolook", &AnimateCamera::pointtolook);
  b.field("camerarot", &AnimateCamera::camerarot);
  b.staticField("instance", &AnimateCamera::instance);
}

ZV_REGISTER(positioning) { b.field("pointtolook", &positioning::pointtolook); }

ZV_STATIC_RESET { AnimateCamera::instance = nullptr; }
