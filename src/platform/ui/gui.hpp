// The immediate-mode GUI for components' onGui pass: call these every pass to
// draw and to ask whether a button was pressed. Rectangles are pixels with y
// measured from the TOP of the screen, as immediate GUIs of game engines do.
// A button reports a press on the pass of the release, when the finger (or
// mouse) went down inside it and came up inside it; the first button called
// that pass under that finger takes it. Works headless: nothing is drawn, but
// buttons read touches and the mouse all the same.
#pragma once

#include <string_view>

#include "platform/ui/ui_types.hpp"

namespace zv::gui {

struct Style {
  float fontSize = 22.0f;  // pixels
  bool bold = false;
  TextAnchor alignment = TextAnchor::UpperLeft;
  Color textColor = palette::text;
  bool wordWrap = true;
};

Style labelStyle();   // upper-left, regular, wraps
Style buttonStyle();  // centred, bold
Style boxStyle();     // centred top, bold

// Tint multiplied into everything drawn after it (alpha fades a whole GUI).
void setColor(const Color& c);
Color color();

void label(const Rect& r, std::string_view text, const Style& style = labelStyle());
void box(const Rect& r, std::string_view text = {}, const Style& style = boxStyle());
bool button(const Rect& r, std::string_view text, const Style& style = buttonStyle());
void drawTexture(const Rect& r, const Sprite& sprite, const Color& tint = palette::white);
void drawTexture(const Rect& r, unsigned glTexture, const Color& tint = palette::white);

// Pixels of the screen, for centring (same as the input's screen size).
Vec2 screenSize();

}  // namespace zv::gui
