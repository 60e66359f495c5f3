// The ten missions of the gameplay scene, one row each: what a mission pays,
// how long it lasts, what the rifle and the ammunition bar get, how it is won,
// who runs where when the crowd is alarmed, where the rig stands and what the
// briefing says. Every mission-dependent class reads its row here through the
// mission number instead of testing the number itself, so a new mission is a
// new row plus its authored group.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "platform/math/math.hpp"

// How the mission controller decides a mission is won.
enum class WinRule {
  TargetHit,            // the main target was touched by a bullet
  BothMenHit,           // the main target and the second man were both touched
  GunmenShot,           // exactly `gunmenToShoot` gunmen shot
  TargetAndGunmenShot,  // the target touched and exactly `gunmenToShoot` gunmen shot
};

// Where the rig stands for the mission and which way it faces. Headings are
// degrees about the vertical axis; an empty heading leaves the rig's own.
struct FiringPosition {
  zv::Vec3 position;
  std::optional<float> introHeading = {};   // set by the intro camera at its start
  bool followPlaces = true;            // the follow camera also places the rig at its start
  std::optional<float> followHeading = {};  // set by the follow camera at its start
};

// The player's texts of a mission, letter for letter.
struct MissionTexts {
  const char* title;              // briefing title
  const char* subtitle;           // briefing and pause subtitle
  const char* targetCard;         // "Target: ..."
  const char* briefing;           // briefing description
  const char* pausedBriefing = nullptr;     // the pause screen's description; null: the briefing's
  const char* look;               // how the target looks, on the intro's presentation card
};

struct Mission {
  int number;
  int reward;        // coins paid when won
  float timeLimit;   // seconds on the mission clock
  int clip;          // cartridges the rifle takes at start
  int bullets;       // icons left visible on the seven-icon ammunition bar
  int magazine;      // the stored "magazine": index of the last spent icon, 6 - bullets
  int gunmenToShoot; // shown as "shot/to shoot"; the count a gunmen rule wins at (0: none)
  WinRule win;
  bool crowd;                      // a crowd archive whose crying stops at the result
  std::string_view escapeTag = {};      // where bystanders run when alarmed; empty: nowhere
  bool watchersFlee = false;               // the standing watchers run to the escape point too
  std::string_view bystanderPause; // trigger a walking bystander fires at each point
  std::string_view targetTag = {};      // touched by a bullet: the target is hit; empty: no target
  std::string_view secondTargetTag = {};  // touched by a bullet: the second man is hit
  bool innocentEndsBullet = false;         // a bullet that touches an innocent goes with the target's delay
  bool bomberTarget = false;               // the target blows up where it reaches the finish zone
  bool facesSnipers = false;               // `positioning` turns towards the look-at point on creation
  std::string_view group;          // the authored object group built for the mission
  FiringPosition firing;
  MissionTexts texts;
};

namespace missions {

inline constexpr int kCount = 10;
// The seven-icon ammunition bar: the stored "magazine" is its last index minus the bullets.
inline constexpr int kAmmoIcons = 7;

std::span<const Mission> all();
// The row of mission `number` (1 to kCount); null for any other number.
const Mission* find(int number);
// The row of the mission being played (`LevelsHandler.lvl`); null before a card press.
const Mission* current();

// True when the mission's win rule holds for these marks and gunmen count.
// Counts are tested for equality: a count that passes the number between two
// frame tests does not win.
bool won(const Mission& m, bool targethited, bool targethited1, int shot);
// The gunmen count at which the action camera comes on for the last gunman;
// -1 when the mission has no gunmen to shoot.
int actionCameraShot(const Mission& m);

}  // namespace missions
