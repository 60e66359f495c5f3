// The player's own settings, read from and written to the preference store
// under the "settings." keys (core/game_keys.hpp). A value that is missing,
// of the wrong type, not a number or out of its range plays as its default
// (a warning says which key), and stays in the store untouched until the
// player next saves the settings. The sound volumes are not here: the audio
// manager keeps them under its own keys.
#pragma once

struct PlayerSettings {
  // Limits of the two look multipliers; the panel's sliders run over them.
  static constexpr float kMinSensitivity = 0.25f;
  static constexpr float kMaxSensitivity = 3.0f;

  float hipSensitivity = 1.0f;    // multiplier on the look at the hip
  float scopeSensitivity = 1.0f;  // multiplier on the look through the scope
  bool invertLook = false;        // dragging up looks down
  bool leftHanded = false;        // fire and scope controls on the left
  bool killCamera = true;         // the kill camera follows the shot that downs a target
  bool fullScreen = false;        // the desktop window fills the screen

  static PlayerSettings load();
  void save() const;

  bool operator==(const PlayerSettings&) const = default;
};
