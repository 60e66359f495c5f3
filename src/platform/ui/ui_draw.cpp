/*
 * Turns UI shapes, pictures, polygons and text into ImGui draw-list commands. A caller takes a
 * context from current() and hands it to the uidraw functions. Those return early when there is no
 * list, convert the rectangle from layout pixels with y up to display units with y down through
 * box(), and, for sprites, let shape() choose the helper to run. The helpers use the list
 * unchecked, so that test belongs in the public functions. Later commands paint over earlier ones,
 * so the order of calls inside a helper is part of the picture.
 */
#include "platform/ui/ui_draw.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

#include <imgui.h>

#include "platform/engine/engine.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/imgui_layer.hpp"

namespace zv {

// The scale keeps its default of 1 unless both sizes are positive, which also avoids dividing by
// zero. A 1280x720 layout on a 2560x1440 display gives a toDisplay of {2, 2}.
UiDrawContext UiDrawContext::current(float unit) {
  UiDrawContext ctx;
  ctx.list = ImGuiLayer::drawList();
  ctx.unit = unit;
  if (Engine* e = Engine::currentOrNull()) ctx.screen = e->input().screenSize();
  if (ctx.list) {
    ImVec2 d = ImGui::GetIO().DisplaySize;
    if (ctx.screen.x > 0.0f && ctx.screen.y > 0.0f && d.x > 0.0f && d.y > 0.0f)
      ctx.toDisplay = {d.x / ctx.screen.x, d.y / ctx.screen.y};
  }
  return ctx;
}

namespace uidraw {

namespace {

constexpr float kPi = 3.14159265358979f;

// Clamps each channel to 0-1 before packing, so a tint product or a colour above 1 saturates.
ImU32 col(const Color& c) {
  auto u = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
  return ImGui::ColorConvertFloat4ToU32(ImVec4(u(c.r), u(c.g), u(c.b), u(c.a)));
}

// A rectangle in display coordinates (y down), with handy measures.
struct Box {
  ImVec2 mn, mx;
  float w, h;
  ImVec2 c;
  float r;  // half the shorter side
  ImVec2 at(float fx, float fy) const { return {mn.x + w * fx, mn.y + h * fy}; }
};

// Flips y as well as scaling: the rect's top edge (y + height) becomes the smaller display y. With
// a 720 high screen and scale 1, y = 20 and height = 100 give mn.y = 600 and mx.y = 700.
Box box(const UiDrawContext& ctx, const Rect& r) {
  Box b;
  b.mn = {r.x * ctx.toDisplay.x, (ctx.screen.y - r.y - r.height) * ctx.toDisplay.y};
  b.mx = {(r.x + r.width) * ctx.toDisplay.x, (ctx.screen.y - r.y) * ctx.toDisplay.y};
  b.w = b.mx.x - b.mn.x;
  b.h = b.mx.y - b.mn.y;
  b.c = {(b.mn.x + b.mx.x) * 0.5f, (b.mn.y + b.mx.y) * 0.5f};
  b.r = std::min(b.w, b.h) * 0.5f;
  return b;
}


void roundedFill(ImDrawList* dl, const Box& b, const Color& c, float radius, bool rim) {
  // A radius above half the shorter side is cut to that half, so a huge radius gives fully round
  // ends.
  float rr = std::min(radius, b.r);
  dl->AddRectFilled(b.mn, b.mx, col(c), rr);
  // A faint light rim and a darker lower edge give panels some depth without
  // any image files.
  if (rim && c.a > 0.05f) {
    dl->AddRect(b.mn, b.mx, col(Color{1.0f, 1.0f, 1.0f, 0.10f * c.a}), rr, 0, 1.5f);
  }
}

void crosshair(ImDrawList* dl, const Box& b, const Color& c) {
  // Sizes follow the radius, with a floor on the stroke so small crosshairs stay visible. R = 50
  // gives a gap of 14 and a stroke of 3.5.
  float R = b.r, gap = R * 0.28f, t = std::max(1.5f, R * 0.07f);
  const ImVec2 dirs[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  // The first pass lays a half-transparent black copy, 2 units thicker, under all four arms and
  // the dot; the second puts the colour on top, leaving a dark outline that shows on bright
  // backgrounds.
  for (int pass = 0; pass < 2; ++pass) {
    ImU32 k = pass == 0 ? col(Color{0.0f, 0.0f, 0.0f, 0.5f * c.a}) : col(c);
    float tt = pass == 0 ? t + 2.0f : t;
    for (const ImVec2& d : dirs)
      dl->AddLine({b.c.x + d.x * gap, b.c.y + d.y * gap}, {b.c.x + d.x * R, b.c.y + d.y * R}, k, tt);
    dl->AddCircleFilled(b.c, pass == 0 ? t + 1.0f : t * 0.75f, k, 12);
  }
}

void scopeMask(ImDrawList* dl, const Box& b, const Color& c) {
  float R = b.r * 0.98f;
  ImU32 black = col(Color{0.0f, 0.0f, 0.0f, c.a});
  dl->PushClipRect(b.mn, b.mx, true);
  // The area outside the lens is one very thick circle stroke. A stroke is centred on its radius,
  // so R + T/2 with thickness T covers R to R + T. T is the box diagonal, so the band reaches past
  // the corners: a 200x100 box has R = 49 and T of about 224, while its corners lie about 112 from
  // the centre. The clip rectangle cuts off the rest.
  float T = std::hypot(b.w, b.h);
  dl->AddCircle(b.c, R + T * 0.5f, black, 128, T);
  // The lens darkens towards its rim.
  dl->AddCircle(b.c, R - R * 0.03f, col(Color{0.0f, 0.0f, 0.0f, 0.55f * c.a}), 128, R * 0.06f);
  ImU32 line = col(Color{0.02f, 0.02f, 0.02f, 0.9f * c.a});
  float thin = std::max(1.0f, R * 0.004f), post = std::max(3.0f, R * 0.03f);
  dl->AddLine({b.c.x - R, b.c.y}, {b.c.x + R, b.c.y}, line, thin);
  dl->AddLine({b.c.x, b.c.y - R}, {b.c.x, b.c.y + R}, line, thin);
  // Thick posts run from the rim in to 42% of the radius on the left, right and bottom; the upper
  // arm stays thin.
  float inner = R * 0.42f;
  dl->AddLine({b.c.x - R, b.c.y}, {b.c.x - inner, b.c.y}, line, post);
  dl->AddLine({b.c.x + inner, b.c.y}, {b.c.x + R, b.c.y}, line, post);
  dl->AddLine({b.c.x, b.c.y + inner}, {b.c.x, b.c.y + R}, line, post);
  for (int i = 1; i <= 4; ++i) {
    // Four dots per arm divide the inner part into fifths. With R = 100, inner is 42 and they sit
    // at 8.4, 16.8, 25.2 and 33.6, so none lands on the centre or on the start of a post.
    float d = inner * i / 5.0f, dot = std::max(1.5f, R * 0.008f);
    dl->AddCircleFilled({b.c.x + d, b.c.y}, dot, line, 8);
    dl->AddCircleFilled({b.c.x - d, b.c.y}, dot, line, 8);
    dl->AddCircleFilled({b.c.x, b.c.y + d}, dot, line, 8);
    dl->AddCircleFilled({b.c.x, b.c.y - d}, dot, line, 8);
  }
  dl->AddCircleFilled(b.c, std::max(2.0f, R * 0.007f), col(Color{0.9f, 0.1f, 0.08f, c.a}), 12);
  dl->PopClipRect();
}

void bullet(ImDrawList* dl, const Box& b, const Color& tint) {
  // Brass case, copper tip, dark rim: readable at a few pixels wide.
  float x0 = b.mn.x + b.w * 0.22f, x1 = b.mn.x + b.w * 0.78f, bw = x1 - x0;
  float tipTop = b.mn.y + b.h * 0.04f, neck = b.mn.y + b.h * 0.36f, bottom = b.mx.y;
  // The tip reaches a little below the neck, and the case drawn next covers that end, so no gap
  // shows between them.
  dl->AddRectFilled({x0 + bw * 0.08f, tipTop}, {x1 - bw * 0.08f, neck + bw * 0.2f},
                    col(Color::rgb(0xc0703a) * tint), bw * 0.42f, ImDrawFlags_RoundCornersTop);
  dl->AddRectFilled({x0, neck}, {x1, bottom}, col(Color::rgb(0xd9a93f) * tint), bw * 0.12f);
  // The highlight is white and takes only the tint's alpha, so it fades with the icon but isn't
  // coloured by it.
  dl->AddRectFilled({x0, neck}, {x0 + bw * 0.28f, bottom}, col(Color{1.0f, 1.0f, 1.0f, 0.22f * tint.a}));
  dl->AddRectFilled({x0 - bw * 0.04f, bottom - b.h * 0.07f}, {x1 + bw * 0.04f, bottom},
                    col(Color::rgb(0x8a6320) * tint), bw * 0.06f);
}

void lock(ImDrawList* dl, const Box& b, const Color& c) {
  float s = std::min(b.w, b.h);
  // Centres a square in the box so the lock keeps its proportions in a wide or tall rect. Only mn,
  // w and h are changed, which is all at() reads; mx and r still describe the full box.
  Box q = b;
  q.mn = {b.c.x - s * 0.5f, b.c.y - s * 0.5f};
  q.w = q.h = s;
  // With y down, angles from pi to 2 pi trace the upper half circle. Its ends stop at 0.46, just
  // under the body's top edge at 0.44, so the body drawn afterwards hides them.
  dl->PathArcTo(q.at(0.5f, 0.46f), s * 0.24f, kPi, 2.0f * kPi, 20);
  dl->PathStroke(col(c), 0, s * 0.1f);
  dl->AddRectFilled(q.at(0.16f, 0.44f), q.at(0.84f, 0.94f), col(c), s * 0.08f);
  ImU32 hole = col(Color{0.0f, 0.0f, 0.0f, 0.55f * c.a});
  dl->AddCircleFilled(q.at(0.5f, 0.63f), s * 0.07f, hole, 12);
  dl->AddRectFilled(q.at(0.47f, 0.63f), q.at(0.53f, 0.8f), hole);
}

// Corners are fractions of the box, so the arrow stretches with it. Shapes other than left, right
// and up fall to the default, which points down.
void arrow(ImDrawList* dl, const Box& b, const Color& c, SpriteShape s) {
  ImVec2 p[3];
  switch (s) {
    case SpriteShape::ArrowLeft: p[0] = b.at(0.72f, 0.14f); p[1] = b.at(0.72f, 0.86f); p[2] = b.at(0.24f, 0.5f); break;
    case SpriteShape::ArrowRight: p[0] = b.at(0.28f, 0.14f); p[1] = b.at(0.76f, 0.5f); p[2] = b.at(0.28f, 0.86f); break;
    case SpriteShape::ArrowUp: p[0] = b.at(0.14f, 0.72f); p[1] = b.at(0.5f, 0.24f); p[2] = b.at(0.86f, 0.72f); break;
    default: p[0] = b.at(0.14f, 0.28f); p[1] = b.at(0.86f, 0.28f); p[2] = b.at(0.5f, 0.76f); break;
  }
  dl->AddTriangleFilled(p[0], p[1], p[2], col(c));
}

void coin(ImDrawList* dl, const Box& b, const Color& tint) {
  float R = b.r;
  dl->AddCircleFilled(b.c, R, col(Color::rgb(0xc8901c) * tint), 40);
  dl->AddCircleFilled(b.c, R * 0.82f, col(Color::rgb(0xf5c542) * tint), 40);
  dl->AddCircle(b.c, R * 0.66f, col(Color::rgb(0xd9a12a) * tint), 40, std::max(1.0f, R * 0.07f));
  dl->AddRectFilled({b.c.x - R * 0.11f, b.c.y - R * 0.38f}, {b.c.x + R * 0.11f, b.c.y + R * 0.38f},
                    col(Color::rgb(0xfff0b0) * tint), R * 0.1f);
}

void check(ImDrawList* dl, const Box& b, const Color& c) {
  ImVec2 pts[3] = {b.at(0.18f, 0.52f), b.at(0.42f, 0.76f), b.at(0.84f, 0.26f)};
  dl->AddPolyline(pts, 3, col(c), 0, std::max(2.0f, std::min(b.w, b.h) * 0.14f));
}

// Expects a non-null list and a box already in display units. Corner radii are in canvas units, so
// they are scaled by unit and then by the vertical display scale.
void shape(UiDrawContext& ctx, const Sprite& s, const Box& b, const Color& c) {
  ImDrawList* dl = ctx.list;
  float unitPx = ctx.unit * ctx.toDisplay.y;
  switch (s.shape) {
    case SpriteShape::Rect: dl->AddRectFilled(b.mn, b.mx, col(c)); break;
    case SpriteShape::RoundedPanel: roundedFill(dl, b, c, s.radius * unitPx, true); break;
    case SpriteShape::Circle: dl->AddCircleFilled(b.c, b.r, col(c), 48); break;
    case SpriteShape::Ring: {
      float t = std::max(2.0f, b.r * 0.09f);
      // The stroke is centred on its radius, so moving it in by half the thickness keeps the outer
      // edge on the box: b.r = 50 gives t = 4.5 and a radius of 47.75.
      dl->AddCircle(b.c, b.r - t * 0.5f, col(c), 48, t);
      break;
    }
    case SpriteShape::Crosshair: crosshair(dl, b, c); break;
    case SpriteShape::ScopeMask: scopeMask(dl, b, c); break;
    case SpriteShape::BulletIcon: bullet(dl, b, c); break;
    case SpriteShape::EnergyBar: {
      float rr = std::min(s.radius * unitPx, b.r);
      dl->AddRectFilled(b.mn, b.mx, col(c), rr);
      dl->AddRectFilled(b.mn, {b.mx.x, b.mn.y + b.h * 0.38f}, col(Color{1.0f, 1.0f, 1.0f, 0.2f * c.a}), rr,
                        ImDrawFlags_RoundCornersTop);
      break;
    }
    case SpriteShape::Lock: lock(dl, b, c); break;
    case SpriteShape::ArrowLeft:
    case SpriteShape::ArrowRight:
    case SpriteShape::ArrowUp:
    case SpriteShape::ArrowDown: arrow(dl, b, c, s.shape); break;
    case SpriteShape::Coin: coin(dl, b, c); break;
    case SpriteShape::Check: check(dl, b, c); break;
    case SpriteShape::Texture:
      // Texture id 0 means no picture, and nothing is drawn for it.
      if (s.texture)
        dl->AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(s.texture)), b.mn, b.mx,
                     ImVec2(s.uv0.x, s.uv0.y), ImVec2(s.uv1.x, s.uv1.y), col(c));
      break;
  }
}

}  // namespace

void sprite(UiDrawContext& ctx, const Sprite& s, const Rect& r, const Color& c) {
  if (!ctx.list || c.a <= 0.0f || r.width <= 0.0f || r.height <= 0.0f) return;
  shape(ctx, s, box(ctx, r), c);
}

void filledSprite(UiDrawContext& ctx, const Sprite& s, const Rect& r, const Color& c, FillMethod method,
                  int origin, float amount) {
  if (!ctx.list || c.a <= 0.0f || amount <= 0.0f) return;
  // A full amount needs no cut and takes the ordinary path, which also means the radial code below
  // handles less than one full turn.
  if (amount >= 1.0f) return sprite(ctx, s, r, c);
  Box b = box(ctx, r);
  if (method == FillMethod::Radial360) {
    // Clockwise from the top (origin 0) or from the bottom (origin 1).
    float start = (origin == 1 ? 0.5f : -0.5f) * kPi;
    float end = start + amount * 2.0f * kPi;
    // PathFillConvex needs a convex outline, and a pie wider than half a turn isn't one. The
    // sector is therefore built from slices of at most a quarter turn: amount 0.6 is 1.2 pi, drawn
    // as 0.5, 0.5 and 0.2 pi.
    float step = kPi * 0.5f;
    for (float a = start; a < end; a += step) {
      float e = std::min(a + step, end);
      ctx.list->PathLineTo(b.c);
      ctx.list->PathArcTo(b.c, b.r, a, e, 12);
      ctx.list->PathFillConvex(col(c));
    }
    return;
  }
  // Linear fills shrink a clip rectangle and draw the shape at full size inside it, so it is cut
  // rather than squeezed. For x from 100 to 300, amount 0.25 keeps 100-150 with origin 0 and
  // 250-300 with origin 1.
  ImVec2 mn = b.mn, mx = b.mx;
  if (method == FillMethod::Horizontal) {
    if (origin == 1) mn.x = b.mx.x - b.w * amount;
    else mx.x = b.mn.x + b.w * amount;
  } else {
    if (origin == 1) mx.y = b.mn.y + b.h * amount;  // from the top
    else mn.y = b.mx.y - b.h * amount;              // from the bottom
  }
  ctx.list->PushClipRect(mn, mx, true);
  shape(ctx, s, b, c);
  ctx.list->PopClipRect();
}

void texture(UiDrawContext& ctx, unsigned tex, const Rect& r, Vec2 uv0, Vec2 uv1, const Color& c, bool circular) {
  if (!ctx.list || !tex || c.a <= 0.0f) return;
  Box b = box(ctx, r);
  auto id = reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex));
  // Rounding by half the shorter side gives a circle only for a square rect; other rects get
  // rounded ends.
  if (circular) ctx.list->AddImageRounded(id, b.mn, b.mx, {uv0.x, uv0.y}, {uv1.x, uv1.y}, col(c), b.r);
  else ctx.list->AddImage(id, b.mn, b.mx, {uv0.x, uv0.y}, {uv1.x, uv1.y}, col(c));
}

void convexPolygon(UiDrawContext& ctx, const std::vector<Vec2>& points, const Color& c) {
  if (!ctx.list || points.size() < 3 || c.a <= 0.0f) return;
  std::vector<ImVec2> d;
  d.reserve(points.size());
  // Applies the same flip and scale as box(), point by point.
  for (Vec2 p : points) d.push_back({p.x * ctx.toDisplay.x, (ctx.screen.y - p.y) * ctx.toDisplay.y});
  ctx.list->AddConvexPolyFilled(d.data(), static_cast<int>(d.size()), col(c));
}

// Passing true intersects the new clip with the current one, so nested scopes can only narrow the
// area. The context is held by reference: it must outlive the scope, and its list must stay the
// same so that the push and pop match.
ClipScope::ClipScope(UiDrawContext& ctx, const Rect& r) : ctx_(ctx) {
  if (!ctx_.list) return;
  Box b = box(ctx_, r);
  ctx_.list->PushClipRect(b.mn, b.mx, true);
}

ClipScope::~ClipScope() {
  if (ctx_.list) ctx_.list->PopClipRect();
}

void text(UiDrawContext& ctx, std::string_view str, const Rect& r, float px, bool bold, TextAnchor align,
          const Color& c, bool wrap, float lineSpacing, bool shadow, float minPx) {
  if (!ctx.list || str.empty() || c.a <= 0.0f || px <= 0.0f) return;
  Box b = box(ctx, r);
  // Lines are pointer pairs into str, so no text is copied.
  struct Line { const char* s; const char* e; };
  std::vector<Line> lines;
  ImFont* font = nullptr;

  // Refills lines for one font size. It reads font through the capture, so font must be set before
  // each call.
  auto breakLines = [&](float size) {
    lines.clear();
    float scale = size / font->FontSize;
    const char* p = str.data();
    const char* end = p + str.size();
    while (true) {
      const char* nl = std::find(p, end, '\n');
      const char* s = p;
      if (wrap && b.w > 0.0f) {
        while (s < nl) {
          const char* brk = font->CalcWordWrapPositionA(scale, s, nl, b.w);
          if (brk <= s) {  // one glyph wider than the box: show it anyway
            // Steps over a whole UTF-8 character, whose continuation bytes look like 10xxxxxx, so
            // it is never split. Moving at least one byte also keeps the loop from running
            // forever.
            brk = s + 1;
            while (brk < nl && (static_cast<unsigned char>(*brk) & 0xC0) == 0x80) ++brk;
          }
          const char* e = brk;
          while (e > s && e[-1] == ' ') --e;
          lines.push_back({s, e});
          s = brk;
          while (s < nl && *s == ' ') ++s;
        }
        // An empty paragraph still adds a line, so blank lines take up height; a trailing newline
        // adds one too.
        if (p == nl) lines.push_back({p, p});
      } else {
        lines.push_back({p, nl});
      }
      if (nl == end) break;
      p = nl + 1;
    }
  };

  float size = px * ctx.toDisplay.y;
  float minSize = minPx * ctx.toDisplay.y;
  // Tries a size, wraps again and shrinks by 8%, at least 1 unit, until the height fits: 50 goes
  // to 46, then 42.32. The max() makes the size land exactly on minSize, which ends the loop even
  // if the text is still too tall. Without a minimum, the first pass is final.
  while (true) {
    font = ImGuiLayer::font(size, bold);
    if (!font) return;
    breakLines(size);
    float height = size * lineSpacing * static_cast<float>(lines.size());
    if (minSize <= 0.0f || height <= b.h || size <= minSize) break;
    size = std::max(minSize, size - std::max(1.0f, size * 0.08f));
  }

  float lh = size * lineSpacing;
  float total = lh * static_cast<float>(lines.size());
  // The anchor's value is read as a 3x3 grid, row by row from the top left: 4 gives column 1 and
  // row 1, the centre.
  int col3 = static_cast<int>(align) % 3, row3 = static_cast<int>(align) / 3;
  float y = row3 == 0 ? b.mn.y : row3 == 1 ? b.mn.y + (b.h - total) * 0.5f : b.mx.y - total;
  ImU32 fg = col(c);
  ImU32 sh = col(Color{0.0f, 0.0f, 0.0f, 0.6f * std::clamp(c.a, 0.0f, 1.0f)});
  float off = std::max(1.0f, size * 0.06f);
  for (const Line& l : lines) {
    if (l.e > l.s) {
      float w = font->CalcTextSizeA(size, FLT_MAX, 0.0f, l.s, l.e).x;
      float x = col3 == 0 ? b.mn.x : col3 == 1 ? b.c.x - w * 0.5f : b.mx.x - w;
      x = std::round(x);
      // Only the drawn position is rounded. y itself keeps its fraction, so rounding errors don't
      // add up over many lines.
      float yy = std::round(y);
      if (shadow) ctx.list->AddText(font, size, {x + off, yy + off}, sh, l.s, l.e);
      ctx.list->AddText(font, size, {x, yy}, fg, l.s, l.e);
    }
    y += lh;
  }
}

}  // namespace uidraw
}  // namespace zv
