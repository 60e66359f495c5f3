/*
 * Circles the mission's target once the intro flight has set camerarot, zooms in on him and shows
 * his card, then starts the briefing. fixedUpdate() moves the camera and schedules the card's fade
 * and the hand-over, while update() changes only the field of view. The timer, the skip button and
 * the S key all end in player(), which clears camerarot and destroys the camera object.
 */
#include "core/camera_follow.hpp"

#include <algorithm>
#include <cmath>

#include "core/animate_camera.hpp"
#include "core/game_keys.hpp"
#include "core/image_fade.hpp"
#include "core/level_check.hpp"
#include "core/missions.hpp"
#include "core/screen_helpers.hpp"
#include "menus/levels_handler.hpp"
#include "platform/engine/engine.hpp"
#include "platform/input/input.hpp"
#include "platform/object/register.hpp"
#include "platform/object/statics.hpp"
#include "platform/object/world.hpp"
#include "platform/render/camera.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/image.hpp"

zv::Ref<CameraFollow> CameraFollow::instance;

namespace {

void showImage(const zv::Ref<zv::Image>& image, bool on) {
  if (zv::Image* i = image.get()) i->gameObject().setActive(on);
}

}  // namespace

void CameraFollow::start() {
  instance = this;
  // S going down in the very frame this starts skips the orbit; the rest of start() still runs
  // after player().
  if (zv::input().getKeyDown(zv::Key::S)) player();

  const int n = LevelsHandler::lvl;
  target = world().findWithTag(tags::target(n));
  const Mission* m = missions::find(n);
  if (m && m->firing.followPlaces) {
    if (zv::GameObject* rig = Player.get()) {
      rig->transform().setPosition(m->firing.position);
      if (m->firing.followHeading) rig->transform().setEulerAngles({0.0f, *m->firing.followHeading, 0.0f});
    }
  }
}

void CameraFollow::fixedUpdate() {
  AnimateCamera* intro = AnimateCamera::instance.get();
  if (!intro || !intro->camerarot) return;
  if (zv::GameObject* t = target.get()) transform().lookAt(t->transform().position());
  // Turning to the target first makes left a sideways step around him; repeated each physics step,
  // these short straight moves add up to the orbit.
  transform().translate(zv::vec3::left * smoothSpeed);
  if (!once) {
    showImage(showoff, true);
    // The card is up from the first step and fades in anew at 12 seconds. That fade ends at 15,
    // just before the hand-over at 15.1.
    invoke("fade", kFadeAt);
    once = true;
  }
  // Already pending from the first step: the scheduler keeps that one.
  invoke("player", kHandOverAt);
}

float CameraFollow::framingFieldOfView(float distance, float share, float minFov, float maxFov) {
  // Half the height the picture must span at the target's distance. A share of 0.15 gives 1.8 /
  // 0.15 = 12 units, so half is 6; from 60 units away the angle is 2 * atan(0.1), about 11.4
  // degrees. The lower bounds on share and distance prevent a division by zero.
  const float half = 1.8f / std::max(share, 0.01f) * 0.5f;
  const float fov = 2.0f * std::atan(half / std::max(distance, 0.1f)) * zv::kRad2Deg;
  return zv::clamp(fov, minFov, maxFov);
}

void CameraFollow::update() {
  AnimateCamera* intro = AnimateCamera::instance.get();
  zv::Camera* cam = getComponent<zv::Camera>();
  const zv::GameObject* t = target.get();
  if (!intro || !intro->camerarot || !cam || !t) return;
  // The camera aims at his feet: he stands in the picture's upper half, clear
  // of the card below.
  const float d = zv::distance(transform().position(), t->transform().position());
  const float want = framingFieldOfView(d, targetShare, minFieldOfView, maxFieldOfView);
  // Exponential easing, so the pace does not depend on the frame rate. With a time constant of a
  // third of zoomSeconds, about 5% of the gap is left after zoomSeconds. Unscaled time keeps the
  // zoom's pace when game time is slowed.
  const float k = 1.0f - std::exp(-zv::gameTime().unscaledDeltaTime() / std::max(zoomSeconds / 3.0f, 0.01f));
  cam->fieldOfView += (want - cam->fieldOfView) * k;
}

void CameraFollow::fade() { startCoroutine(FadeTextToFullAlpha(kFadeSeconds, showoff)); }

zv::Task CameraFollow::FadeTextToFullAlpha(float t, zv::Ref<zv::Image> i) {
  // Once in full, the card goes: the hand-over follows shortly after.
  return fadeImageAlpha(zv::gameTime(), i, t, 0.0f, 1.0f, [card = showoff] { showImage(card, false); });
}

zv::Task CameraFollow::FadeTextToZeroAlpha(float t, zv::Ref<zv::Image> i) {
  return fadeImageAlpha(zv::gameTime(), i, t, 1.0f, 0.0f);
}

void CameraFollow::player() {
  // Cleared first, since both fixedUpdate() and update() stop on it.
  if (AnimateCamera* intro = AnimateCamera::instance.get()) intro->camerarot = false;
  showButton(skipbtn, false);
  showImage(showoff, false);
  show(Player, true);
  if (AnimateCamera* own = getComponent<AnimateCamera>()) own->setEnabled(false);
  if (LevelCheck* setup = LevelCheck::instance.get()) show(setup->instructionpanel, true);
  world().destroy(gameObject());
}

ZV_REGISTER(CameraFollow) {
  b.op("player", &CameraFollow::player);
  b.op("fade", &CameraFollow::fade);
  b.op("fadeout", &CameraFollow::fadeout);
  b.field("target", &CameraFollow::target);
  b.field("smoothSpeed", &CameraFollow::smoothSpeed);
  b.field("Player", &CameraFollow::Player);
  b.field("showoff", &CameraFollow::showoff);
  b.field("skipbtn", &CameraFollow::skipbtn);
  b.field("once", &CameraFollow::once);
  b.field("targetShare", &CameraFollow::targetShare);
  b.staticField("instance", &CameraFollow::instance);
}

ZV_STATIC_RESET { CameraFollow::instance = nullptr; }
