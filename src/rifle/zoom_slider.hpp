// The on-screen zoom controls: a free slider mapped in bands onto six zoom
// levels, a stepper whose whole value is the level, and the selector that
// shows the one the screen uses. They only hand the level to the holder.
#pragma once

#include <cstdint>

#include "platform/object/component.hpp"
#include "platform/object/ref.hpp"

namespace zv {
class Slider;
class Text;
}
class GunHanddle;

enum class sliders : int32_t { Slide = 0, Stepper = 1 };

class SliderSelector : public zv::Component {
  ZV_COMPONENT(SliderSelector)
 public:
  sliders sliderType = sliders::Slide;
  zv::Ref<zv::GameObject> sliderSliding;
  zv::Ref<zv::GameObject> sliderSteping;
  void onEnable() override;
};

class ZoomSlider : public zv::Component {
  ZV_COMPONENT(ZoomSlider)
 public:
  zv::Ref<zv::Slider> mSlider;
  zv::Ref<GunHanddle> mGunHanddle;
  // The level of a band-slider value, or -1 for a value in no band.
  static int bandFor(float v);
  void onSlide();
};

class ZoomSliderStepper : public zv::Component {
  ZV_COMPONENT(ZoomSliderStepper)
 public:
  zv::Ref<zv::Slider> mSlider;
  zv::Ref<GunHanddle> mGunHanddle;
  void onSlide();
};

// Beside the zoom slider: the current magnification ("8x", against the bare
// eye's 60 degree view) and the handle kept on the rifle's level when the
// level changes another way (the wheel, the stepper keys).
class ZoomReadout : public zv::Component {
  ZV_COMPONENT(ZoomReadout)
 public:
  zv::Ref<zv::Slider> mSlider;
  zv::Ref<GunHanddle> mGunHanddle;
  zv::Ref<zv::Text> mText;
  bool stepper = false;  // the slider's whole value is the level

  // Whole times of magnification of a view of `fovDeg` degrees.
  static int magnification(float fovDeg);
  // The slider value that stands for `level`: the middle of its band.
  static float bandValue(int level) { return 10.0f + 20.0f * static_cast<float>(level); }
  void update() override;
};
