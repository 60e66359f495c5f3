/*
 * Collects raw input events between frames and turns them into the state the game reads during a
 * frame. The event methods change only the raw fields and the finger map; beginFrame copies these
 * into the per-frame arrays and touch list, then clears the one-frame flags. The getters read that
 * settled state, so an event arriving after beginFrame shows up in the next frame. Event methods
 * call each other, and the Heard guard makes sure the tap gets only the outermost call.
 */
#include "platform/input/input.hpp"

#include <cmath>
#include <cstdio>
#include <string>

namespace zv {

const char* touchPhaseName(TouchPhase p) {
  switch (p) {
    case TouchPhase::Began: return "began";
    case TouchPhase::Moved: return "moved";
    case TouchPhase::Stationary: return "stationary";
    case TouchPhase::Ended: return "ended";
    case TouchPhase::Canceled: return "cancelled";
  }
  // Reached only by a value outside the enum.
  return "?";
}

// True only in the frame a press is first seen; the three mouse buttons count as keys here.
bool Input::anyKeyDown() const {
  if (blocked_) return false;
  for (bool b : down_) if (b) return true;
  return mouseDown_[0] || mouseDown_[1] || mouseDown_[2];
}

namespace {
// Exact float text: a replay reads back the very value that was heard.
std::string num(float v) {
  char b[32];
  // Nine significant digits bring any 32-bit float back unchanged: 0.1f is written as 0.100000001.
  std::snprintf(b, sizeof b, "%.9g", static_cast<double>(v));
  return b;
}
}  // namespace

// Down and up edges are set only when the raw state changes, so a repeated press of a held key
// gives no second "down", though the tap still hears it.
void Input::keyEvent(Key k, bool pressed) {
  Heard heard(*this);
  if (tap && heard.outer) tap(std::string(pressed ? "hold " : "release ") + keyName(k));
  size_t i = idx(k);
  if (pressed && !rawHeld_[i]) pressedThisFrame_[i] = true;
  if (!pressed && rawHeld_[i]) releasedThisFrame_[i] = true;
  rawHeld_[i] = pressed;
}

void Input::mouseMoved(Vec2 pos) {
  Heard heard(*this);
  if (tap && heard.outer) tap("mouse " + num(pos.x) + " " + num(pos.y));
  rawMousePos_ = pos;
  // While the left button is held, the nested touchMove runs at depth 1 and so stays out of the
  // recording; replaying the mouse line produces it again.
  if (mouseAsTouch_ && rawMouse_[0]) touchMove(0, pos);
}

// An index outside 0 to 2 is still told to the tap but changes no state.
void Input::mouseButton(int b, bool pressed) {
  Heard heard(*this);
  if (tap && heard.outer) tap("mousebutton " + std::to_string(b) + (pressed ? " down" : " up"));
  if (b < 0 || b > 2) return;
  if (pressed && !rawMouse_[b]) rawMouseDown_[b] = true;
  if (!pressed && rawMouse_[b]) rawMouseUp_[b] = true;
  rawMouse_[b] = pressed;
  if (mouseAsTouch_ && b == 0) {
    // The touch lands at the last position given to mouseMoved, so a source must send the move
    // before the button.
    if (pressed) touchDown(0, rawMousePos_); else touchUp(0, rawMousePos_);
  }
}

void Input::scrolled(float steps) {
  Heard heard(*this);
  if (tap && heard.outer) tap("scroll " + num(steps));
  rawScroll_ += steps;
}

void Input::touchDown(int id, Vec2 pos) {
  Heard heard(*this);
  if (tap && heard.outer) tap("touch " + std::to_string(id) + " begin " + num(pos.x) + " " + num(pos.y));
  Finger& f = fingers_[id];
  // Starts from a blank record, so an id reused before its old touch was fully reported begins
  // anew and the old end is never reported.
  f = Finger{};
  f.pos = f.lastPos = pos;
  f.began = true;
}
void Input::touchMove(int id, Vec2 pos) {
  Heard heard(*this);
  if (tap && heard.outer) tap("touch " + std::to_string(id) + " move " + num(pos.x) + " " + num(pos.y));
  auto it = fingers_.find(id);
  // A move for an unknown finger starts a touch there instead of being lost.
  if (it == fingers_.end()) return touchDown(id, pos);
  if (it->second.pos != pos) it->second.moved = true;
  it->second.pos = pos;
}
void Input::touchStationary(int id, Vec2 pos) {
  Heard heard(*this);
  if (tap && heard.outer) tap("touch " + std::to_string(id) + " stationary " + num(pos.x) + " " + num(pos.y));
  auto it = fingers_.find(id);
  if (it == fingers_.end()) return touchDown(id, pos);
  it->second.pos = pos;
  // Overrides an earlier move in the same frame; the position still changes, so a Stationary touch
  // can carry a non-zero delta.
  it->second.moved = false;
}
void Input::touchUp(int id, Vec2 pos) {
  Heard heard(*this);
  if (tap && heard.outer) tap("touch " + std::to_string(id) + " end " + num(pos.x) + " " + num(pos.y));
  auto it = fingers_.find(id);
  if (it == fingers_.end()) return;
  it->second.pos = pos;
  // The finger stays in the map, because beginFrame has yet to report its end.
  it->second.ended = true;
}
void Input::touchCancel(int id) {
  Heard heard(*this);
  if (tap && heard.outer) tap("touch " + std::to_string(id) + " cancel 0 0");
  auto it = fingers_.find(id);
  if (it != fingers_.end()) it->second.cancelled = true;
}

void Input::setAxisOverride(std::string_view name, float value) {
  Heard heard(*this);
  // NaN compares unequal even to itself, hence isnan; the recording writes "off" for it.
  if (tap && heard.outer) tap("axis \"" + std::string(name) + "\" " + (std::isnan(value) ? std::string("off") : num(value)));
  if (std::isnan(value)) axisOverride_.erase(std::string(name));
  else axisOverride_[std::string(name)] = value;
}

void Input::releaseAll() {
  for (size_t i = 0; i < kKeys; ++i)
    if (rawHeld_[i]) keyEvent(static_cast<Key>(i), false);
  // With the mouse acting as touch, this also marks finger 0 as ended; the cancel below wins,
  // since beginFrame tests it first.
  for (int b = 0; b < 3; ++b) mouseButton(b, false);
  for (auto& [id, f] : fingers_) f.cancelled = true;
}

// Must run once per frame, after the frame's events and before the game reads input: a second call
// would wipe the down and up edges.
void Input::beginFrame(float dt) {
  for (size_t i = 0; i < kKeys; ++i) {
    down_[i] = pressedThisFrame_[i];
    up_[i] = releasedThisFrame_[i];
    // A key pressed and released within one frame still reads as held once.
    held_[i] = rawHeld_[i] || pressedThisFrame_[i];
    pressedThisFrame_[i] = releasedThisFrame_[i] = false;
  }
  for (int b = 0; b < 3; ++b) {
    mouseDown_[b] = rawMouseDown_[b];
    mouseUp_[b] = rawMouseUp_[b];
    mouseHeld_[b] = rawMouse_[b] || rawMouseDown_[b];
    // The held state stays, as it lasts until a release; only the edges are used up.
    rawMouseDown_[b] = rawMouseUp_[b] = false;
  }
  lastMousePos_ = mousePos_;
  mousePos_ = rawMousePos_;
  // Covers the whole way moved since the last beginFrame, however many move events came in.
  mouseDelta_ = mousePos_ - lastMousePos_;
  scroll_ = rawScroll_;
  rawScroll_ = 0.0f;

  touches_.clear();
  for (auto it = fingers_.begin(); it != fingers_.end();) {
    Finger& f = it->second;
    // An ended finger lives one more frame after its end is reported, then goes. A tap inside one
    // frame runs: frame 1 Began, frame 2 Ended with reportedEnd set, frame 3 erased.
    if (f.reported && (f.ended || f.cancelled) && !f.began) {
      // Reported its end last frame: gone now.
      if (f.reportedEnd) { it = fingers_.erase(it); continue; }
    }
    Touch t;
    t.fingerId = it->first;
    t.position = f.pos;
    t.deltaPosition = f.began ? Vec2(0.0f) : f.pos - f.lastPos;
    t.deltaTime = dt;
    // Order matters: Began hides an end or a move from the same frame, and the end flags survive
    // to be reported next time.
    if (f.began) t.phase = TouchPhase::Began;
    else if (f.cancelled) t.phase = TouchPhase::Canceled;
    else if (f.ended) t.phase = TouchPhase::Ended;
    else if (f.moved) t.phase = TouchPhase::Moved;
    else t.phase = TouchPhase::Stationary;
    if (!f.began && (f.ended || f.cancelled)) f.reportedEnd = true;
    // A finger that began and ended inside one frame reports Began now, Ended next.
    f.began = false;
    f.moved = false;
    // The next delta is measured from the position just reported.
    f.lastPos = f.pos;
    f.reported = true;
    touches_.push_back(t);
    ++it;
  }

  // Key axes ease in and out at 3 units per second, as desktop engines do.
  auto ease = [dt](float cur, float target) {
    if (target == 0.0f) return moveTowards(cur, 0.0f, 3.0f * dt);
    // Reversing direction drops to zero first. With dt 0.1 the step is 0.3, so 0.9 with target -1
    // becomes -0.3 at once, not 0.6.
    if (cur * target < 0.0f) cur = 0.0f;
    return moveTowards(cur, target, 3.0f * dt);
  };
  // Reads held_, so it has to come after the key loop above.
  horizontal_ = ease(horizontal_, keyAxis(Key::A, Key::D, Key::LeftArrow, Key::RightArrow));
  vertical_ = ease(vertical_, keyAxis(Key::S, Key::W, Key::DownArrow, Key::UpArrow));
}

// Opposite keys cancel to 0, and two keys for the same direction still give 1.
float Input::keyAxis(Key neg, Key pos, Key neg2, Key pos2) const {
  float v = 0.0f;
  if (held_[idx(pos)] || held_[idx(pos2)]) v += 1.0f;
  if (held_[idx(neg)] || held_[idx(neg2)]) v -= 1.0f;
  return v;
}

float Input::getAxis(std::string_view name) const {
  if (blocked_) return 0.0f;
  // An override beats the real source, for any name, but not the block above.
  if (auto it = axisOverride_.find(name); it != axisOverride_.end()) return it->second;
  // Ten pixels of movement read as 1.0.
  if (name == "Mouse X") return mouseDelta_.x * 0.1f;
  if (name == "Mouse Y") return mouseDelta_.y * 0.1f;
  if (name == "Mouse ScrollWheel") return scroll_ * 0.1f;
  if (name == "Horizontal") return horizontal_;
  if (name == "Vertical") return vertical_;
  return 0.0f;
}

// Skips the easing, so the key axes jump straight between -1, 0 and 1; other names fall through to
// getAxis.
float Input::getAxisRaw(std::string_view name) const {
  if (blocked_) return 0.0f;
  if (auto it = axisOverride_.find(name); it != axisOverride_.end()) return it->second;
  if (name == "Horizontal") return keyAxis(Key::A, Key::D, Key::LeftArrow, Key::RightArrow);
  if (name == "Vertical") return keyAxis(Key::S, Key::W, Key::DownArrow, Key::UpArrow);
  return getAxis(name);
}

bool Input::getButton(std::string_view name) const {
  // Needed because the mouse arrays are read directly below; getKey does its own check. An unknown
  // name reads as not pressed.
  if (blocked_) return false;
  if (name == "Fire1") return mouseHeld_[0] || getKey(Key::LeftControl);
  if (name == "Fire2") return mouseHeld_[1] || getKey(Key::LeftAlt);
  if (name == "Jump") return getKey(Key::Space);
  return false;
}
bool Input::getButtonDown(std::string_view name) const {
  if (blocked_) return false;
  if (name == "Fire1") return mouseDown_[0] || getKeyDown(Key::LeftControl);
  if (name == "Fire2") return mouseDown_[1] || getKeyDown(Key::LeftAlt);
  if (name == "Jump") return getKeyDown(Key::Space);
  return false;
}
bool Input::getButtonUp(std::string_view name) const {
  if (blocked_) return false;
  if (name == "Fire1") return mouseUp_[0] || getKeyUp(Key::LeftControl);
  if (name == "Fire2") return mouseUp_[1] || getKeyUp(Key::LeftAlt);
  if (name == "Jump") return getKeyUp(Key::Space);
  return false;
}

}  // namespace zv
