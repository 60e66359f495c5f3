// The desktop window: SDL2 with an OpenGL 3.3 core context, or an OpenGL ES
// 3.0 context through EGL (what phones have) when asked for or when the
// display offers no core context. Feeds SDL events
// to the engine's input, raises pause and focus events, and runs the loop in
// real time. Resizable; remembers its size in the data directory. Held
// upright (taller than wide) it pauses the game and shows a card asking to
// turn it to landscape. Keys of its
// own: F11 full screen, F12 screenshot into the data directory, F3 frame-time
// overlay, F1 inspector.
#pragma once

#include <filesystem>
#include <memory>
#include <functional>
#include <string>

#include "platform/app/inspector.hpp"

struct SDL_Window;

namespace zv {

class Engine;

class Window {
 public:
  // Which kind of GL context to ask for.
  enum class GlApi {
    Auto,  // desktop 3.3 core, else ES 3.0
    Es,    // ES 3.0 only
  };
  // nullptr (and `why`) when no display or no context of the kinds allowed
  // can be had.
  static std::unique_ptr<Window> open(const std::filesystem::path& dataDir, std::string& why,
                                      GlApi api = GlApi::Auto);
  ~Window();

  int width() const { return width_; }    // drawable pixels
  int height() const { return height_; }
  SDL_Window* sdl() const { return window_; }
  void* glContext() const { return gl_; }
  bool isEs() const { return es_; }  // the context is OpenGL ES

  // Connects to the engine: input polling, drawing hooks.
  void attach(Engine& engine);
  // Real-time loop until the window closes, `frames` or `seconds` pass.
  int run(Engine& engine, long frames, double seconds, const std::string& screenshot);
  // F9: the game saves the replay of what has been played so far.
  std::function<void()> saveReplay;
  // Polls SDL events into the engine's input; false once the window closed.
  bool pollEvents(Engine& engine);
  // Writes the frame being drawn as a PNG, after the GUI pass and before it
  // is presented; false (and a log line) on failure. Call it from presentHook
  // time, or use requestScreenshot().
  bool screenshot(Engine& engine, const std::string& path);
  // The frame now being drawn is written when it is presented.
  void requestScreenshot(std::string path) { pendingShot_ = std::move(path); }
  void toggleFullscreen();
  void setFullscreen(bool on);
  bool fullscreen() const;
  bool overlayShown() const { return overlay_; }
  bool inspectorShown() const { return inspector_; }
  void showOverlay(bool on) { overlay_ = on; }
  void showInspector(bool on) { inspector_ = on; }
  Inspector& inspector() { return inspectorWindow_; }

 private:
  Window() = default;
  void saveSize() const;
  void drawStoreNotice(Engine& engine) const;
  void drawTurnCard();

  SDL_Window* window_ = nullptr;
  void* gl_ = nullptr;
  int width_ = 1280, height_ = 720;
  bool es_ = false;
  bool closed_ = false;
  bool paused_ = false;  // minimised or hidden: the engine was told it is paused
  bool upright_ = false;  // taller than wide: the game waits under the turn card
  bool overlay_ = false;
  bool inspector_ = false;
  bool imgui_ = false;
  std::string pendingShot_;
  std::string contextNote_;  // logged once the engine is attached
  std::filesystem::path dataDir_;
  DevOverlay stats_;
  Inspector inspectorWindow_;
};

}  // namespace zv
