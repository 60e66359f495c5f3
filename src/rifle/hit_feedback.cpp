#include "rifle/hit_feedback.hpp"

#include <algorithm>
#include <cmath>

#include "core/game_keys.hpp"
#include "core/save_score.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/engine/engine.hpp"
#include "platform/object/register.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/collider.hpp"
#include "platform/services/action_camera.hpp"
#include "platform/ui/gui.hpp"
#include "rifle/damage_manager.hpp"
#include "rifle/hit_base.hpp"
#include "rifle/hud_strokes.hpp"
#include "rifle/shot_tracer.hpp"

ZV_REGISTER(HitFeedback) {
  b.field("markerSeconds", &HitFeedback::markerSeconds);
  b.field("bannerSeconds", &HitFeedback::bannerSeconds);
  b.field("tracer", &HitFeedback::tracer);
  b.field("actionCamera", &HitFeedback::actionCamera);
}

namespace {

double realNow() { return zv::engine().time().unscaledTime(); }

// Far hits are what a sniper listens for, so the sound is only partly placed
// in the street: near enough to hear at three hundred metres.
void playHit(zv::World& world, const zv::AudioClipRef& clip, const zv::Vec3& at) {
  if (!clip) return;
  zv::GameObject& g = world.create("ImpactSound");
  g.transform().setPosition(at);
  auto& src = g.addComponent<zv::AudioSource>();
  src.clip = clip;
  src.spatialBlend = 0.35f;
  src.volume = 0.9f;
  src.play();
  world.destroy(g, clip->length() + 0.5f);
}

}  // namespace

bool HitFeedback::isPerson(const zv::GameObject& hit) {
  for (const zv::GameObject* g = &hit; g; g = g->parent()) {
    const std::string& tag = g->tag();
    if (tag == tags::other || tag.starts_with(tags::TargetPrefix)) return true;
    if (g->getComponent<DamageManager>() || g->getComponent<HitDamage>()) return true;
  }
  return false;
}

void HitFeedback::mark(HitMark m) {
  // A target's marker is not replaced by a lesser one from the same shot.
  if (mark_ == HitMark::Target && m == HitMark::Person && marker() == HitMark::Target) return;
  mark_ = m;
  markAt_ = realNow();
}

void HitFeedback::remember(const zv::GameObject& bullet, const zv::Vec3& point) {
  lastShot_.point = point;
  lastShot_.gameTime = zv::engine().time().time();
  lastShot_.path = tracer ? tracer->pathOf(bullet) : std::vector<zv::Vec3>{};
  if (lastShot_.path.empty() || zv::distance(lastShot_.path.back(), point) > 0.01f) lastShot_.path.push_back(point);
}

void HitFeedback::impact(const zv::RaycastHit& hit, const zv::GameObject& bullet, bool ownSound) {
  ++impacts_;
  const zv::GameObject* obj = hit.gameObject();
  const bool person = obj && isPerson(*obj);
  if (!ownSound) playHit(world(), person ? bodySound : surfaceSound, hit.point);
  if (!person) return;
  mark(HitMark::Person);
  remember(bullet, hit.point);
}

void HitFeedback::targetDown(const zv::GameObject& bullet, const zv::Vec3& point) {
  ++targetsDown_;
  mark(HitMark::Target);
  bannerLeft_ = bannerSeconds;
  remember(bullet, point);
}

HitMark HitFeedback::marker() const {
  if (mark_ == HitMark::None || markAt_ < 0.0) return HitMark::None;
  const double hold = mark_ == HitMark::Target ? markerSeconds * 2.0 : markerSeconds;
  return realNow() - markAt_ <= hold ? mark_ : HitMark::None;
}

bool HitFeedback::replaying() const {
  const zv::ActionCamera* cam = actionCamera.get();
  return cam && cam->phase() == zv::ShotPhase::Following;
}

bool HitFeedback::covered() const {
  if (SaveScore::ispaused) return true;
  for (const zv::Ref<zv::GameObject>& c : covers)
    if (const zv::GameObject* g = c.get(); g && g->activeInHierarchy()) return true;
  return false;
}

bool HitFeedback::bannerShowing() const { return bannerLeft_ > 0.0 && !covered() && !replaying(); }

void HitFeedback::update() {
  // The banner's time runs only while it can be seen: a kill camera's ride
  // behind the bullet comes first, the banner after it.
  if (bannerLeft_ > 0.0 && !replaying()) bannerLeft_ -= zv::engine().time().unscaledDeltaTime();
  // A result card ends it for good.
  if (bannerLeft_ > 0.0 && covered() && !SaveScore::ispaused) bannerLeft_ = 0.0;
}

void HitFeedback::onGui() {
  if (covered() || replaying()) return;
  const zv::Vec2 screen = zv::gui::screenSize();
  const zv::Vec2 c = screen * 0.5f;
  const float s = hud::scale();

  if (const HitMark m = marker(); m != HitMark::None) {
    const double hold = m == HitMark::Target ? markerSeconds * 2.0 : markerSeconds;
    const float fade = 1.0f - static_cast<float>((realNow() - markAt_) / hold);
    const bool target = m == HitMark::Target;
    // Four strokes on the diagonals, clear of the reticle's centre; the
    // target's are longer, thicker and red, inside a ring, so they differ by
    // shape as well as colour.
    const zv::Color col = target ? zv::Color(1.0f, 0.22f, 0.16f, fade) : zv::Color(1.0f, 1.0f, 1.0f, fade);
    const float r0 = (target ? 14.0f : 11.0f) * s, r1 = (target ? 36.0f : 24.0f) * s;
    const float w = (target ? 5.0f : 3.5f) * s;
    for (float dx : {-1.0f, 1.0f})
      for (float dy : {-1.0f, 1.0f}) {
        const zv::Vec2 d = glm::normalize(zv::Vec2(dx, dy));
        hud::stroke(c + d * r0, c + d * r1, w + 2.0f * s, zv::Color(0.0f, 0.0f, 0.0f, 0.45f * fade));
        hud::stroke(c + d * r0, c + d * r1, w, col);
      }
    if (target) {
      const float r = 46.0f * s;
      zv::gui::drawTexture(zv::Rect(c.x - r, c.y - r, 2.0f * r, 2.0f * r), zv::Sprite::of(zv::SpriteShape::Ring),
                           col);
    }
  }

  if (bannerShowing()) {
    const float fade = std::clamp(static_cast<float>(bannerLeft_) / 0.4f, 0.0f, 1.0f);
    // Below the top bar and the badges some missions hang under it.
    const zv::Rect r(c.x - 280.0f * s, screen.y * 0.25f, 560.0f * s, 92.0f * s);
    zv::gui::drawTexture(r, zv::Sprite::rounded(12.0f), zv::palette::panel.withAlpha(0.8f * fade));
    zv::gui::drawTexture(zv::Rect(r.x, r.y + r.height - 6.0f * s, r.width, 6.0f * s), zv::Sprite::of(zv::SpriteShape::Rect),
                         zv::palette::danger.withAlpha(fade));
    zv::gui::Style st = zv::gui::boxStyle();
    st.alignment = zv::TextAnchor::MiddleCenter;
    st.fontSize = 58.0f * s;
    st.bold = true;
    st.wordWrap = false;
    st.textColor = zv::palette::gold.withAlpha(fade);
    zv::gui::label(r, kBannerText, st);
  }
}
