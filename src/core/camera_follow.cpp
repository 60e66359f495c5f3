#include "core/camera_follow.hpp"

#include "core/animate_camera.hpp"
#include "core/game_keys.hpp"
#include "core/level_check.hpp"
#include "core/screen_helpers.hpp"
#include "menus/levels_handler.hpp"
#include "platform/engine/engine.hpp"
#include "platform/input/input.hpp"
#include "platform/object/register.hpp"
#include "platform/object/statics.hpp"
#include "platform/object/world.hpp"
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
  if (zv::input().getKeyDown(zv::Key::S)) player();

  const int n = LevelsHandler::lvl;
  target = world().findWithTag(tags::target(n));
  // Mission 1's rig is placed by the intro camera alone.
  if (n >= 2 && n <= 10) {
    const AnimateCamera::FiringPosition* fp = AnimateCamera::firingPosition(n);
    if (zv::GameObject* rig = Player.get()) {
      rig->transform().setPosition(fp->position);
      // Mission 3 keeps its authored heading; mission 2's differs from the flight's table.
      if (n == 2) rig->transform().setEulerAngles({0.0f, -100.0f, 0.0f});
      else if (fp->turns) rig->transform().setEulerAngles({0.0f, fp->heading, 0.0f});
    }
  }
}

void CameraFollow::fixedUpdate() {
  AnimateCamera* intro = AnimateCamera::instance.get();
  if (!intro || !intro->camerarot) return;
  if (zv::GameObject* t = target.get()) transform().lookAt(t->transform().position());
  transform().translate(zv::vec3::left * smoothSpeed);
  if (!once) {
    showImage(showoff, true);
    invoke("fade", kFadeAt);
    once = true;
  }
  // Already pending from the first step: the scheduler keeps that one.
  invoke("player", kHandOverAt);
}

void CameraFollow::fade() { startCoroutine(FadeTextToFullAlpha(kFadeSeconds, showoff)); }

zv::Task CameraFollow::FadeTextToFullAlpha(float t, zv::Ref<zv::Image> i) {
  if (zv::Image* img = i.get()) img->setAlpha(0.0f);
  for (;;) {
    zv::Image* img = i.get();
    if (!img) co_return;
    if (img->alpha() < 1.0f) {
      img->setAlpha(img->alpha() + zv::gameTime().deltaTime() / t);
      co_await zv::nextFrame();
    } else {
      showImage(showoff, false);
      co_return;
    }
  }
}

zv::Task CameraFollow::FadeTextToZeroAlpha(float t, zv::Ref<zv::Image> i) {
  if (zv::Image* img = i.get()) img->setAlpha(1.0f);
  for (;;) {
    zv::Image* img = i.get();
    if (!img || img->alpha() <= 0.0f) co_return;
    img->setAlpha(img->alpha() - zv::gameTime().deltaTime() / t);
    co_await zv::nextFrame();
  }
}

void CameraFollow::player() {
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
  b.staticField("instance", &CameraFollow::instance);
}

ZV_STATIC_RESET { CameraFollow::instance = nullptr; }
