#include "platform/ui/imgui_layer.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include "platform/engine/engine.hpp"

namespace zv {

namespace {

struct LoadedFont {
  float pixels;
  bool bold;
  ImFont* font;
};

bool g_active = false;
bool g_inFrame = false;
bool g_es = false;
std::vector<LoadedFont> g_fonts;
GLuint g_glyphs = 0;

// Sizes the atlas is baked at; text in between is drawn from the next larger
// one scaled down, which stays crisp where scaling up would blur.
constexpr float kSizes[] = {16.0f, 24.0f, 34.0f, 48.0f, 72.0f};

void logLine(LogLevel level, const std::string& text) {
  if (Engine* e = Engine::currentOrNull()) e->log().write(level, text);
}

// The back-end uploads the glyph atlas as RGBA, four bytes a texel of which
// three are always white (2048 x 2048 for our ten faces: 16 MB in the
// driver), and the atlas keeps that copy, its one-channel source and the
// font files on the CPU for good. One channel swizzled to (1, 1, 1, a)
// samples exactly the same; once it is up, nothing reads the CPU copies.
void uploadGlyphs(ImGuiIO& io) {
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
  GLint lastTexture = 0, lastAlign = 4;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &lastTexture);
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &lastAlign);
  glGenTextures(1, &g_glyphs);
  glBindTexture(GL_TEXTURE_2D, g_glyphs);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
  glPixelStorei(GL_UNPACK_ALIGNMENT, lastAlign);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(lastTexture));
  io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(g_glyphs)));
  io.Fonts->ClearTexData();
  io.Fonts->ClearInputData();
}

}  // namespace

bool ImGuiLayer::init(SDL_Window* window, void* glContext) {
  if (g_active) return true;
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no layout file next to the game
  io.LogFilename = nullptr;
  io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;

  const std::filesystem::path dir = ZV_FONT_DIR;
  const std::filesystem::path regular = dir / "DejaVuSans.ttf";
  const std::filesystem::path bold = dir / "DejaVuSans-Bold.ttf";
  ImFontConfig cfg;
  cfg.OversampleH = 2;
  cfg.OversampleV = 1;
  cfg.PixelSnapH = false;
  // Latin-1 plus the few typographic signs the game's texts use.
  static const ImWchar ranges[] = {0x0020, 0x00FF, 0x2010, 0x2027, 0x2212, 0x2212, 0};
  g_fonts.clear();
  for (int b = 0; b < 2; ++b) {
    const auto& path = b ? bold : regular;
    if (!std::filesystem::exists(path)) {
      logLine(LogLevel::Warning, "UI font missing: " + path.string() + " (using the built-in font)");
      continue;
    }
    for (float px : kSizes)
      if (ImFont* f = io.Fonts->AddFontFromFileTTF(path.string().c_str(), px, &cfg, ranges))
        g_fonts.push_back({px, b == 1, f});
  }
  if (g_fonts.empty()) g_fonts.push_back({13.0f, false, io.Fonts->AddFontDefault()});

  // The back-end picks its shader dialect from this line; on a phone's (or
  // Mesa's) ES 3.0 context it must be the ES one.
  g_es = !epoxy_is_desktop_gl();
  const char* glsl = g_es ? "#version 300 es" : "#version 330 core";
  if (!ImGui_ImplSDL2_InitForOpenGL(window, glContext) || !ImGui_ImplOpenGL3_Init(glsl)) {
    logLine(LogLevel::Error, "UI: the ImGui back-ends did not start; the UI will not be drawn");
    ImGui::DestroyContext();
    g_fonts.clear();
    return false;
  }
  // The back-end would make its objects on the first frame, its RGBA atlas
  // with them; make them now and swap that atlas for ours before any draw.
  ImGui_ImplOpenGL3_CreateDeviceObjects();
  ImGui_ImplOpenGL3_DestroyFontsTexture();
  uploadGlyphs(io);
  g_active = true;
  return true;
}

void ImGuiLayer::shutdown() {
  if (!g_active) return;
  ImGui_ImplOpenGL3_Shutdown();
  if (g_glyphs) glDeleteTextures(1, &g_glyphs);
  g_glyphs = 0;
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
  g_fonts.clear();
  g_active = false;
  g_inFrame = false;
}

bool ImGuiLayer::active() { return g_active; }
bool ImGuiLayer::inFrame() { return g_inFrame; }

void ImGuiLayer::beginFrame() {
  if (!g_active) return;
  if (g_inFrame) ImGui::EndFrame();  // a frame that never presented
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  g_inFrame = true;
}

void ImGuiLayer::endFrame() {
  if (!g_active || !g_inFrame) return;
  g_inFrame = false;
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  // The distribution's back-end is built for desktop GL and also sets and
  // restores the polygon mode, which ES lacks: on ES those calls only raise
  // an error flag (nothing is drawn differently). Drop the flags here so the
  // renderer's own error checks see only its own mistakes.
  if (g_es)
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

ImDrawList* ImGuiLayer::drawList() { return g_inFrame ? ImGui::GetBackgroundDrawList() : nullptr; }

ImFont* ImGuiLayer::font(float pixels, bool bold) {
  ImFont* best = nullptr;
  float bestPx = 0.0f;
  for (const LoadedFont& f : g_fonts) {
    if (f.bold != bold && g_fonts.size() > 1) continue;
    bool fits = f.pixels >= pixels * 0.9f;
    bool bestFits = bestPx >= pixels * 0.9f;
    if (!best || (fits && (!bestFits || f.pixels < bestPx)) || (!fits && !bestFits && f.pixels > bestPx)) {
      best = f.font;
      bestPx = f.pixels;
    }
  }
  return best;
}

}  // namespace zv
