// A text label in DejaVu Sans (regular or bold). The game sets `text`; "\n"
// breaks lines, tabs advance to the next four-space stop, and long lines wrap
// at word boundaries inside the rectangle unless wrapping is off. Sizes are in
// canvas units, so labels scale with the screen like everything else. Labels
// do not take touches unless raycastTarget is set on them.
#pragma once

#include <string>

#include "platform/ui/graphic.hpp"

namespace zv {

class Text : public Graphic {
  ZV_COMPONENT(Text)
 public:
  Text();

  std::string text;
  int fontSize = 28;
  bool bold = false;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;          // false: lines run past the rect's right edge
  float lineSpacing = 1.0f;  // multiple of the font's line height
  bool shadow = true;        // a soft dark drop shadow keeps text readable over a busy picture
  bool bestFit = false;      // shrink (down to minFontSize) until the text fits its rect
  int minFontSize = 12;

  void draw(UiDrawContext& ctx, const Rect& rect, const Color& tint) const override;
};

// Text with tabs expanded to the next multiple of `tabWidth` columns (per line).
std::string expandTabs(const std::string& s, int tabWidth = 4);

}  // namespace zv
