/*
 * Links the zoom sliders and a text readout to the rifle's zoom level. A slide travels from the
 * slider through the holder's zoomAdjustSlide to the current rifle. ZoomReadout works the other
 * way on each update, writing the rifle's level to the text and, unless the slider is pressed,
 * back to the slider. One kind of slider maps bands of its range to levels, the other holds the
 * level itself, and SliderSelector activates the matching panel.
 */
#include "rifle/zoom_slider.hpp"

#include <cmath>
#include <string>

#include "platform/math/math.hpp"
#include "platform/object/register.hpp"
#include "platform/ui/text.hpp"
#include "rifle/gun.hpp"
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

ZV_REGISTER(ZoomReadout) {
  b.field("mSlider", &ZoomReadout::mSlider);
  b.field("mGunHanddle", &ZoomReadout::mGunHanddle);
  b.field("mText", &ZoomReadout::mText);
  b.field("stepper", &ZoomReadout::stepper);
}

// Magnification is relative to a 60 degree view, as a ratio of half-angle tangents: 10 degrees
// gives 0.577 / 0.0875 = 6.6, rounded to 7. The clamp keeps the divisor above zero and the half
// angle below 90 degrees.
int ZoomReadout::magnification(float fovDeg) {
  const float half = std::tan(0.5f * zv::clamp(fovDeg, 0.1f, 179.0f) * zv::kDeg2Rad);
  return static_cast<int>(std::lround(std::tan(30.0f * zv::kDeg2Rad) / half));
}

void ZoomReadout::update() {
  GunHanddle* h = mGunHanddle.get();
  if (!h || h->GunIndex < 0 || h->GunIndex >= static_cast<int>(h->Guns.size())) return;
  Gun* gun = h->Guns[static_cast<size_t>(h->GunIndex)].get();
  if (!gun || gun->ZoomFOVLists.empty()) return;
  // An IndexZoom outside the list is brought to its nearest end, so the lookup below stays in
  // range.
  const int level = zv::clamp(gun->IndexZoom, 0, static_cast<int>(gun->ZoomFOVLists.size()) - 1);
  if (zv::Text* t = mText.get()) {
    const std::string shown = std::to_string(magnification(gun->ZoomFOVLists[static_cast<size_t>(level)])) + "x";
    if (t->text != shown) t->text = shown;
  }
  zv::Slider* s = mSlider.get();
  if (!s || s->isPressed()) return;
  if (stepper) {
    if (static_cast<int>(s->value) != level) s->setValueWithoutNotify(static_cast<float>(level));
  } else if (const int band = ZoomSlider::bandFor(s->value); band >= 0 && band != level) {
    // Reached only when the slider sits in another level's band, so a value left anywhere within
    // the right band is not pulled to bandValue.
    s->setValueWithoutNotify(bandValue(level));
  }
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
  // Values between two bands match none: 20.5 gives -1, and onSlide then leaves the zoom as it
  // was.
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
  // The stepper's value is the level itself; the cast drops a fraction, so 2.9 selects level 2.
  h->zoomAdjustSlide(static_cast<int>(s->value));
}
