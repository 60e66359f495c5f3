/*
 * Tells the player that the target is heading for his escape point, with a banner and an arrow.
 * start() looks up the target, his agent and the finish marker once; update() decides from them
 * whether he is escaping and how far he has to go. onGui() draws that state if visibleNow() allows
 * it, and arrowFor() does the placing in screen pixels with y running down.
 */
#include "core/escape_warning.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/game_keys.hpp"
#include "core/save_score.hpp"
#include "menus/levels_handler.hpp"
#include "platform/engine/engine.hpp"
#include "platform/nav/nav_mesh_agent.hpp"
#include "platform/object/register.hpp"
#include "platform/object/world.hpp"
#include "platform/render/camera.hpp"
#include "platform/ui/gui.hpp"
#include "rifle/hud_strokes.hpp"

ZV_REGISTER(EscapeWarning) {
  b.field("screen", &EscapeWarning::screen);
  b.field("escaping", &EscapeWarning::escaping);
  b.field("metresLeft", &EscapeWarning::metresLeft);
}

EscapeWarning::Arrow EscapeWarning::arrowFor(zv::Vec2 p, bool inFront, zv::Vec2 size, float margin) {
  Arrow a;
  const zv::Vec2 c = size * 0.5f;
  zv::Vec2 d = p - c;
  // Behind the view the projection mirrors: he is the other way.
  if (!inFront) d = -d;
  const bool inside = inFront && p.x >= margin && p.x <= size.x - margin && p.y >= margin && p.y <= size.y - margin;
  if (inside) {
    // dir keeps its default here; onGui() works out the running direction for a target in the
    // picture.
    a.at = p;
    a.onScreen = true;
    return a;
  }
  // A point at the very centre has no direction to normalize, so straight down is used.
  if (glm::length(d) < 1e-3f) d = {0.0f, 1.0f};
  a.dir = glm::normalize(d);
  // Out along the direction to the inset edge.
  const zv::Vec2 half = c - zv::Vec2(margin);
  // The distance along dir to each pair of edges; the smaller is the edge met first. On a 1000 by
  // 800 screen with margin 70, a target far to the right gives tx = 430 and lands at (930, 400). A
  // direction almost parallel to an edge pair gets 1e9, so the other axis decides.
  const float tx = std::abs(a.dir.x) > 1e-4f ? half.x / std::abs(a.dir.x) : 1e9f;
  const float ty = std::abs(a.dir.y) > 1e-4f ? half.y / std::abs(a.dir.y) : 1e9f;
  a.at = c + a.dir * std::min(tx, ty);
  return a;
}

void EscapeWarning::start() {
  const int n = LevelsHandler::lvl;
  // Several objects may carry the target's tag; the first with an agent is taken, so target_ and
  // agent_ belong to the same object.
  for (zv::GameObject* g : world().findAllWithTag(tags::target(n))) {
    if (auto* agent = g->getComponent<zv::NavMeshAgent>()) {
      target_ = g;
      agent_ = agent;
      break;
    }
  }
  if (zv::GameObject* f = world().findWithTag(tags::finish(n))) {
    // The position is copied once, so a finish marker that moves later is not followed. Without a
    // marker no warning appears.
    escape_ = f->transform().position();
    hasEscape_ = true;
  }
}

void EscapeWarning::update() {
  // Cleared every frame, so each early return below also switches the warning off. metresLeft
  // keeps its last value then and counts only while escaping is true.
  escaping = false;
  const zv::GameObject* t = target_.get();
  const zv::NavMeshAgent* agent = agent_.get();
  const SaveScore* ctl = SaveScore::ins.get();
  if (!hasEscape_ || !t || !agent || !t->activeInHierarchy() || (ctl && ctl->targethited)) return;
  if (SaveScore::completelevel || SaveScore::gameover) return;
  const zv::Vec3 to = agent->destination() - escape_;
  // Measured on the ground, ignoring height: a route ending 3 and 2 units off is about 3.6 away
  // and counts, being within 4.
  if (std::sqrt(to.x * to.x + to.z * to.z) > kNearEscape) return;
  escaping = true;
  const zv::Vec3 d = escape_ - t->transform().position();
  metresLeft = std::sqrt(d.x * d.x + d.z * d.z);
}

bool EscapeWarning::visibleNow() const {
  if (!escaping || SaveScore::ispaused) return false;
  // An unset screen does not hide the warning, nor does an unset cover below; only existing
  // objects are asked.
  if (const zv::GameObject* s = screen.get(); s && !s->activeInHierarchy()) return false;
  for (const zv::Ref<zv::GameObject>& c : covers)
    if (const zv::GameObject* g = c.get(); g && g->activeInHierarchy()) return false;
  return true;
}

void EscapeWarning::onGui() {
  if (!visibleNow()) return;
  const zv::Camera* cam = zv::Camera::main(world());
  const zv::GameObject* t = target_.get();
  if (!cam || !t) return;
  const zv::Vec2 size = zv::gui::screenSize();
  // The strength swings between 0.5 and 1, about once a second, on unscaled time so that slow
  // motion does not slow it.
  const float s = hud::scale();
  // A slow pulse, so it is seen without being stared at.
  const float pulse = 0.75f + 0.25f * std::sin(static_cast<float>(zv::engine().time().unscaledTime()) * 6.0f);
  const zv::Color red = zv::Color(1.0f, 0.25f, 0.18f, pulse);

  // Under the top bar and under the chase badge some missions show there.
  const zv::Rect band(size.x * 0.5f - 230.0f * s, 164.0f * s, 460.0f * s, 56.0f * s);
  zv::gui::drawTexture(band, zv::Sprite::rounded(10.0f), zv::palette::panel.withAlpha(0.8f));
  zv::gui::drawTexture(zv::Rect(band.x, band.y, 6.0f * s, band.height), zv::Sprite::of(zv::SpriteShape::Rect), red);
  zv::gui::Style st = zv::gui::boxStyle();
  st.alignment = zv::TextAnchor::MiddleCenter;
  st.wordWrap = false;
  st.bold = true;
  st.fontSize = 30.0f * s;
  st.textColor = red.withAlpha(1.0f);
  char line[64];
  std::snprintf(line, sizeof line, "%s  %d m", kText, static_cast<int>(std::lround(metresLeft)));
  zv::gui::label(band, line, st);

  // The arrow: over his head pointing the way he runs, or at the edge
  // pointing to him.
  const zv::Vec3 head = t->transform().position() + zv::Vec3(0.0f, 2.3f, 0.0f);
  const zv::Vec3 sp = cam->worldToScreenPoint(head);
  // The projected point alone does not tell front from back, so the side is taken from the view
  // direction. The y flip below turns the camera's upward screen axis into the GUI's downward one.
  const bool inFront = glm::dot(head - cam->transform().position(), cam->transform().forward()) > 0.0f;
  const Arrow a = arrowFor({sp.x, size.y - sp.y}, inFront, size, 70.0f * s);
  zv::Vec2 dir = a.dir;
  if (a.onScreen) {
    // Projecting a second point 3 units nearer the escape gives his run as seen on screen. If the
    // two fall within a pixel, as when he runs along the line of sight, the arrow points down.
    const zv::Vec3 ahead = cam->worldToScreenPoint(head + zv::normalized(escape_ - t->transform().position()) * 3.0f);
    const zv::Vec2 run = zv::Vec2(ahead.x, size.y - ahead.y) - a.at;
    dir = glm::length(run) > 1.0f ? glm::normalize(run) : zv::Vec2(0.0f, 1.0f);
  }
  const zv::Vec2 side{-dir.y, dir.x};
  const float len = 26.0f * s, w = 7.0f * s;
  // The tip lies 0.6 of the length ahead of the anchor and the tails 0.4 behind, so the arrowhead
  // sits roughly around it.
  const zv::Vec2 tip = a.at + dir * len * 0.6f;
  // A dark edge first, then the red.
  for (int pass = 0; pass < 2; ++pass) {
    const zv::Color c = pass == 0 ? zv::Color(0.0f, 0.0f, 0.0f, 0.5f) : red;
    const float ww = pass == 0 ? w + 3.0f * s : w;
    hud::stroke(tip - dir * len + side * len * 0.7f, tip, ww, c);
    hud::stroke(tip - dir * len - side * len * 0.7f, tip, ww, c);
  }
}
