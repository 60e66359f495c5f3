/*
 * Records where tracked bullets have been and draws a fading streak for each. A Flight begins in
 * track, gains at most one point a frame in update, and gets its goneAt stamp once the bullet
 * reference is empty. onGui asks streaks for screen segments, whose head is the live bullet or,
 * after it has gone, the last recorded point. Game time places a bullet between physics steps,
 * while fading and clean-up use unscaled time, so slow motion does not stretch them.
 */
#include "rifle/shot_tracer.hpp"

#include <algorithm>

#include "platform/engine/engine.hpp"
#include "platform/object/register.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/camera.hpp"
#include "platform/services/action_camera.hpp"
#include "platform/ui/gui.hpp"
#include "rifle/hud_strokes.hpp"

ZV_REGISTER(ShotTracer) {
  b.field("trailLength", &ShotTracer::trailLength);
  b.field("fadeSeconds", &ShotTracer::fadeSeconds);
  b.field("width", &ShotTracer::width);
}

namespace {

// A bullet flies far in a physics step; between steps the picture shows it
// where it is by now, as the action camera does.
zv::Vec3 seenAt(const zv::GameObject& bullet, zv::Vec3& dir) {
  const zv::Vec3 at = bullet.transform().position();
  const auto* rb = bullet.getComponent<zv::Rigidbody>();
  const zv::Vec3 v = rb ? rb->velocity() : zv::Vec3(0.0f);
  const float speed = zv::length(v);
  // Too slow to give a direction: dir keeps the caller's value, the way the bullet faced when it
  // was tracked.
  if (speed <= 1e-3f) return at;
  dir = v / speed;
  const zv::Time& t = zv::engine().time();
  // At 800 units a second, 0.01 s after the last physics step, the bullet is seen 8 units ahead of
  // its transform.
  return at + v * static_cast<float>(std::max(0.0, t.time() - t.fixedTime()));
}

}  // namespace

void ShotTracer::track(zv::GameObject& bullet) {
  // A finished trail that has faded is dropped here, not on every frame.
  const double now = zv::engine().time().unscaledTime();
  std::erase_if(flights_, [&](const Flight& f) { return f.goneAt >= 0.0 && now - f.goneAt > 5.0; });
  Flight f;
  f.bullet = &bullet;
  f.id = &bullet;
  f.dir = bullet.transform().forward();
  f.path.push_back(bullet.transform().position());
  flights_.push_back(std::move(f));
}

std::vector<zv::Vec3> ShotTracer::pathOf(const zv::GameObject& bullet) const {
  // The id is only compared, never followed, since the bullet behind it may no longer exist.
  for (const Flight& f : flights_)
    if (f.id == &bullet && (f.bullet.get() == &bullet || f.goneAt >= 0.0)) return f.path;
  return {};
}

void ShotTracer::sample(Flight& f) {
  zv::GameObject* b = f.bullet.get();
  if (!b) {
    if (f.goneAt < 0.0) f.goneAt = zv::engine().time().unscaledTime();
    return;
  }
  const zv::Vec3 at = b->transform().position();
  // A bullet that has moved no more than 0.01 units adds no point, so one at rest does not fill
  // the path.
  if (f.path.empty() || zv::distance(f.path.back(), at) > 0.01f) f.path.push_back(at);
  // The second point goes, not the first: streaks measures the distance flown from the front of
  // the path, which has to stay the muzzle.
  if (f.path.size() > 400) f.path.erase(f.path.begin() + 1);  // a bullet that flies for ever
}

void ShotTracer::update() {
  for (Flight& f : flights_) sample(f);
}

std::vector<ShotTracer::Streak> ShotTracer::streaks(const zv::Camera& cam) const {
  std::vector<Streak> out;
  if (const zv::ActionCamera* ac = actionCamera.get(); ac && ac->showingShot()) return out;
  const double now = zv::engine().time().unscaledTime();
  const zv::Vec3 eye = cam.transform().position();
  const zv::Vec3 fwd = cam.transform().forward();
  const float nearest = cam.effectiveNearClip() * 1.5f + 0.5f;
  const float screenH = cam.targetSize().y;
  for (const Flight& f : flights_) {
    float alpha = 1.0f;
    zv::Vec3 dir = f.dir;
    zv::Vec3 head;
    if (const zv::GameObject* b = f.bullet.get()) {
      head = seenAt(*b, dir);
    } else {
      if (f.goneAt < 0.0 || f.path.empty()) continue;
      // With fadeSeconds at 0.25, a trail whose bullet went 0.1 s ago has alpha 0.6.
      alpha = 1.0f - static_cast<float>(now - f.goneAt) / std::max(fadeSeconds, 0.01f);
      if (alpha <= 0.0f) continue;
      head = f.path.back();
    }
    const zv::Vec3 start = f.path.empty() ? head : f.path.front();
    const float flown = zv::distance(start, head);
    // Capping the length at the distance flown keeps a fresh bullet's tail from reaching back
    // behind the muzzle.
    zv::Vec3 tail = head - dir * std::min(trailLength, flown);
    // Only what lies in front of the lens is drawn: the trail is cut where it
    // comes nearer than the near plane.
    const float dh = glm::dot(head - eye, fwd), dt = glm::dot(tail - eye, fwd);
    if (dh < nearest) continue;
    // With dh 30, dt -10 and nearest 1, the tail moves 11/40 of the way to the head, which puts it
    // exactly at depth 1.
    if (dt < nearest) tail = tail + (head - tail) * ((nearest - dt) / std::max(dh - dt, 1e-4f));
    const zv::Vec3 h = cam.worldToScreenPoint(head), t = cam.worldToScreenPoint(tail);
    out.push_back({{h.x, screenH - h.y}, {t.x, screenH - t.y}, alpha});
  }
  return out;
}

void ShotTracer::onGui() {
  const zv::Camera* cam = zv::Camera::main(world());
  if (!cam) return;
  const float s = hud::scale();
  for (const Streak& k : streaks(*cam)) {
    // A soft glow under a hot core, thinning towards the tail.
    const zv::Vec2 mid = k.tail + (k.head - k.tail) * 0.6f;
    hud::stroke(k.tail, mid, width * s * 0.6f, color.withAlpha(0.5f * k.alpha));
    hud::stroke(mid, k.head, width * s, color.withAlpha(0.85f * k.alpha));
    hud::disc(k.head, width * s * 2.2f, color.withAlpha(0.6f * k.alpha));
    hud::disc(k.head, width * s * 0.9f, zv::Color(1.0f, 0.93f, 0.45f, k.alpha));
  }
}
