#include "rifle/zoom_slider.hpp"

#include "platform/object/register.hpp"
#include "platform/ui/slider.hpp"
#include "rifle/rifle_holder.hpp"

ZV_REGISTER(SliderSelector) {
  b.field("sliderType", &SliderSelector::sliderType);
  b.field("sliderSliding", &SliderSelector::sliderSliding);
  b.field("sliderSteping", &SliderSelector::sliderSteping);
}
ZV_REGISTER(ZoomSlider) {
  b.op("onSlide", &ZoomSlider::onSlide);
  b.field("mSlider", &ZoomSlider::mSlider);
  b.field("mGunHanddle", &ZoomSlider::mGunHanddle);
}
ZV_REGISTER(ZoomSliderStepper) {
  b.op("onSlide", &ZoomSliderStepper::onSlide);
  b.field("mSlider", &ZoomSliderStepper::mSlider);
  b.field("mGunHanddle", &ZoomSliderStepper::mGunHanddle);
}

void SliderSelector::onEnable() {
  auto set = [](const zv::Ref<zv::GameObject>& g, bool on) {
    if (zv::GameObject* o = g.get()) o->setActive(on);
  };
  switch (sliderType) {
    case sliders::Slide:
      set(sliderSliding, true);
      set(sliderSteping, false);
      break;
    case sliders::Stepper:
      set(sliderSliding, false);
      set(sliderSteping, true);
      break;
    default: break;  // an unknown kind leaves both panels as the scene has them
  }
}

int ZoomSlider::bandFor(float v) {
  struct Band {
    float lo, hi;
    int level;
  };
  static constexpr Band kBands[] = {{0, 20, 0}, {21, 40, 1}, {41, 60, 2}, {61, 80, 3}, {81, 100, 4}, {101, 120, 5}};
  for (const Band& b : kBands)
    if (v >= b.lo && v <= b.hi) return b.level;
  return -1;
}

void ZoomSlider::onSlide() {
  zv::Slider* s = mSlider.get();
  GunHanddle* h = mGunHanddle.get();
  if (!s || !h) return;
  const int level = bandFor(s->value);
  if (level >= 0) h->zoomAdjustSlide(level);
}

void ZoomSliderStepper::onSlide() {
  zv::Slider* s = mSlider.get();
  GunHanddle* h = mGunHanddle.get();
  if (!s || !h) return;
  h->zoomAdjustSlide(static_cast<int>(s->value));
}
