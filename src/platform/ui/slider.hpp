// A slider: a value between minValue and maxValue, dragged by touch or mouse
// along its track. With wholeNumbers the value snaps to whole numbers (steppers).
// A press on the track jumps the value there; a press on the handle keeps the
// finger's offset from its centre. Every change of the value raises
// onValueChanged with the new value, whatever made it: a drag, setValue, or a
// direct write of `value` (noticed at the next UI update).
// The fill rect spans the track up to the value and the handle sits at it;
// the slider keeps their anchors up to date.
#pragma once

#include <optional>
#include <string_view>

#include "platform/ui/selectable.hpp"
#include "platform/ui/ui_event.hpp"

namespace zv {

class RectTransform;

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable {
  ZV_COMPONENT(Slider)
 public:
  Slider();
  float minValue = 0.0f;
  float maxValue = 1.0f;
  bool wholeNumbers = false;
  float value = 0.0f;
  SliderDirection direction = SliderDirection::LeftToRight;
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  UiEvent<float> onValueChanged;

  // Clamps (and rounds with wholeNumbers), stores, and raises onValueChanged
  // when the stored value changed.
  void setValue(float v);
  void setValueWithoutNotify(float v);
  void SetValue(float v) { setValue(v); }  // script access
  float normalizedValue() const;           // 0-1 along the track
  void setNormalizedValue(float t);
  // The value a raw number becomes in this slider (clamped, rounded).
  float clampValue(float v) const;

  bool bind(Component& target, std::string_view op, std::optional<Value> fixedArg = std::nullopt);
  void addListener(std::function<void(float)> fn) { onValueChanged.addListener(std::move(fn)); }

  // Raises onValueChanged if `value` was written directly since the last
  // notification; puts fill and handle where the value is.
  void refresh() override;
  bool refreshes() const override { return true; }

  void awake() override;
  void pointerDown(Vec2 pos) override;
  void pointerDrag(Vec2 pos, bool over) override;

 private:
  Rect trackRect() const;
  float valueAt(Vec2 pos) const;
  void updateVisuals();
  float notified_ = 0.0f;
  float dragOffset_ = 0.0f;  // along the track, pixels
};

}  // namespace zv
