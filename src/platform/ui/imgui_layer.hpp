// The Dear ImGui layer that draws the UI in a window. Only the window uses it:
//
//   ImGuiLayer::init(sdlWindow, glContext);  // once, with the GL context current
//   engine.beginDrawHook = [] { ImGuiLayer::beginFrame(); ... };
//   engine.presentHook   = [] { ImGuiLayer::endFrame(); ... swap ... };
//   ImGuiLayer::shutdown();                  // before the GL context goes
//
// Between beginFrame and endFrame the retained UI and the immediate GUI add
// their shapes and texts to ImGui's draw lists; endFrame renders them over the
// 3D view. Headless, init is never called, there is no ImGui context, and
// nothing here touches ImGui.
#pragma once

struct SDL_Window;
struct ImDrawList;
struct ImFont;

namespace zv {

class ImGuiLayer {
 public:
  // Creates the context, the SDL2 and OpenGL3 back-ends and the font atlas
  // (DejaVu Sans regular and bold). False (with a log line) when it cannot.
  static bool init(SDL_Window* window, void* glContext);
  static void shutdown();
  // True between a successful init and shutdown.
  static bool active();
  // True between beginFrame and endFrame: drawing is possible.
  static bool inFrame();

  static void beginFrame();
  static void endFrame();

  // Where UI shapes go this frame (null outside a frame or headless).
  static ImDrawList* drawList();
  // The loaded face closest to `pixels` in size (the caller scales it).
  static ImFont* font(float pixels, bool bold);
};

}  // namespace zv
