// The autoplay bot: plays the loaded mission as a player would, through the
// game's own input only (touches on the skip and start buttons, drags on the
// aim pad, the scope button, the zoom slider, the breath switch and the fire
// button). It reads the scene to know where its target is and how the mission
// went, and writes nothing but input. At the result it prints one line and
// asks the engine to quit: 0 for a win, 1 for a loss.
#pragma once

#include <string>
#include <vector>

#include "platform/math/math.hpp"
#include "platform/object/component.hpp"
#include "platform/random/random.hpp"

namespace zv {
class Camera;
class Engine;
class GameObject;
}  // namespace zv
class DamageManager;

// What the bot sets out to do. Anything but Win plays one of the mission's
// losses on purpose, for tests.
enum class BotPlan {
  Win,             // shoot the mission's target(s)
  ShootBystander,  // shoot a person tagged "other"
  AlarmAndWait,    // one shot into the ground by the crowd, then let the target run
  WaitOutClock,    // never fire; press the time-up panel's button
  WasteBullets,    // fire every bullet into the sky
};

class AutoplayBot : public zv::Component {
  ZV_COMPONENT(AutoplayBot)
 public:
  BotPlan plan = BotPlan::Win;
  // Game seconds from its start the bot gives a mission before it gives up.
  float giveUpAfter = 1500.0f;
  // Seconds of intro before the skip; negative: the run's seed decides
  // (about a third of the runs sit through the whole intro).
  float skipIntroAfter = -1.0f;
  // Seconds spent on the briefing before starting the mission.
  float readBriefing = 1.0f;
  // Print the result line on standard output and quit.
  bool quitAtResult = true;

  // Filled at the result.
  bool finished = false;
  bool won = false;
  std::string resultLine;
  int shots = 0;

  // The text of the result line.
  static std::string formatResult(int mission, bool won, const std::string& reason, double seconds, int shots);

  void start() override;
  void update() override;

 private:
  enum class Phase { Intro, Briefing, Turn, Scope, Zoom, Breath, Aim, AfterShot, Waiting, Result };

  void tap(const char* path);
  bool visible(const char* path);
  zv::GameObject* byPath(const char* path);
  zv::GameObject* pickTarget();
  // The armed man (a body with hit points) to shoot next; none when all are down.
  zv::GameObject* pickArmedMan();
  zv::Vec3 aimPoint(zv::GameObject& t, float seconds);
  // Drags the aim pad towards `dir`; returns the angle left, in degrees.
  float steer(zv::Camera& cam, const zv::Vec3& dir);
  bool lineClear(zv::Camera& cam, zv::GameObject& t, const zv::Vec3& point);
  void liftFinger();
  void finish(bool won, const std::string& reason);

  Phase phase_ = Phase::Intro;
  zv::Random rng_;
  double phaseStart_ = 0.0;
  double startedAt_ = 0.0;
  double missionStart_ = -1.0;
  double resultAt_ = -1.0;
  float introWait_ = 2.0f;
  // The aim pad's finger: down or not, where it is, and the part of its last
  // moves the pad has not yet handed on.
  bool fingerDown_ = false;
  bool fingerFresh_ = false;
  zv::Vec2 finger_{0.0f};
  zv::Vec2 owed_{0.0f};
  // A tap in progress: the frame it went down, released on the next.
  int tapFinger_ = -1;
  zv::Vec2 tapAt_{0.0f};
  zv::Ref<zv::GameObject> target_;
  // What the bot found by path or name, kept while it still stands there.
  std::vector<std::pair<const char*, zv::Ref<zv::GameObject>>> byPath_;
  zv::Ref<zv::GameObject> rig_;
  // Every armed man of the scene, active or not, in the scene's order; found
  // again only when components come or go.
  std::vector<zv::Ref<DamageManager>> armedMen_;
  unsigned armedMenVersion_ = ~0u;
  zv::Vec3 lastTargetPos_{0.0f};
  zv::Vec3 targetVel_{0.0f};
  bool haveVel_ = false;
  int steady_ = 0;
  int wantedShots_ = 0;
};

// The plans by name, as --autoplay-plan and a replay's start line give them
// ("win", "shoot-bystander", ...); an unknown or empty name is Win.
std::vector<std::string> botPlanNames();
BotPlan botPlanNamed(const std::string& name);

// Puts the bot into the loaded scene (it stays over scene loads).
AutoplayBot& startAutoplayBot(zv::Engine& engine, BotPlan plan = BotPlan::Win);
