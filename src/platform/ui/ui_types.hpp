// Plain values the UI toolkit shares: colours and the game's palette, screen
// rectangles, text alignment and sprites (procedural shapes or GL textures).
#pragma once

#include <cstdint>

#include "platform/math/math.hpp"

namespace zv {

// Straight (not premultiplied) RGBA, each 0-1. Alpha below 0 draws as fully
// transparent; fades are allowed to overshoot.
struct Color {
  float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
  static constexpr Color rgb(uint32_t hex, float alpha = 1.0f) {
    return {((hex >> 16) & 0xff) / 255.0f, ((hex >> 8) & 0xff) / 255.0f, (hex & 0xff) / 255.0f, alpha};
  }
  constexpr Color withAlpha(float alpha) const { return {r, g, b, alpha}; }
  constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  constexpr bool operator==(const Color&) const = default;
};

// The game's own colours: dark translucent panels, a warm accent, strong text.
namespace palette {
inline constexpr Color white{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color clear{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Color black{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color panel = Color::rgb(0x12161c, 0.82f);       // panels and dialogs
inline constexpr Color panelLight = Color::rgb(0x27303b, 0.88f);  // cards, rows inside panels
inline constexpr Color accent = Color::rgb(0xf29a2e);             // primary buttons, highlights
inline constexpr Color accentDark = Color::rgb(0xb86a14);
inline constexpr Color text = Color::rgb(0xf4f1ea);
inline constexpr Color textDim = Color::rgb(0xa9b0b8);
inline constexpr Color danger = Color::rgb(0xd9443a);
inline constexpr Color success = Color::rgb(0x5cbf5a);
inline constexpr Color energy = Color::rgb(0x43c6e8);
inline constexpr Color gold = Color::rgb(0xf5c542);
}  // namespace palette

// A screen rectangle in pixels. Retained UI measures y from the bottom (as
// touches do); the immediate-mode GUI (gui.hpp) measures y from the top.
struct Rect {
  float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;

  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
  static constexpr Rect fromMinMax(Vec2 mn, Vec2 mx) { return {mn.x, mn.y, mx.x - mn.x, mx.y - mn.y}; }
  constexpr Vec2 min() const { return {x, y}; }
  constexpr Vec2 max() const { return {x + width, y + height}; }
  constexpr Vec2 size() const { return {width, height}; }
  constexpr Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // Edges included, so a touch on the border of a button counts.
  constexpr bool contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  constexpr bool operator==(const Rect&) const = default;
};

// Where text sits inside its rectangle.
enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

// Pictures the UI can draw without any image file, plus GL textures.
enum class SpriteShape {
  Rect,          // plain filled rectangle
  RoundedPanel,  // filled rectangle with rounded corners (radius in canvas units)
  Circle,        // filled disc fitted into the rect
  Ring,          // circle outline (touch pad, knob)
  Crosshair,     // four ticks and a centre dot
  ScopeMask,     // black outside a circle, reticle lines and mil dots inside
  BulletIcon,    // one cartridge, standing up
  EnergyBar,     // one rounded cell of the energy row
  Lock,          // padlock
  ArrowLeft, ArrowRight, ArrowUp, ArrowDown,
  Coin,
  Check,         // tick mark (toggles)
  Texture,       // a GL texture id (render textures such as the mini-map)
};

struct Sprite {
  SpriteShape shape = SpriteShape::Rect;
  unsigned texture = 0;            // GL texture name when shape is Texture
  Vec2 uv0{0.0f, 0.0f}, uv1{1.0f, 1.0f};
  float radius = 14.0f;            // corner radius of RoundedPanel / EnergyBar, canvas units
  Vec2 size{64.0f, 64.0f};         // the picture's own size in pixels (drawn "at its own size")

  static Sprite of(SpriteShape s, Vec2 ownSize = {64.0f, 64.0f}) {
    Sprite sp;
    sp.shape = s;
    sp.size = ownSize;
    return sp;
  }
  static Sprite rounded(float radius) {
    Sprite sp;
    sp.shape = SpriteShape::RoundedPanel;
    sp.radius = radius;
    return sp;
  }
  // Render targets come out bottom-up; flipY shows them the right way round.
  static Sprite fromTexture(unsigned glTexture, Vec2 ownSize, bool flipY = true) {
    Sprite sp;
    sp.shape = SpriteShape::Texture;
    sp.texture = glTexture;
    sp.size = ownSize;
    if (flipY) { sp.uv0 = {0.0f, 1.0f}; sp.uv1 = {1.0f, 0.0f}; }
    return sp;
  }
  bool operator==(const Sprite&) const = default;
};

}  // namespace zv
