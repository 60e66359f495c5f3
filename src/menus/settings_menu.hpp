// The settings panel, in the main menu and over the pause card: the look
// multipliers at the hip and through the scope, invert look, the left-handed
// layout, the kill camera and full screen, shown from the store and written
// back as the player changes them. The sound rows on the same panel belong to
// SoundSettings. At start it also puts the stored settings into play: the
// rig's look and layout where the scene has them, and full screen at the
// run's first scene.
#pragma once

#include <string>

#include "menus/player_settings.hpp"
#include "platform/object/component.hpp"
#include "platform/object/ref.hpp"

namespace zv {
class AudioSource;
class Slider;
class Text;
class Toggle;
}  // namespace zv
class FPSController;
class HandedLayout;

class SettingsMenu : public zv::Component {
  ZV_COMPONENT(SettingsMenu)
 public:
  zv::Ref<zv::GameObject> settingspanel;
  zv::Ref<zv::Slider> hipslider, scopeslider;  // run from kMinSensitivity to kMaxSensitivity
  zv::Ref<zv::Text> hiptxt, scopetxt;          // "1.00x"
  zv::Ref<zv::Toggle> invert, lefthanded, killcamera, fullscreen;
  zv::Ref<FPSController> look;    // empty in the menu
  zv::Ref<HandedLayout> handed;   // empty in the menu
  zv::Ref<zv::AudioSource> btnsnd;
  // The card the panel was opened over (the pause card): when it goes by
  // another way (Escape resumes the mission), the panel goes with it.
  zv::Ref<zv::GameObject> openedover;

  void start() override;
  void update() override;

  void OnSettingsbtn();  // shows the panel
  void OnCloseSettings();  // hides it and saves the store

  const PlayerSettings& current() const { return settings_; }
  // The readout of a multiplier: "1.00x".
  static std::string multiplierText(float v);
  // Hands the settings to the rig's look and layout (either may be missing).
  static void applyToRig(const PlayerSettings& s, FPSController* look, HandedLayout* handed);

 private:
  void changed();
  void showReadouts();

  PlayerSettings settings_;
};
