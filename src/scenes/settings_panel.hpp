// The settings panel as the menu and the gameplay scene both show it: a dim
// backdrop and a card with the look, layout, camera, screen and sound
// settings and a close button. The builder hands the widgets to the given
// SettingsMenu and puts a SoundSettings on the card for the sound rows.
#pragma once

#include <string>

namespace zv {
class Button;
class GameObject;
}  // namespace zv
class SettingsMenu;

struct SettingsPanel {
  zv::GameObject* root = nullptr;  // shows and hides; built hidden
  zv::GameObject* card = nullptr;
  zv::Button* closeButton = nullptr;  // "CloseButton": bind it to what closes the panel
};

SettingsPanel buildSettingsPanel(zv::GameObject& parent, const std::string& name, SettingsMenu& menu);
