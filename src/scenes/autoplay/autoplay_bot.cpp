/*
 * Plays one mission through simulated touches, as a state machine that update() moves on frame by
 * frame: intro, briefing, a coarse turn, scope, zoom, breath, then aiming and firing until a
 * result panel shows. While it aims, pickTarget() chooses the person, aimPoint() leads him,
 * steer() drags the pad finger towards that point and lineClear() must agree before the fire
 * button is tapped. The plan bends these choices, so the same path serves winning and losing on
 * purpose. finish() takes effect once, composes the result line and can quit the engine.
 */
#include "scenes/autoplay/autoplay_bot.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/game_keys.hpp"
#include "core/missions.hpp"
#include "core/save_score.hpp"
#include "menus/levels_handler.hpp"
#include "platform/app/app.hpp"
#include "platform/engine/engine.hpp"
#include "platform/input/input.hpp"
#include "platform/nav/nav_mesh_agent.hpp"
#include "platform/object/register.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/camera.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/toggle.hpp"
#include "rifle/fps_controller.hpp"
#include "rifle/fps_input_controller.hpp"
#include "rifle/damage_manager.hpp"
#include "rifle/gun.hpp"

namespace {

// Pass these constants themselves to byPath(): its cache compares the pointers, not the text, so
// an equal path in another string could get an entry of its own.
constexpr const char* kSkip = "/MissionCanvas/SkipButton";
constexpr const char* kStart = "/MissionCanvas/InstructionPanel/Card/StartMissionButton";
constexpr const char* kFire = "/MissionCanvas/GameplayPanel/ShootButton";
constexpr const char* kScope = "/RigCanvas/ZoomButton";
constexpr const char* kBreath = "/RigCanvas/BreathToggle";
constexpr const char* kZoomSlider = "/RigCanvas/ZoomSliding/ZoomSlider";
constexpr const char* kTimeUpOk = "/MissionCanvas/TimeUpPanel/Card/OkButton";
constexpr const char* kWon = "/MissionCanvas/CompletePanel";
constexpr const char* kLost = "/MissionCanvas/GameOverPanel";

constexpr int kPadFinger = 1;
constexpr int kTapFinger = 2;
// Chest height on a standing person.
constexpr float kChest = 1.3f;

// Degrees from +z towards +x: (0,0,1) gives 0 and (1,0,0) gives 90. The length of the vector does
// not matter.
float yawOf(const zv::Vec3& d) { return std::atan2(d.x, d.z) * zv::kRad2Deg; }
float pitchOf(const zv::Vec3& d) { return std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * zv::kRad2Deg; }

// The tagged object a collider belongs to: the collider's own object or the
// nearest parent with a tag.
const zv::GameObject* taggedOwner(const zv::GameObject* g) {
  for (; g; g = g->parent())
    if (g->tag() != tags::Untagged && !g->tag().empty()) return g;
  return nullptr;
}

// ZV_BOT_DEBUG in the environment traces the bot's phases and aim on stderr.
bool botDebug() {
  static const bool on = std::getenv("ZV_BOT_DEBUG") != nullptr;
  return on;
}

bool isPersonTag(const std::string& tag) { return tag == tags::other || tag.starts_with(tags::TargetPrefix); }

}  // namespace

// Mission 4, lost for "time up" after 61.04 seconds without a shot, gives "Mission 4: lost (time
// up) in 61.0 s, 0 shots". An overlong reason cuts the line short.
std::string AutoplayBot::formatResult(int mission, bool won, const std::string& reason, double seconds, int shots) {
  char buf[256];
  // The line keeps one form whatever the count, so scripts can read it.
  if (won) std::snprintf(buf, sizeof buf, "Mission %d: won in %.1f s, %d shots", mission, seconds, shots);
  else
    std::snprintf(buf, sizeof buf, "Mission %d: lost (%s) in %.1f s, %d shots", mission, reason.c_str(), seconds,
                  shots);
  return buf;
}

void AutoplayBot::start() {
  // The bot has its own generator, seeded from the run's (1 becomes 7936), so a run seed gives the
  // same intro wait each time and the shared sequence is left alone.
  rng_.setSeed(zv::random().seed() * 7919u + 17u);
  // Some runs sit through the whole intro, the others skip it part way.
  introWait_ = rng_.value() < 0.34f ? 1e9f : rng_.range(1.5f, 5.0f);
  if (skipIntroAfter >= 0.0f) introWait_ = skipIntroAfter;
  phaseStart_ = zv::gameTime().time();
  startedAt_ = phaseStart_;
}

namespace {

// Whether `g` still stands at `path` ("/Root/Child/..."), by the names of
// it and its parents.
bool standsAt(const zv::GameObject& g, std::string_view path) {
  // Names are matched from the leaf up: for "/MissionCanvas/SkipButton" the object must be
  // SkipButton and its parent MissionCanvas. A further parent meets an empty path and fails, and
  // so does a path with names left over.
  const zv::GameObject* at = &g;
  while (at) {
    const size_t cut = path.rfind('/');
    if (cut == std::string_view::npos || path.substr(cut + 1) != at->name()) return false;
    path = path.substr(0, cut);
    at = at->parent();
  }
  return path.empty();
}

}  // namespace

zv::GameObject* AutoplayBot::byPath(const char* path) {
  // The screens the bot watches are built once with the scene: each is
  // looked up again only once the one found before went or moved.
  for (auto& [p, ref] : byPath_)
    if (p == path) {
      if (zv::GameObject* g = ref.get(); g && standsAt(*g, path)) return g;
      zv::GameObject* g = world().findPath(path);
      ref = g;
      return g;
    }
  zv::GameObject* g = world().findPath(path);
  byPath_.emplace_back(path, zv::Ref<zv::GameObject>(g));
  return g;
}

bool AutoplayBot::visible(const char* path) {
  const zv::GameObject* g = byPath(path);
  return g && g->activeInHierarchy();
}

// Only presses; update() lifts the finger next time. A missing object or a tap still down makes it
// do nothing.
void AutoplayBot::tap(const char* path) {
  zv::GameObject* g = byPath(path);
  if (!g || tapFinger_ >= 0) return;
  tapAt_ = zv::uiScreenRect(*g).center();
  zv::input().touchDown(kTapFinger, tapAt_);
  tapFinger_ = kTapFinger;
}

// Clears `owed_` too, because moves booked for a finger that has gone must not count as pending
// turn for the next one.
void AutoplayBot::liftFinger() {
  if (!fingerDown_) return;
  zv::input().touchUp(kPadFinger, finger_);
  fingerDown_ = false;
  owed_ = zv::Vec2(0.0f);
}

zv::GameObject* AutoplayBot::pickTarget() {
  const int n = LevelsHandler::lvl;
  SaveScore* ctl = SaveScore::ins.get();
  if (plan == BotPlan::ShootBystander) {
    if (zv::GameObject* t = target_.get(); t && t->activeInHierarchy()) return t;
    // The nearest bystander standing clear in the view.
    zv::Camera* cam = zv::Camera::main(world());
    zv::GameObject* best = nullptr;
    float bestD = 1e9f;
    for (zv::GameObject* g : world().findAllWithTag(tags::other)) {
      // The distance is compared before lineClear(), so rays are cast only for somebody nearer
      // than the best so far.
      if (!g->getComponent<zv::NavMeshAgent>() || !cam) continue;
      const zv::Vec3 p = g->transform().position() + zv::Vec3(0, kChest, 0);
      const float d = zv::distance(cam->transform().position(), p);
      if (d < bestD && lineClear(*cam, *g, p)) {
        bestD = d;
        best = g;
      }
    }
    target_ = best;
    return best;
  }
  // Armed men first (the gunmen and the guards): the one nearest the view,
  // kept until he is down.
  if (zv::GameObject* man = pickArmedMan()) {
    target_ = man;
    return man;
  }
  // With the first man down, a mission with a second man goes for him.
  if (const Mission* m = missions::find(n); m && !m->secondTargetTag.empty() && ctl && ctl->targethited) {
    target_ = world().findWithTag(m->secondTargetTag);
    return target_.get();
  }
  target_ = world().findWithTag(tags::target(n));
  return target_.get();
}

zv::GameObject* AutoplayBot::pickArmedMan() {
  auto alive = [](const zv::GameObject* g) {
    const DamageManager* dm = g ? g->getComponent<DamageManager>() : nullptr;
    return dm && !dm->dead() && g->activeInHierarchy();
  };
  // Staying with a living target keeps the aim from jumping between two men whose angles are
  // nearly equal.
  if (zv::GameObject* t = target_.get(); t && alive(t)) return t;
  zv::Camera* cam = zv::Camera::main(world());
  if (!cam) return nullptr;
  const zv::Vec3 eye = cam->transform().position();
  const zv::Vec3 fwd = cam->transform().forward();
  zv::GameObject* best = nullptr;
  float bestAngle = 1e9f;
  // Only the list is cached. Whether a man is alive and active is tested below at each call, so
  // deaths need no rebuild.
  if (armedMenVersion_ != world().componentsVersion()) {
    armedMenVersion_ = world().componentsVersion();
    armedMen_.clear();
    for (DamageManager* dm : world().findObjectsOfType<DamageManager>(true)) armedMen_.emplace_back(dm);
  }
  for (const zv::Ref<DamageManager>& ref : armedMen_) {
    DamageManager* dm = ref.get();
    if (!dm) continue;
    zv::GameObject& g = dm->gameObject();
    if (!alive(&g)) continue;
    const zv::Vec3 to = zv::normalized(g.transform().position() + zv::Vec3(0, kChest, 0) - eye);
    // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN and
    // the man would lose every comparison.
    const float angle = std::acos(zv::clamp(glm::dot(to, fwd), -1.0f, 1.0f)) * zv::kRad2Deg;
    if (angle < bestAngle) {
      bestAngle = angle;
      best = &g;
    }
  }
  return best;
}

// Call it once a frame: the velocity comes from the distance moved since the last call, so a
// second call in the same frame would pull it towards zero.
zv::Vec3 AutoplayBot::aimPoint(zv::GameObject& t, float seconds) {
  const zv::Vec3 p = t.transform().position();
  if (haveVel_ && &t == target_.get()) {
    // A fifth of the new measurement is taken in each time, which evens out jerks: a man setting
    // off at 1.5 m/s is booked at 0.3, then 0.54. The floor avoids dividing by zero when time
    // stands still.
    targetVel_ = zv::lerp(targetVel_, (p - lastTargetPos_) / std::max(zv::gameTime().deltaTime(), 1e-4f), 0.2f);
  } else {
    targetVel_ = zv::Vec3(0.0f);
  }
  lastTargetPos_ = p;
  haveVel_ = true;
  zv::Vec3 at = p + zv::Vec3(0, kChest, 0);
  if (plan == BotPlan::AlarmAndWait) at = p + zv::Vec3(2.5f, 0.05f, 2.5f);  // the ground beside him
  return at + targetVel_ * seconds;
}

// Whether a shot at `point` would do what the plan wants. The rays begin a metre in front of the
// eye, and hit distances count from there.
bool AutoplayBot::lineClear(zv::Camera& cam, zv::GameObject& t, const zv::Vec3& point) {
  const zv::Vec3 from = cam.transform().position();
  const zv::Vec3 dir = zv::normalized(point - from);
  zv::RaycastHit hit;
  if (!zv::Physics::raycast(from + dir * 1.0f, dir, hit, 2000.0f, zv::layers::kDefaultRaycast,
                            zv::QueryTriggers::Ignore))
    return plan == BotPlan::WasteBullets;
  const zv::GameObject* owner = taggedOwner(hit.gameObject());
  if (plan == BotPlan::AlarmAndWait) {
    // The ground, not a person, and near the point.
    return !(owner && isPersonTag(owner->tag())) && zv::distance(hit.point, point) < 2.0f;
  }
  if (owner != &t) {
    // An armed man may wear his parts as triggers (so his own mover does not
    // trip over them): the nearest solid thing must lie beyond his part.
    if (!t.getComponent<DamageManager>()) return false;
    // Example: a wall is the first solid hit at 50 m. His arm as a trigger at 49.6 m makes the
    // shot good; at 50.4 m it lies beyond the ray's end, `mine` stays -1 and the wall blocks.
    float mine = -1.0f;
    for (const zv::RaycastHit& h : zv::Physics::raycastAll(from + dir * 1.0f, dir, hit.distance + 0.01f,
                                                           zv::layers::kDefaultRaycast, zv::QueryTriggers::Collide)) {
      for (const zv::GameObject* g = h.gameObject(); g; g = g->parent())
        if (g == &t) {
          if (mine < 0.0f || h.distance < mine) mine = h.distance;
          break;
        }
    }
    if (mine < 0.0f || mine > hit.distance) return false;
  }
  if (plan != BotPlan::Win) return true;
  // A bullet flies on for a while after it touches its man: nobody innocent
  // may stand in its way behind him either.
  for (const zv::RaycastHit& h : zv::Physics::raycastAll(from + dir * 1.0f, dir, hit.distance + 260.0f,
                                                         zv::layers::kDefaultRaycast, zv::QueryTriggers::Collide)) {
    const zv::GameObject* o = taggedOwner(h.gameObject());
    if (o && o->tag() == tags::other && o->getComponent<zv::NavMeshAgent>()) return false;
  }
  return true;
}

// Call once a frame. The angle returned was measured before this call's drag, so the effect shows
// only in later calls. Without a rig or its controllers nothing is dragged.
float AutoplayBot::steer(zv::Camera& cam, const zv::Vec3& dir) {
  const zv::Vec3 fwd = cam.transform().forward();
  const float eyaw = zv::deltaAngle(yawOf(fwd), yawOf(dir));
  const float epitch = pitchOf(dir) - pitchOf(fwd);
  const float err = std::sqrt(eyaw * eyaw + epitch * epitch);

  zv::GameObject* rig = rig_.get();
  if (!rig || !rig->activeInHierarchy() || rig->name() != names::Player) {
    rig = world().find(names::Player);
    rig_ = rig;
  }
  FPSController* look = rig ? rig->getComponent<FPSController>() : nullptr;
  FPSInputControllerMobile* pad = rig ? rig->getComponent<FPSInputControllerMobile>() : nullptr;
  if (!look || !pad) return err;
  // Degrees of turn per pixel the pad hands on.
  const float player = look->playerMult();
  // The floor keeps the divisions below finite when a sensitivity is zero.
  const float kx = std::max(look->sensitivityX * look->sensitivityXMult * player * pad->TouchSensMult, 1e-4f);
  const float ky = std::max(look->sensitivityY * look->sensitivityYMult * player * pad->TouchSensMult, 1e-4f) *
                   (look->invertY ? -1.0f : 1.0f);
  // Turn already on its way: what the look controller has not caught up with,
  // and what the pad still owes from earlier moves.
  const float pendingX = (look->wantedX() - look->turnX()) + owed_.x * kx;
  const float pendingY = (look->wantedY() - look->turnY()) + owed_.y * ky;
  // Each frame asks for 35% of the turn not yet under way, which damps overshoot. With 10 degrees
  // to go, 4 pending and 0.1 degrees per pixel, the move is 6 * 0.35 / 0.1 = 21 pixels.
  const float gain = 0.35f;
  zv::Vec2 move{(eyaw - pendingX) * gain / kx, (epitch - pendingY) * gain / ky};
  const float maxStep = 40.0f;
  move.x = zv::clamp(move.x, -maxStep, maxStep);
  move.y = zv::clamp(move.y, -maxStep, maxStep);

  const zv::Vec2 screen = zv::input().screenSize();
  const zv::Vec2 centre{screen.x * 0.33f, screen.y * 0.5f};
  if (!fingerDown_) {
    finger_ = centre;
    zv::input().touchDown(kPadFinger, finger_);
    fingerDown_ = true;
    fingerFresh_ = true;
    owed_ = zv::Vec2(0.0f);
    return err;
  }
  // The pad hands on the whole outstanding move and halves it each frame.
  owed_ *= 0.5f;
  if (fingerFresh_) fingerFresh_ = false;
  zv::Vec2 next = finger_ + zv::Vec2(move.x, move.y);  // screen y is up: up looks up
  // Too far from the base point: the finger is lifted, this move is dropped, and the next call
  // puts it down at the centre again.
  if (std::abs(next.x - centre.x) > 220.0f || std::abs(next.y - centre.y) > 160.0f) {
    liftFinger();
    return err;
  }
  if (move != zv::Vec2(0.0f)) {
    finger_ = next;
    zv::input().touchMove(kPadFinger, finger_);
    // Booked here and halved at each later drag: a single 16 pixel move is read as 16, 8, then 4
    // pixels still to come.
    owed_ += move;
  } else {
    zv::input().touchStationary(kPadFinger, finger_);
  }
  return err;
}

void AutoplayBot::finish(bool w, const std::string& reason) {
  if (finished) return;
  finished = true;
  won = w;
  // The clock stops when the level is decided, not when the panel appears. Begun at 12 s, decided
  // at 30 and shown at 33, the mission took 18 s.
  const double end = resultAt_ >= 0.0 ? resultAt_ : zv::gameTime().time();
  const double begun = missionStart_ >= 0.0 ? missionStart_ : 0.0;
  resultLine = formatResult(LevelsHandler::lvl, w, reason, end - begun, shots);
  liftFinger();
  phase_ = Phase::Result;
  if (quitAtResult) {
    std::printf("%s\n", resultLine.c_str());
    std::fflush(stdout);
    engine().requestQuit(w ? 0 : 1);
  }
}

void AutoplayBot::update() {
  zv::Input& in = zv::input();
  const double now = zv::gameTime().time();
  if (tapFinger_ >= 0) {
    in.touchUp(tapFinger_, tapAt_);
    tapFinger_ = -1;
    return;  // one thing at a time: the tap's release has its own frame
  }
  if (phase_ == Phase::Result) return;

  // The result, whatever the phase.
  if ((SaveScore::completelevel || SaveScore::gameover) && resultAt_ < 0.0) resultAt_ = now;
  if (visible(kWon)) return finish(true, "");
  if (visible(kLost)) {
    std::string reason;
    if (SaveScore* ctl = SaveScore::ins.get())
      if (zv::Text* t = ctl->onwtbasisgmovr.get()) reason = t->text;
    return finish(false, reason);
  }
  if (visible(kTimeUpOk)) {
    liftFinger();
    return tap(kTimeUpOk);
  }
  if (now - startedAt_ > giveUpAfter) return finish(false, "the bot gave up");

  auto enter = [&](Phase p) {
    if (botDebug()) std::fprintf(stderr, "phase %d at %.1f frame %ld\n", int(p), now, zv::gameTime().frameCount());
    phase_ = p;
    phaseStart_ = now;
  };
  const double inPhase = now - phaseStart_;
  zv::Camera* cam = zv::Camera::main(world());

  switch (phase_) {
    case Phase::Intro:
      if (visible(kStart)) return enter(Phase::Briefing);
      if (inPhase > introWait_ && visible(kSkip)) tap(kSkip);
      return;
    case Phase::Briefing:
      // The mission clock starts when the button has gone, not when it is tapped. Until then the
      // tap is repeated.
      if (!visible(kStart)) {
        missionStart_ = now;
        return enter(Phase::Turn);
      }
      if (inPhase > readBriefing) tap(kStart);
      return;
    case Phase::Turn: {
      if (plan == BotPlan::WaitOutClock) return enter(Phase::Waiting);
      zv::GameObject* t = pickTarget();
      if (!cam || !t) return;
      const zv::Vec3 dir = zv::normalized(aimPoint(*t, 0.0f) - cam->transform().position());
      if (steer(*cam, dir) < 1.5f) {
        liftFinger();
        enter(Phase::Scope);
      }
      return;
    }
    case Phase::Scope:
      if (inPhase < 0.2) return;
      tap(kScope);
      return enter(Phase::Zoom);
    case Phase::Zoom: {
      if (inPhase < 0.4) return;
      zv::GameObject* t = pickTarget();
      zv::GameObject* slider = world().findPath(kZoomSlider);
      if (cam && t && slider) {
        const float d = zv::distance(cam->transform().position(), t->transform().position());
        // A man at 100 m gets level 3, so "Mark3" is tapped; exactly 70 m also gives 3, and 130 m
        // gives 4.
        const int level = d < 70.0f ? 2 : d < 130.0f ? 3 : 4;
        // A player taps the level's mark on the track: the handle travels on
        // a track inset by half a handle at each end, so a share of the whole
        // column would land a level too deep near the top.
        if (zv::GameObject* mark = slider->findDescendant("Mark" + std::to_string(level))) {
          // Does by hand what tap() does for a path. No other tap can be down here, as update()
          // would have returned above.
          tapAt_ = zv::uiScreenRect(*mark).center();
          in.touchDown(kTapFinger, tapAt_);
          tapFinger_ = kTapFinger;
        }
      }
      return enter(Phase::Breath);
    }
    case Phase::Breath: {
      if (inPhase < 0.3) return;
      zv::GameObject* g = world().findPath(kBreath);
      zv::Toggle* toggle = g ? g->getComponent<zv::Toggle>() : nullptr;
      // Tapped only when off, because a tap on a switch already on would turn it off.
      if (toggle && !toggle->isOn) tap(kBreath);
      return enter(Phase::Aim);
    }
    case Phase::Aim: {
      zv::GameObject* t = pickTarget();
      if (!cam) return;
      if (!t) return enter(Phase::Waiting);
      zv::Vec3 point;
      if (plan == BotPlan::WasteBullets) {
        // Forty ahead and forty up is 45 degrees above the horizon. Flattening the view direction
        // first keeps that angle fixed while the view itself climbs.
        zv::Vec3 ahead = cam->transform().forward();
        ahead.y = 0.0f;
        point = cam->transform().position() + zv::normalized(ahead) * 40.0f + zv::Vec3(0.0f, 40.0f, 0.0f);
      } else {
        // The bullet is taken to cover 700 m a second. At 140 m the lead is 0.2 + 0.06 = 0.26 s,
        // so a man walking at 1.5 m/s is aimed at 0.39 m ahead.
        const float flight = zv::distance(cam->transform().position(), t->transform().position()) / 700.0f;
        point = aimPoint(*t, flight + 0.06f);
      }
      const zv::Vec3 dir = zv::normalized(point - cam->transform().position());
      const float err = steer(*cam, dir);
      if (botDebug() && (zv::gameTime().frameCount() % 20) == 0)
        std::fprintf(stderr, "aim t=%.1f err=%.3f fov=%.1f clear=%d target=%s\n", now, err, cam->fieldOfView,
                     int(lineClear(*cam, *t, point)), t->name().c_str());
      // The tolerance narrows with distance: 0.12 m is about 0.14 degrees at 50 m and 0.07 at 100
      // m.
      const float dist = zv::distance(cam->transform().position(), point);
      // Within a third of a body's width of the chest.
      const float tolerance = plan == BotPlan::WasteBullets ? 3.0f : std::atan(0.12f / dist) * zv::kRad2Deg;
      // Frames in a row on target; one frame off starts the count again, so a view sweeping across
      // the man does not fire.
      steady_ = err < tolerance ? steady_ + 1 : 0;
      Gun* gun = Gun::instance.get();
      const bool ready = gun && gun->state() == GunState::Ready && gun->AmmoIn > 0;
      // The ray casts come last, only when the rest holds. A blocked line does not reset
      // `steady_`, so the shot can go in the first clear frame.
      if (steady_ >= 3 && ready && lineClear(*cam, *t, point)) {
        tap(kFire);
        ++shots;
        steady_ = 0;
        enter(Phase::AfterShot);
      }
      return;
    }
    case Phase::AfterShot:
      // Steering to where the view already points leaves no error, so the drag only cancels turn
      // still pending and holds the view.
      steer(*cam, cam->transform().forward());
      if (inPhase < 1.2) return;
      if (SaveScore::completelevel || SaveScore::gameover) return enter(Phase::Waiting);
      if (plan == BotPlan::AlarmAndWait) return enter(Phase::Waiting);
      return enter(Phase::Aim);
    case Phase::Waiting:
      liftFinger();
      // Only the winning plan takes up aiming again, in case there is somebody new to shoot; the
      // others stay here until the run ends.
      if (plan == BotPlan::Win && !SaveScore::completelevel && !SaveScore::gameover && inPhase > 0.5)
        enter(Phase::Aim);
      return;
    case Phase::Result:
      return;
  }
}

ZV_REGISTER(AutoplayBot) {
  b.field("shots", &AutoplayBot::shots);
  b.field("finished", &AutoplayBot::finished);
  b.field("won", &AutoplayBot::won);
  b.field("skipIntroAfter", &AutoplayBot::skipIntroAfter);
  b.field("readBriefing", &AutoplayBot::readBriefing);
  b.field("quitAtResult", &AutoplayBot::quitAtResult);
}

namespace {
struct NamedPlan {
  const char* name;
  BotPlan plan;
};
// Both functions below read this table, so a new plan can be chosen by name once it has a row
// here.
constexpr NamedPlan kPlans[] = {
    {"win", BotPlan::Win},
    {"shoot-bystander", BotPlan::ShootBystander},
    {"alarm-and-wait", BotPlan::AlarmAndWait},
    {"wait-out-clock", BotPlan::WaitOutClock},
    {"waste-bullets", BotPlan::WasteBullets},
};
}  // namespace

std::vector<std::string> botPlanNames() {
  std::vector<std::string> names;
  for (const NamedPlan& p : kPlans) names.emplace_back(p.name);
  return names;
}

BotPlan botPlanNamed(const std::string& name) {
  for (const NamedPlan& p : kPlans)
    if (name == p.name) return p.plan;
  return BotPlan::Win;
}

AutoplayBot& startAutoplayBot(zv::Engine& engine, BotPlan plan) {
  zv::World& w = engine.world();
  zv::World::BuildScope scope(w);
  zv::GameObject& g = w.create("AutoplayBot");
  w.dontDestroyOnLoad(g);
  AutoplayBot& bot = g.addComponent<AutoplayBot>();
  // Set after the component is added, which is soon enough: start() does not read the plan.
  bot.plan = plan;
  return bot;
}
