#include "rifle/kill_camera.hpp"

#include "core/game_keys.hpp"
#include "core/save_score.hpp"
#include "platform/engine/engine.hpp"
#include "platform/object/register.hpp"
#include "platform/services/action_camera.hpp"
#include "rifle/hit_feedback.hpp"

ZV_REGISTER(KillCamera) {
  b.field("fieldOfView", &KillCamera::fieldOfView);
  b.field("delay", &KillCamera::delay);
  b.field("camera", &KillCamera::camera);
  b.field("feedback", &KillCamera::feedback);
  b.field("bulletLook", &KillCamera::bulletLook);
}

bool KillCamera::switchedOn() { return keys::settings::killCamera.get() != 0; }

void KillCamera::start() {
  on_ = switchedOn();
  if (zv::GameObject* look = bulletLook.get()) look->setActive(false);
}

void KillCamera::update() {
  zv::ActionCamera* cam = camera.get();
  if (shown_) {
    // The streak rides the replayed flight, and goes with it.
    zv::GameObject* look = bulletLook.get();
    const bool riding = cam && cam->replaying();
    if (look) {
      if (riding) {
        look->transform().setPosition(cam->replayPoint());
        look->transform().setForward(cam->replayDirection());
      }
      if (look->activeSelf() != riding) look->setActive(riding);
    }
    return;
  }
  if (!on_ || done_ || !cam) return;
  const HitFeedback* fb = feedback.get();
  if (!fb || !SaveScore::completelevel || SaveScore::gameover) {
    winFrames_ = 0;
    return;
  }
  // The win is read on the frame it happens and the one after (whoever looks
  // first); the replay changes the pace of game time only after both, so no
  // reading of the win's time moves.
  if (++winFrames_ < 2) return;
  const double now = zv::engine().time().unscaledTime();
  if (readAt_ < 0.0) readAt_ = now;
  if (now - readAt_ < delay) return;
  done_ = true;
  const PersonShot& shot = fb->lastShot();
  if (shot.gameTime < 0.0) return;
  if (zv::engine().time().time() - shot.gameTime > kSameShot + delay) return;  // won by another shot
  if (cam->showingShot()) return;
  cam->setFieldOfView(fieldOfView);
  shown_ = cam->replay(shot.path, shot.point);
}
