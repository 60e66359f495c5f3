// The base of the controls a touch can press: Button, Slider, Toggle. A
// control on an object takes the touches that land on any raycast-target
// graphic of its object or its children. A control that is not interactable
// is never pressed and still covers what lies below it. Its target graphic is
// tinted by state (normal, pressed, disabled), and a pressed control shrinks a
// little so a press is visible under the finger.
#pragma once

#include "platform/object/component.hpp"
#include "platform/ui/ui_types.hpp"

namespace zv {

class Graphic;

class Selectable : public Component {
  ZV_COMPONENT(Selectable)
 public:
  bool interactable = true;
  Color normalColor = palette::white;
  Color pressedColor{0.75f, 0.75f, 0.75f, 1.0f};
  Color disabledColor{0.62f, 0.62f, 0.62f, 0.55f};
  float pressedScale = 0.95f;
  // The graphic the tint applies to; the object's own graphic when unset.
  Ref<Graphic> targetGraphic;

  void setInteractable(bool on) { interactable = on; }
  bool isInteractable() const;  // interactable, enabled and active in the hierarchy
  bool isPressed() const { return pressed_ && pointerOver_; }
  // Colour multiplied into the target graphic right now.
  Color currentTint() const;

  // Pointer events from the UI system; positions are screen pixels, bottom-left.
  virtual void pointerDown(Vec2 pos);
  virtual void pointerDrag(Vec2 pos, bool over);
  virtual void pointerUp(Vec2 pos, bool over);  // over: released over this control
  virtual void pointerCancel();
  // What a tap does (the `click` script command runs this after hit-testing).
  // False when this kind of control has no tap action.
  virtual bool activate() { return false; }
  // Called by the UI system at the start of each UI update (value controls
  // report direct writes here).
  virtual void refresh() {}
  // Whether refresh does anything for this kind of control: the UI system
  // keeps only these in its per-frame list.
  virtual bool refreshes() const { return false; }

  void awake() override;
  void onDisable() override;

 protected:
  bool pressed_ = false;
  bool pointerOver_ = false;
};

}  // namespace zv
