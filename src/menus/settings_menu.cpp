/*
 * Runs the settings panel around one PlayerSettings copy. Start loads it, hands it to the rig and
 * the window, then fills the widgets from it without notifying, so that filling them does not
 * count as a change by the player. From then on each widget's listener writes its own field and
 * calls changed(), which puts the whole copy into play, sets the preference keys and redraws the
 * readouts. The store's own save waits until the panel closes.
 */
#include "menus/settings_menu.hpp"

#include <cstdio>

#include "core/screen_helpers.hpp"
#include "platform/engine/engine.hpp"
#include "platform/object/register.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/services/device_services.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/toggle.hpp"
#include "rifle/fps_controller.hpp"
#include "rifle/handed_layout.hpp"

ZV_REGISTER(SettingsMenu) {
  b.op("OnSettingsbtn", &SettingsMenu::OnSettingsbtn);
  b.op("OnCloseSettings", &SettingsMenu::OnCloseSettings);
}

std::string SettingsMenu::multiplierText(float v) {
  char buf[16];
  // The slider range needs five characters, as in "0.25x"; a longer text would be cut at 15 rather
  // than overrun the buffer.
  std::snprintf(buf, sizeof buf, "%.2fx", static_cast<double>(v));
  return buf;
}

void SettingsMenu::applyToRig(const PlayerSettings& s, FPSController* look, HandedLayout* handed) {
  if (look) {
    look->playerHipMult = s.hipSensitivity;
    look->playerScopeMult = s.scopeSensitivity;
    look->invertY = s.invertLook;
  }
  if (handed) handed->SetLeftHanded(s.leftHanded);
}

void SettingsMenu::start() {
  settings_ = PlayerSettings::load();
  applyToRig(settings_, look.get(), handed.get());
  zv::DeviceServices& devices = engine().service<zv::DeviceServices>();
  // Once the device service reports a choice of full screen, the stored value no longer overrides
  // the window's state.
  if (!devices.fullScreenChosen()) devices.setFullScreen(settings_.fullScreen);

  // The widgets show what is in play; their listeners hold a handle, never
  // this component's address.
  zv::Ref<SettingsMenu> self = this;
  // The member pointer names the field a widget edits, so one helper wires both sliders. A slider
  // the scene lacks is skipped.
  auto slider = [&](const zv::Ref<zv::Slider>& r, float value, float PlayerSettings::*field) {
    zv::Slider* s = r.get();
    if (!s) return;
    s->minValue = PlayerSettings::kMinSensitivity;
    s->maxValue = PlayerSettings::kMaxSensitivity;
    s->setValueWithoutNotify(value);
    s->addListener([self, field](float v) {
      if (SettingsMenu* m = self.get()) {
        m->settings_.*field = v;
        m->changed();
      }
    });
  };
  slider(hipslider, settings_.hipSensitivity, &PlayerSettings::hipSensitivity);
  slider(scopeslider, settings_.scopeSensitivity, &PlayerSettings::scopeSensitivity);
  auto toggle = [&](const zv::Ref<zv::Toggle>& r, bool PlayerSettings::*field) {
    zv::Toggle* t = r.get();
    if (!t) return;
    t->setIsOnWithoutNotify(settings_.*field);
    t->addListener([self, field](bool on) {
      if (SettingsMenu* m = self.get()) {
        m->settings_.*field = on;
        m->changed();
      }
    });
  };
  toggle(invert, &PlayerSettings::invertLook);
  toggle(lefthanded, &PlayerSettings::leftHanded);
  toggle(killcamera, &PlayerSettings::killCamera);
  // Full screen shows what the window is now (F11 may have flipped it).
  settings_.fullScreen = devices.fullScreen();
  // The helper reads settings_, so the field has to be refreshed before this call. The refreshed
  // value is also stored with the next change of any setting.
  toggle(fullscreen, &PlayerSettings::fullScreen);
  showReadouts();
}

void SettingsMenu::update() {
  zv::GameObject* panel = settingspanel.get();
  zv::GameObject* under = openedover.get();
  // The card is tested through its parents too, so hiding one of them also closes the panel.
  // Testing the panel's own flag stops the close from repeating every frame, and with no card set
  // the panel stays until it is closed by hand.
  if (panel && under && panel->activeSelf() && !under->activeInHierarchy()) OnCloseSettings();
}

void SettingsMenu::changed() {
  applyToRig(settings_, look.get(), handed.get());
  engine().service<zv::DeviceServices>().setFullScreen(settings_.fullScreen);
  settings_.save();
  showReadouts();
}

void SettingsMenu::showReadouts() {
  if (zv::Text* t = hiptxt.get()) t->text = multiplierText(settings_.hipSensitivity);
  if (zv::Text* t = scopetxt.get()) t->text = multiplierText(settings_.scopeSensitivity);
}

void SettingsMenu::OnSettingsbtn() {
  playSound(btnsnd);
  show(settingspanel, true);
}

// Also reached from update(), so the button sound plays when the panel follows its card away.
void SettingsMenu::OnCloseSettings() {
  playSound(btnsnd);
  show(settingspanel, false);
  zv::prefs().save();
}
