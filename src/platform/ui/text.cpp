#include "platform/ui/text.hpp"

#include <algorithm>

#include "platform/object/register.hpp"
#include "platform/ui/ui_draw.hpp"

ZV_REGISTER_AS(zv::Text, "Text") {
  b.base<zv::Graphic>();
  b.field("text", &zv::Text::text);
  b.field("fontSize", &zv::Text::fontSize);
  b.field("bold", &zv::Text::bold);
  b.field("alignment", &zv::Text::alignment);
  b.field("wrap", &zv::Text::wrap);
  b.field("lineSpacing", &zv::Text::lineSpacing);
  b.field("shadow", &zv::Text::shadow);
  b.field("bestFit", &zv::Text::bestFit);
  b.field("minFontSize", &zv::Text::minFontSize);
}

namespace zv {

// Labels sit on buttons and panels that already take the touch; a label that
// took touches itself would only punch holes in the touch look behind it.
Text::Text() { raycastTarget = false; }

void Text::draw(UiDrawContext& ctx, const Rect& rect, const Color& tint) const {
  if (text.empty()) return;
  float minPx = bestFit ? static_cast<float>(std::min(minFontSize, fontSize)) * ctx.unit : 0.0f;
  uidraw::text(ctx, expandTabs(text), rect, static_cast<float>(fontSize) * ctx.unit, bold, alignment,
               color * tint, wrap, lineSpacing, shadow, minPx);
}

std::string expandTabs(const std::string& s, int tabWidth) {
  if (s.find('\t') == std::string::npos) return s;
  if (tabWidth < 1) tabWidth = 1;
  std::string out;
  out.reserve(s.size() + 8);
  int column = 0;
  for (char ch : s) {
    if (ch == '\t') {
      int spaces = tabWidth - column % tabWidth;
      out.append(static_cast<size_t>(spaces), ' ');
      column += spaces;
    } else {
      out.push_back(ch);
      if (ch == '\n') column = 0;
      // UTF-8 continuation bytes do not start a new column.
      else if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++column;
    }
  }
  return out;
}

}  // namespace zv
