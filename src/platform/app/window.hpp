// The desktop window: SDL2 with an OpenGL 3.3 core context. Feeds SDL events
// to the engine's input, raises pause and focus events, and runs the loop in
// real time. Resizable; remembers its size in the data directory.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

struct SDL_Window;

namespace zv {

class Engine;

class Window {
 public:
  // nullptr (and `why`) when no display or no GL 3.3 context can be had.
  static std::unique_ptr<Window> open(const std::filesystem::path& dataDir, std::string& why);
  ~Window();

  int width() const { return width_; }    // drawable pixels
  int height() const { return height_; }
  SDL_Window* sdl() const { return window_; }
  void* glContext() const { return gl_; }

  // Connects to the engine: input polling, drawing hooks.
  void attach(Engine& engine);
  // Real-time loop until the window closes, `frames` or `seconds` pass.
  int run(Engine& engine, long frames, double seconds, const std::string& screenshot);
  // Polls SDL events into the engine's input; false once the window closed.
  bool pollEvents(Engine& engine);
  // Writes the last drawn frame as a PNG; false (and a log line) on failure.
  bool screenshot(Engine& engine, const std::string& path);
  void toggleFullscreen();

 private:
  Window() = default;
  void saveSize() const;

  SDL_Window* window_ = nullptr;
  void* gl_ = nullptr;
  int width_ = 1280, height_ = 720;
  bool closed_ = false;
  std::filesystem::path dataDir_;
};

}  // namespace zv
