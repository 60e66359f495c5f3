// Touches, the pointer, keys, and the named axes and buttons, as the game reads
// them during a frame. Sources (SDL events in a window, a script headless)
// feed raw events; beginFrame() turns them into this frame's state.
// Positions are pixels from the bottom-left corner of the screen, as phone
// engines report touches.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/keys.hpp"
#include "platform/math/math.hpp"

namespace zv {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };
const char* touchPhaseName(TouchPhase p);

struct Touch {
  int fingerId = 0;
  Vec2 position{0.0f};
  Vec2 deltaPosition{0.0f};
  float deltaTime = 0.0f;
  TouchPhase phase = TouchPhase::Began;
  int tapCount = 1;
};

class Input {
 public:
  // ---- what the game reads --------------------------------------------------
  // While blocked (a full-screen advert is on top) the game reads no touches,
  // keys, buttons or axes; the advert reads them through the `top...` calls.
  int touchCount() const { return blocked_ ? 0 : static_cast<int>(touches_.size()); }
  const Touch& getTouch(int i) const { return touches().at(static_cast<size_t>(i)); }
  const std::vector<Touch>& touches() const { return blocked_ ? noTouches_ : touches_; }

  bool getKey(Key k) const { return !blocked_ && held_[idx(k)]; }
  bool getKeyDown(Key k) const { return !blocked_ && down_[idx(k)]; }
  bool getKeyUp(Key k) const { return !blocked_ && up_[idx(k)]; }
  bool anyKeyDown() const;

  bool getMouseButton(int b) const { return !blocked_ && b >= 0 && b < 3 && mouseHeld_[b]; }
  bool getMouseButtonDown(int b) const { return !blocked_ && b >= 0 && b < 3 && mouseDown_[b]; }
  bool getMouseButtonUp(int b) const { return !blocked_ && b >= 0 && b < 3 && mouseUp_[b]; }
  Vec2 mousePosition() const { return mousePos_; }
  Vec2 mouseScrollDelta() const { return {0.0f, blocked_ ? 0.0f : scroll_}; }

  // "Mouse X", "Mouse Y", "Horizontal", "Vertical", "Mouse ScrollWheel".
  float getAxis(std::string_view name) const;
  float getAxisRaw(std::string_view name) const;
  // "Fire1", "Fire2", "Jump".
  bool getButton(std::string_view name) const;
  bool getButtonDown(std::string_view name) const;
  bool getButtonUp(std::string_view name) const;

  // ---- the layer on top of the game -----------------------------------------
  void setBlocked(bool blocked) { blocked_ = blocked; }
  bool blocked() const { return blocked_; }
  const std::vector<Touch>& topTouches() const { return touches_; }
  bool topKeyDown(Key k) const { return down_[idx(k)]; }
  bool topMouseButtonUp(int b) const { return b >= 0 && b < 3 && mouseUp_[b]; }
  bool topMouseButtonDown(int b) const { return b >= 0 && b < 3 && mouseDown_[b]; }

  Vec2 screenSize() const { return screen_; }
  void setScreenSize(Vec2 s) { screen_ = s; }

  // ---- sources --------------------------------------------------------------
  void keyEvent(Key k, bool pressed);
  void mouseMoved(Vec2 pos);  // bottom-left pixels
  void mouseButton(int b, bool pressed);
  void scrolled(float wheelSteps);
  // Raw touch events: down, move, up; phases are worked out per frame.
  void touchDown(int id, Vec2 pos);
  void touchMove(int id, Vec2 pos);
  void touchUp(int id, Vec2 pos);
  void touchCancel(int id);
  // Scripted phase for this frame only (a finger that does not move reports
  // Stationary on later frames by itself).
  void touchStationary(int id, Vec2 pos);
  // Holds an axis at a value until set again; NaN releases it.
  void setAxisOverride(std::string_view name, float value);
  // The mouse's left button also reports as touch 0 (desktop play).
  void setMouseActsAsTouch(bool on) { mouseAsTouch_ = on; }
  bool mouseActsAsTouch() const { return mouseAsTouch_; }

  // A replay being recorded hears every event above as an automation line
  // ("hold Space", "touch 0 begin 640 360").
  std::function<void(const std::string& line)> tap;

  // Turns this frame's raw events into state; `dt` is the unscaled frame time.
  void beginFrame(float dt);
  void releaseAll();

 private:
  // Only the outermost event is heard: a mouse button that also acts as
  // touch 0 is one line of a replay, not two.
  struct Heard {
    explicit Heard(Input& in) : in_(in), outer(in.tapDepth_++ == 0) {}
    ~Heard() { --in_.tapDepth_; }
    Input& in_;
    bool outer;
  };
  int tapDepth_ = 0;

  static size_t idx(Key k) { return static_cast<size_t>(k); }
  float keyAxis(Key neg, Key pos, Key neg2, Key pos2) const;

  static constexpr size_t kKeys = static_cast<size_t>(Key::Count);
  std::array<bool, kKeys> held_{}, down_{}, up_{};
  std::array<bool, kKeys> rawHeld_{}, pressedThisFrame_{}, releasedThisFrame_{};
  bool mouseHeld_[3] = {}, mouseDown_[3] = {}, mouseUp_[3] = {};
  bool rawMouse_[3] = {}, rawMouseDown_[3] = {}, rawMouseUp_[3] = {};
  Vec2 mousePos_{0.0f}, lastMousePos_{0.0f}, mouseDelta_{0.0f}, rawMousePos_{0.0f};
  float scroll_ = 0.0f, rawScroll_ = 0.0f;
  Vec2 screen_{1280.0f, 720.0f};
  bool mouseAsTouch_ = false;

  struct Finger {
    Vec2 pos{0.0f}, lastPos{0.0f};
    bool began = false, ended = false, cancelled = false, moved = false, reported = false, reportedEnd = false;
  };
  std::map<int, Finger> fingers_;
  std::vector<Touch> touches_;
  std::vector<Touch> noTouches_;
  bool blocked_ = false;
  std::map<std::string, float, std::less<>> axisOverride_;
  float horizontal_ = 0.0f, vertical_ = 0.0f;  // smoothed key axes
};

}  // namespace zv
