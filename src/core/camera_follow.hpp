// The follow camera: the orbit around the target after the intro flight, the
// presentation image with its fades, and the hand-over to the player.
#pragma once

#include "platform/object/component.hpp"
#include "platform/schedule/task.hpp"

namespace zv {
class Button;
class Image;
}  // namespace zv

class CameraFollow : public zv::Component {
  ZV_COMPONENT(CameraFollow)
 public:
  static zv::Ref<CameraFollow> instance;  // the follow camera that started last

  // Seconds of orbit until the image fades in anew, its fade, and the hand-over.
  static constexpr float kFadeAt = 12.0f;
  static constexpr float kFadeSeconds = 3.0f;
  static constexpr float kHandOverAt = 15.1f;

  zv::Ref<zv::GameObject> target;  // "Target_L" + mission: the orbit's centre
  float smoothSpeed = 0.125f;      // sideways step of the orbit per physics step
  zv::Ref<zv::GameObject> Player;
  zv::Ref<zv::Image> showoff;      // who the target is
  zv::Ref<zv::Button> skipbtn;
  bool once = false;               // the orbit's first step has run
  // The orbit keeps its path and its aim; only the lens closes in, so the
  // target stands this share of the picture's height. Its field of view
  // stays within these degrees and eases there over `zoomSeconds`.
  float targetShare = 0.15f;
  float minFieldOfView = 2.0f;
  float maxFieldOfView = 55.0f;
  float zoomSeconds = 1.2f;

  // The field of view at which a person 1.8 units tall, `distance` away,
  // fills `share` of the picture's height (clamped to the limits).
  static float framingFieldOfView(float distance, float share, float minFov, float maxFov);

  void start() override;
  void fixedUpdate() override;
  void update() override;

  void player();
  void fade();
  void fadeout() {}
  zv::Task FadeTextToFullAlpha(float t, zv::Ref<zv::Image> i);
  zv::Task FadeTextToZeroAlpha(float t, zv::Ref<zv::Image> i);
};
