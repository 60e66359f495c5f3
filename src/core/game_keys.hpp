// The game's shared vocabulary: every preference key with its type and the
// value a read gives when the key is absent, the tags and object names by
// which objects find each other, and the scenes by build index.
#pragma once

#include <string>
#include <string_view>

namespace keys {

// A stored int. The default is what every reader of this key assumes for a
// fresh install, so it lives here once instead of at each call.
struct IntKey {
  std::string_view name;
  int def = 0;
  int get() const;
  void set(int v) const;
  bool exists() const;
};
struct FloatKey {
  std::string_view name;
  float def = 0.0f;
  float get() const;
  void set(float v) const;
  bool exists() const;
};
struct StringKey {
  std::string_view name;
  std::string_view def;
  std::string get() const;
  void set(std::string_view v) const;
  bool exists() const;
};

// Highest mission won (never decreases).
inline constexpr IntKey lvls{"lvls", 0};
inline constexpr IntKey Score{"Score", 0};
inline constexpr IntKey Coins{"Coins", 0};
// Used-energy count: index of the highest empty bar, -1 all full, 9 all empty.
inline constexpr IntKey energycount{"energycount", 0};
// Index of the last spent icon of the seven-icon ammunition bar.
inline constexpr IntKey magazine{"magazine", 0};
inline constexpr IntKey GunSelected{"GunSelected", 0};
inline constexpr IntKey gunone{"gunone", 0};
inline constexpr IntKey guntwo{"guntwo", 0};
inline constexpr IntKey gunthree{"gunthree", 0};
inline constexpr IntKey Rate{"Rate", 0};
inline constexpr IntKey Played{"Played", 0};
inline constexpr IntKey Music{"Music", 0};
inline constexpr IntKey showlvl{"showlvl", 0};
// Read only when present; the released-level static keeps its own value otherwise.
inline constexpr IntKey Level{"Level", 1};
inline constexpr IntKey EnemiesShot{"EnemiesShot", 0};
inline constexpr StringKey GetReward{"GetReward", ""};
// Decimal text of a signed 64-bit local date; "1" is the first tick of year 1,
// so a fresh install counts as having waited for ever.
inline constexpr StringKey lastSavedDate1{"lastSavedDate1", "1"};
// The audio manager's own settings; full volume and unmuted until it stores them.
inline constexpr FloatKey BGMVol{"BGMVol", 1.0f};
inline constexpr FloatKey SFXVol{"SFXVol", 1.0f};
inline constexpr IntKey BGMMute{"BGMMute", 0};
inline constexpr IntKey SFXMute{"SFXMute", 0};

// The player's own settings (the settings panel). Their defaults are the game
// as it plays without them; menus/player_settings.hpp reads them with their
// limits, so a bad stored value plays as the default.
namespace settings {
// Multipliers on top of the look's own sensitivity, at the hip and through the
// scope (where the rifle already scales the look with the field of view).
inline constexpr FloatKey hipSensitivity{"settings.hipSensitivity", 1.0f};
inline constexpr FloatKey scopeSensitivity{"settings.scopeSensitivity", 1.0f};
inline constexpr IntKey invertLook{"settings.invertLook", 0};
// Fire and scope controls on the left, the aiming pad on the right.
inline constexpr IntKey leftHanded{"settings.leftHanded", 0};
// 1: the shot that downs a mission's target (and the last gunman) is followed
// by the kill camera; 0 keeps the scope.
inline constexpr IntKey killCamera{"settings.killCamera", 1};
inline constexpr IntKey fullScreen{"settings.fullScreen", 0};
}  // namespace settings

}  // namespace keys

namespace tags {

inline constexpr std::string_view Player = "Player";
inline constexpr std::string_view Bullet = "Bullet";
inline constexpr std::string_view Enemy = "Enemy";
inline constexpr std::string_view other = "other";
inline constexpr std::string_view Target_L2nd = "Target_L2nd";
inline constexpr std::string_view Blast_L7 = "Blast_L7";
inline constexpr std::string_view shootclip = "shootclip";
inline constexpr std::string_view scene = "scene";
// The engine's own: an object nobody tagged, and the camera the view is drawn from.
inline constexpr std::string_view Untagged = "Untagged";
inline constexpr std::string_view MainCamera = "MainCamera";

// "Target_L7" and friends: the mission number travels in the tag.
inline constexpr std::string_view TargetPrefix = "Target_L";
std::string target(int mission);
std::string finish(int mission);
// End point and hand-over marker of a mission's intro flight ("fp7", "fpr7").
inline constexpr std::string_view FlightPointPrefix = "fp";
inline constexpr std::string_view HandOverPrefix = "fpr";
std::string fp(int mission);
std::string fpr(int mission);

}  // namespace tags

namespace names {

inline constexpr std::string_view GameManager = "GameManager";
inline constexpr std::string_view Player = "Player";
inline constexpr std::string_view MiniMapCircle = "MiniMapCircle";
inline constexpr std::string_view AudioManager = "AudioManager";
inline constexpr std::string_view CarExplosionSound = "CarExplosionSound";
inline constexpr std::string_view AS_ActionCamera = "AS_ActionCamera";

}  // namespace names

namespace scenes {

inline constexpr int Start = 0;
inline constexpr int Menu = 1;
inline constexpr int Gameplay = 2;
// Loaded by the menu button of the level buttons; not part of the three-scene flow.
inline constexpr std::string_view MenuLevel = "MenuLevel";

}  // namespace scenes
