/*
 * Moves the settings between the struct and the preference store, checking each value on the way
 * in and writing it as it stands on the way out. A load falls back field by field, so one bad
 * entry does not cost the player the others. Switches travel as the integers 0 and 1.
 */
#include "menus/player_settings.hpp"

#include <cmath>
#include <string>

#include "core/game_keys.hpp"
#include "platform/engine/engine.hpp"
#include "platform/prefs/prefs.hpp"

namespace {

void badValue(std::string_view key) {
  zv::log().warning("Setting " + std::string(key) + " holds a value it cannot have: playing with its default");
}

float readMultiplier(const keys::FloatKey& key) {
  if (!zv::prefs().hasKey(key.name)) return key.def;
  // A wrong type reads as NaN here, so it falls with the other bad values.
  const float v = zv::prefs().getFloat(key.name, NAN);
  // Both limits are accepted: 0.25 and 3.0 pass, while 3.01 ends in the warning and the default.
  if (std::isfinite(v) && v >= PlayerSettings::kMinSensitivity && v <= PlayerSettings::kMaxSensitivity) return v;
  badValue(key.name);
  return key.def;
}

bool readSwitch(const keys::IntKey& key) {
  if (!zv::prefs().hasKey(key.name)) return key.def != 0;
  // -1 is neither switch value, so a read that falls back to it ends in the warning below.
  const int v = zv::prefs().getInt(key.name, -1);
  if (v == 0 || v == 1) return v == 1;
  badValue(key.name);
  return key.def != 0;
}

}  // namespace

PlayerSettings PlayerSettings::load() {
  namespace k = keys::settings;
  PlayerSettings s;
  s.hipSensitivity = readMultiplier(k::hipSensitivity);
  s.scopeSensitivity = readMultiplier(k::scopeSensitivity);
  s.invertLook = readSwitch(k::invertLook);
  s.leftHanded = readSwitch(k::leftHanded);
  s.killCamera = readSwitch(k::killCamera);
  s.fullScreen = readSwitch(k::fullScreen);
  return s;
}

void PlayerSettings::save() const {
  namespace k = keys::settings;
  k::hipSensitivity.set(hipSensitivity);
  k::scopeSensitivity.set(scopeSensitivity);
  k::invertLook.set(invertLook ? 1 : 0);
  k::leftHanded.set(leftHanded ? 1 : 0);
  k::killCamera.set(killCamera ? 1 : 0);
  k::fullScreen.set(fullScreen ? 1 : 0);
}
