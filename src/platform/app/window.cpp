#include "platform/app/window.hpp"

#include <SDL.h>
#include <backends/imgui_impl_sdl.h>
#include <epoxy/gl.h>
#include <imgui.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/input/sdl_keys.hpp"
#include "platform/render/screenshot.hpp"
#include "platform/services/device_services.hpp"
#include "platform/ui/imgui_layer.hpp"

namespace zv {

namespace {

bool isSoftwareGl() {
  const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  std::string name = r ? r : "";
  return name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos ||
         name.find("swrast") != std::string::npos;
}

// Asks for one kind of context. SDL picks GLX or EGL when it loads the GL
// library at window creation, from these settings: ES goes through EGL, the
// way it does on a phone.
void requestContext(bool es) {
  SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, es ? "1" : "0");
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

// glibc serves blocks from 128 kB up with maps of their own, given back
// when freed, but raises that bound to the size of every such block freed,
// up to 32 MB: once the first few are freed (a mission's meshes let go on
// the CPU once they are on the GPU, the driver's scratch) the big blocks of
// the GL driver and of mesh building come from the heap, whose pages stay
// with the game when they are freed. A software driver keeps its textures,
// buffers and binned triangles there, which made over 10 MB of a mission's
// peak. A fixed bound keeps every big block in a map of its own. It is 4 MB,
// not the 128 kB glibc starts at: a software driver takes and frees blocks
// of a few hundred kilobytes every frame, and from maps of their own each
// would be faulted in again every frame (a quarter more of the frame's time
// on the CPU, for 1-2 MB less at the peak). Fixing that bound also fixes
// the one for giving the heap's free top back at 128 kB, and the driver's
// blocks of a few hundred kilobytes that come and go at the top of the heap
// would have it shrunk and grown again on every draw: it keeps up to 4 MB.
void keepBigBlocksMapped() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 4 * 1024 * 1024);
#endif
}

}  // namespace

std::unique_ptr<Window> Window::open(const std::filesystem::path& dataDir, std::string& why, GlApi api) {
#if !defined(__ANDROID__)
  // On a desktop without a display server SDL would wait or fail slowly; a
  // phone always has its screen and sets neither variable.
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((!display || !*display) && (!wayland || !*wayland)) {
    why = "DISPLAY is not set";
    return nullptr;
  }
#endif
  keepBigBlocksMapped();
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    why = SDL_GetError();
    return nullptr;
  }
  // Four samples keep thin far-away edges (rooftops, poles, people through the
  // scope) from crawling. Software GL shades every sample and becomes several
  // times slower, so there it is off unless ZV_MSAA asks for a number.
  int samples = 4;
  bool chosen = false;
  if (const char* m = std::getenv("ZV_MSAA"); m && *m) {
    samples = std::clamp(std::atoi(m), 0, 8);
    chosen = true;
  }

  std::unique_ptr<Window> w(new Window());
  w->dataDir_ = dataDir;
  int ww = 1280, wh = 720;
  {
    std::ifstream in(dataDir / "window.txt");
    int a = 0, b = 0;
    if (in >> a >> b && a >= 320 && b >= 240 && a <= 8192 && b <= 8192) { ww = a; wh = b; }
  }
  std::vector<bool> kinds = api == GlApi::Es ? std::vector<bool>{true} : std::vector<bool>{false, true};
  std::string reasons;
  for (bool es : kinds) {
    if (w->gl_) break;
    requestContext(es);
    const char* kind = es ? "OpenGL ES 3.0" : "OpenGL 3.3 core";
    // With samples first, then without if the display cannot do them.
    for (int attempt = samples > 0 ? 0 : 1; attempt < 2 && !w->gl_; ++attempt) {
      SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, attempt == 0 ? 1 : 0);
      SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, attempt == 0 ? samples : 0);
      w->window_ = SDL_CreateWindow("Zarvenko", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ww, wh,
                                    SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
      if (!w->window_) {
        why = SDL_GetError();
        continue;
      }
      w->gl_ = SDL_GL_CreateContext(w->window_);
      if (!w->gl_) {
        why = std::string("no ") + kind + " context: " + SDL_GetError();
        SDL_DestroyWindow(w->window_);
        w->window_ = nullptr;
        continue;
      }
      SDL_GL_MakeCurrent(w->window_, w->gl_);
      if (attempt == 0 && !chosen && isSoftwareGl()) {
        SDL_GL_DeleteContext(w->gl_);
        SDL_DestroyWindow(w->window_);
        w->gl_ = nullptr;
        w->window_ = nullptr;
      }
    }
    if (!w->gl_) reasons += (reasons.empty() ? "" : "; ") + why;
    else w->es_ = es;
  }
  if (!w->gl_) {
    why = reasons;
    SDL_Quit();
    return nullptr;
  }
  SDL_GL_MakeCurrent(w->window_, w->gl_);
  if (const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION))) w->contextNote_ = std::string("GL context: ") + v;
  if (w->es_ && api == GlApi::Auto) w->contextNote_ += " (no desktop OpenGL 3.3 core context could be had)";
  SDL_GL_SetSwapInterval(1);
  SDL_GL_GetDrawableSize(w->window_, &w->width_, &w->height_);
  w->imgui_ = ImGuiLayer::init(w->window_, w->gl_);
  return w;
}

Window::~Window() {
  if (imgui_) ImGuiLayer::shutdown();
  if (gl_) SDL_GL_DeleteContext(gl_);
  if (window_) {
    saveSize();
    SDL_DestroyWindow(window_);
  }
  SDL_Quit();
}

void Window::saveSize() const {
  if (!window_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP)) return;
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  std::error_code ec;
  std::filesystem::create_directories(dataDir_, ec);
  std::ofstream out(dataDir_ / "window.txt");
  out << w << " " << h << "\n";
}

bool Window::fullscreen() const { return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP); }

void Window::setFullscreen(bool on) {
  if (!window_ || on == fullscreen()) return;
  // The windowed size is kept for the way back and the next start.
  if (on) saveSize();
  SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void Window::toggleFullscreen() { setFullscreen(!fullscreen()); }

// While the store cannot save, a line at the top of the screen says so: a
// player must not find out at the next start that the progress is gone.
void Window::drawStoreNotice(Engine& engine) const {
  const std::string& text = engine.prefs().notice();
  ImDrawList* draw = ImGuiLayer::drawList();
  if (text.empty() || !draw) return;
  float px = std::max(14.0f, static_cast<float>(height_) / 40.0f);
  ImFont* font = ImGuiLayer::font(px, true);
  if (!font) return;
  ImVec2 size = font->CalcTextSizeA(px, 1e9f, 0.0f, text.c_str());
  float pad = px * 0.4f;
  ImVec2 at((static_cast<float>(width_) - size.x) * 0.5f, pad);
  draw->AddRectFilled(ImVec2(at.x - pad, at.y - pad * 0.5f), ImVec2(at.x + size.x + pad, at.y + size.y + pad * 0.5f),
                      IM_COL32(120, 20, 20, 210), pad);
  draw->AddText(font, px, at, IM_COL32(255, 255, 255, 255), text.c_str());
}

void Window::attach(Engine& engine) {
  if (!contextNote_.empty()) engine.log().info(contextNote_);
  engine.input().setScreenSize({static_cast<float>(width_), static_cast<float>(height_)});
  engine.input().setMouseActsAsTouch(true);
  DeviceServices& devices = engine.service<DeviceServices>();
  devices.noteFullScreen(fullscreen());
  devices.fullScreenHook = [this](bool on) { setFullscreen(on); };
  engine.pollHook = [this, &engine] {
    if (!pollEvents(engine)) engine.requestQuit();
  };
  engine.beginDrawHook = [this] {
    glViewport(0, 0, width_, height_);
    glClearColor(0.53f, 0.70f, 0.86f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ImGuiLayer::beginFrame();
  };
  engine.presentHook = [this, &engine] {
    stats_.frame(engine.time().unscaledDeltaTime());
    if (ImGuiLayer::inFrame()) {
      if (overlay_) stats_.draw(engine);
      drawStoreNotice(engine);
      if (inspector_) inspectorWindow_.draw(engine, &inspector_);
    }
    ImGuiLayer::endFrame();
    if (!pendingShot_.empty()) {
      screenshot(engine, pendingShot_);
      pendingShot_.clear();
    }
    SDL_GL_SwapWindow(window_);
  };
}

bool Window::pollEvents(Engine& engine) {
  Input& in = engine.input();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (imgui_) ImGui_ImplSDL2_ProcessEvent(&e);
    // While the inspector is open, what it takes does not reach the game.
    bool uiMouse = inspector_ && imgui_ && ImGui::GetCurrentContext() && ImGui::GetIO().WantCaptureMouse;
    bool uiKeys = inspector_ && imgui_ && ImGui::GetCurrentContext() && ImGui::GetIO().WantCaptureKeyboard;
    switch (e.type) {
      case SDL_QUIT: closed_ = true; break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
          SDL_GL_GetDrawableSize(window_, &width_, &height_);
          in.setScreenSize({static_cast<float>(width_), static_cast<float>(height_)});
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          in.releaseAll();
          engine.setFocus(false);
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
          engine.setFocus(true);
        } else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_HIDDEN) {
          if (!paused_ && !upright_) engine.setPaused(true);
          paused_ = true;
        } else if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN) {
          // Restoring from maximised also says "restored": only a window
          // that was really sent away comes back from a pause.
          if (paused_ && !upright_) engine.setPaused(false);
          paused_ = false;
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        if (e.key.repeat) break;
        Key k = keyFromSdl(e.key.keysym.scancode);
        if (k == Key::F11 && e.type == SDL_KEYDOWN) {
          toggleFullscreen();
          DeviceServices& devices = engine.service<DeviceServices>();
          devices.noteFullScreen(fullscreen());
          devices.noteFullScreenChosen();
        }
        if (k == Key::F12 && e.type == SDL_KEYDOWN) {
          auto name = "screenshot-" + std::to_string(engine.time().frameCount()) + ".png";
          std::error_code ec;
          std::filesystem::create_directories(engine.options().dataDir, ec);
          requestScreenshot((engine.options().dataDir / name).string());
        }
        if (k == Key::F9 && e.type == SDL_KEYDOWN && saveReplay) saveReplay();
        if (k == Key::F3 && e.type == SDL_KEYDOWN) overlay_ = !overlay_;
        if (k == Key::F1 && e.type == SDL_KEYDOWN) inspector_ = !inspector_;
        if (uiKeys && e.type == SDL_KEYDOWN) break;
        if (upright_) break;  // the game waits under the turn card
        if (k != Key::None) in.keyEvent(k, e.type == SDL_KEYDOWN);
        break;
      }
      case SDL_MOUSEMOTION: {
        if (uiMouse || upright_) break;
        int ww = 1, wh = 1;
        SDL_GetWindowSize(window_, &ww, &wh);
        float sx = static_cast<float>(width_) / static_cast<float>(ww);
        float sy = static_cast<float>(height_) / static_cast<float>(wh);
        in.mouseMoved({e.motion.x * sx, static_cast<float>(height_) - e.motion.y * sy});
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if ((uiMouse && e.type == SDL_MOUSEBUTTONDOWN) || (upright_ && e.type == SDL_MOUSEBUTTONDOWN)) break;
        int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
        if (b >= 0) in.mouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
        break;
      }
      case SDL_MOUSEWHEEL:
        if (uiMouse || upright_) break;
        in.scrolled(static_cast<float>(e.wheel.y)); break;
      default: break;
    }
  }
  return !closed_;
}

bool Window::screenshot(Engine& engine, const std::string& path) {
  std::vector<unsigned char> px(static_cast<size_t>(width_) * height_ * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  if (!writePngFlipped(path, width_, height_, px)) {
    engine.log().error("could not write screenshot " + path);
    return false;
  }
  engine.log().info("screenshot written to " + path);
  return true;
}

// The game is laid out for landscape. A window held upright shows only this
// card: nothing of the game is drawn squeezed, and no box meets another.
void Window::drawTurnCard() {
  glViewport(0, 0, width_, height_);
  glClearColor(0.05f, 0.07f, 0.09f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  ImGuiLayer::beginFrame();
  if (ImDrawList* draw = ImGuiLayer::drawList()) {
    const float w = static_cast<float>(width_), h = static_cast<float>(height_);
    const float unit = w / 20.0f;
    const ImVec2 c(w * 0.5f, h * 0.42f);
    // A phone lying on its side, and the turn it takes to get there.
    const ImU32 accent = IM_COL32(255, 138, 61, 255), text = IM_COL32(236, 240, 244, 255);
    draw->AddRect(ImVec2(c.x - unit * 4.0f, c.y - unit * 2.2f), ImVec2(c.x + unit * 4.0f, c.y + unit * 2.2f), accent,
                  unit * 0.6f, 0, unit * 0.35f);
    draw->AddCircleFilled(ImVec2(c.x + unit * 3.2f, c.y), unit * 0.25f, accent);
    draw->PathArcTo(c, unit * 5.6f, -2.6f, -0.6f, 24);
    draw->PathStroke(text, 0, unit * 0.22f);
    const ImVec2 tip(c.x + unit * 5.6f * 0.825f, c.y - unit * 5.6f * 0.565f);
    draw->AddTriangleFilled(ImVec2(tip.x - unit * 0.9f, tip.y - unit * 0.3f), ImVec2(tip.x + unit * 0.5f, tip.y + unit * 0.9f),
                            ImVec2(tip.x + unit * 0.6f, tip.y - unit * 0.7f), text);
    auto centred = [&](const char* s, float px, bool bold, float y, ImU32 col) {
      if (ImFont* f = ImGuiLayer::font(px, bold)) {
        ImVec2 size = f->CalcTextSizeA(px, 1e9f, 0.0f, s);
        draw->AddText(f, px, ImVec2((w - size.x) * 0.5f, y), col, s);
      }
    };
    centred("TURN YOUR DEVICE", unit * 1.5f, true, h * 0.62f, text);
    centred("to landscape to play", unit * 1.0f, false, h * 0.62f + unit * 2.2f, IM_COL32(160, 170, 180, 255));
  }
  ImGuiLayer::endFrame();
}

int Window::run(Engine& engine, long frames, double seconds, const std::string& shot) {
  using clock = std::chrono::steady_clock;
  auto start = clock::now();
  auto last = start;
  long n = 0;
  while (!engine.quitRequested()) {
    auto now = clock::now();
    float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    double elapsed = std::chrono::duration<double>(now - start).count();
    bool lastFrame = (frames >= 0 && n + 1 >= frames) || (seconds >= 0 && elapsed >= seconds);
    if (height_ > width_) {
      // Upright: the game waits as if sent away, until the window is turned.
      if (!upright_) {
        upright_ = true;
        engine.input().releaseAll();
        if (!paused_) engine.setPaused(true);
      }
      if (!pollEvents(engine)) break;
      drawTurnCard();
      if (lastFrame && !shot.empty()) screenshot(engine, shot);
      SDL_GL_SwapWindow(window_);
      SDL_Delay(16);
      last = clock::now();
      ++n;
      if (lastFrame) break;
      continue;
    }
    if (upright_) {
      upright_ = false;
      if (!paused_) engine.setPaused(false);
    }
    if (lastFrame && !shot.empty()) requestScreenshot(shot);
    engine.step(n == 0 ? engine.options().frameTime : dt);
    ++n;
    if (lastFrame) break;
  }
  return 0;
}

}  // namespace zv
