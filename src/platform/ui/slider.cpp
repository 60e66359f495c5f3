#include "platform/ui/slider.hpp"

#include <algorithm>
#include <cmath>

#include "platform/object/register.hpp"
#include "platform/ui/rect_transform.hpp"

ZV_REGISTER_AS(zv::Slider, "Slider") {
  b.base<zv::Selectable>();
  b.field("minValue", &zv::Slider::minValue);
  b.field("maxValue", &zv::Slider::maxValue);
  b.field("wholeNumbers", &zv::Slider::wholeNumbers);
  b.field("value", &zv::Slider::value);
  b.field("direction", &zv::Slider::direction);
  b.op("SetValue", &zv::Slider::SetValue);
}

namespace zv {

namespace {
bool horizontal(SliderDirection d) { return d == SliderDirection::LeftToRight || d == SliderDirection::RightToLeft; }
bool reversed(SliderDirection d) { return d == SliderDirection::RightToLeft || d == SliderDirection::TopToBottom; }
}  // namespace

// A slider that shrank under the finger would slide the track away from it.
Slider::Slider() { pressedScale = 1.0f; }

float Slider::clampValue(float v) const {
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  if (std::isnan(v)) v = lo;
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  return v;
}

float Slider::normalizedValue() const {
  if (maxValue == minValue) return 0.0f;
  return std::clamp((value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::setNormalizedValue(float t) { setValue(minValue + (maxValue - minValue) * t); }

void Slider::setValueWithoutNotify(float v) {
  value = clampValue(v);
  notified_ = value;
  updateVisuals();
}

void Slider::setValue(float v) {
  // Compared with the last value reported, not the field: a direct write past
  // the range that clamps back to where it was is no change.
  float c = clampValue(v);
  value = c;
  updateVisuals();
  if (c == notified_) return;
  notified_ = c;
  onValueChanged.invoke(c);
}

void Slider::refresh() { setValue(value); }

bool Slider::bind(Component& target, std::string_view op, std::optional<Value> fixedArg) {
  return onValueChanged.bind(target, op, std::move(fixedArg), "Slider '" + name() + "'");
}

void Slider::awake() {
  Selectable::awake();
  value = clampValue(value);
  notified_ = value;
  updateVisuals();
}

void Slider::updateVisuals() {
  float t = normalizedValue();
  if (reversed(direction)) t = 1.0f - t;
  int axis = horizontal(direction) ? 0 : 1;
  if (RectTransform* f = fillRect.get()) {
    if (reversed(direction)) { f->anchorMin[axis] = t; f->anchorMax[axis] = 1.0f; }
    else { f->anchorMin[axis] = 0.0f; f->anchorMax[axis] = t; }
  }
  if (RectTransform* h = handleRect.get()) h->anchorMin[axis] = h->anchorMax[axis] = t;
}

Rect Slider::trackRect() const {
  // The handle and fill move inside their parents (the slide areas), which
  // are inset so the handle never hangs over the ends.
  if (RectTransform* h = handleRect.get())
    if (GameObject* p = h->gameObject().parent()) return uiScreenRect(*p);
  if (RectTransform* f = fillRect.get())
    if (GameObject* p = f->gameObject().parent()) return uiScreenRect(*p);
  return uiScreenRect(gameObject());
}

float Slider::valueAt(Vec2 pos) const {
  Rect tr = trackRect();
  int axis = horizontal(direction) ? 0 : 1;
  float len = tr.size()[axis];
  float t = len > 0.0f ? (pos[axis] - tr.min()[axis]) / len : 0.0f;
  t = std::clamp(t, 0.0f, 1.0f);
  if (reversed(direction)) t = 1.0f - t;
  return minValue + (maxValue - minValue) * t;
}

void Slider::pointerDown(Vec2 pos) {
  Selectable::pointerDown(pos);
  int axis = horizontal(direction) ? 0 : 1;
  dragOffset_ = 0.0f;
  if (RectTransform* h = handleRect.get()) {
    Rect hr = h->screenRect();
    if (hr.contains(pos)) {
      dragOffset_ = pos[axis] - hr.center()[axis];
      return;  // grabbing the handle does not move it
    }
  }
  setValue(valueAt(pos));
}

void Slider::pointerDrag(Vec2 pos, bool over) {
  Selectable::pointerDrag(pos, over);
  if (!pressed_ || !isInteractable()) return;
  Vec2 p = pos;
  p[horizontal(direction) ? 0 : 1] -= dragOffset_;
  setValue(valueAt(p));
}

}  // namespace zv
