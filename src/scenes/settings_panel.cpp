/*
 * Builds the settings card as a tree of UI objects under the caller's parent and hands its sliders
 * and toggles to a SettingsMenu and a SoundSettings as plain pointers. Two row helpers place each
 * control by its row number, one for each column, and the builder stores the references they
 * return. The controls get only starting values here, sliders at 1 and toggles off. The finished
 * tree is then hidden, and the caller receives its root, its card and a close button that has no
 * handler yet.
 */
#include "scenes/settings_panel.hpp"

#include "menus/settings_menu.hpp"
#include "menus/sound_settings.hpp"
#include "platform/object/world.hpp"
#include "platform/ui/ui_factory.hpp"

namespace ui = zv::ui;
namespace anchor = zv::ui::anchor;
namespace palette = zv::palette;
using zv::ui::Layout;

namespace {

constexpr float kCardWidth = 1100.0f, kCardHeight = 560.0f;
// Both columns start here. The taller one ends at 112 + 330 = 442, and the close button's top edge
// lies at 560 - 30 - 76 = 454, so 12 units stay free between them.
constexpr float kFirstRow = 112.0f;  // from the card's top edge

// A labelled slider in the left column, with a readout at the right of the label.
zv::Slider& sliderRow(zv::GameObject& col, const std::string& name, int row, const std::string& label,
                      zv::Text** readout) {
  // Rows are 72 high at a pitch of 80, so row 3 covers 240 to 312 and still fits the 320 high
  // column.
  zv::GameObject& r =
      ui::group(col, name, Layout::at(anchor::top, {0.0f, -80.0f * static_cast<float>(row)}, {480.0f, 72.0f}));
  ui::text(r, "Label", Layout::at(anchor::topLeft, {0.0f, 0.0f}, {340.0f, 32.0f}), label, 24,
           zv::TextAnchor::MiddleLeft, palette::text, true);
  // A null readout means a row without a number, as the two volume rows ask for.
  if (readout)
    *readout = &ui::text(r, "Value", Layout::at(anchor::topRight, {0.0f, 0.0f}, {130.0f, 32.0f}), "", 24,
                         zv::TextAnchor::MiddleRight, palette::gold, true);
  return ui::slider(r, "Slider", Layout::at(anchor::bottom, {0.0f, 2.0f}, {480.0f, 30.0f}), 0.0f, 1.0f, 1.0f);
}

zv::Toggle& toggleRow(zv::GameObject& col, const std::string& name, int row, const std::string& label) {
  // At a pitch of 54, row 5 covers 270 to 314 of the 330 high column.
  zv::Toggle& t = ui::toggle(col, name, Layout::at(anchor::top, {0.0f, -54.0f * static_cast<float>(row)}, {440.0f, 44.0f}),
                             label, false);
  // The label is found by its name; if it or its text is missing, the toggle keeps its own size.
  if (zv::GameObject* l = t.gameObject().findChild("Label"))
    if (auto* text = l->getComponent<zv::Text>()) text->fontSize = 24;
  return t;
}

}  // namespace

SettingsPanel buildSettingsPanel(zv::GameObject& parent, const std::string& name, SettingsMenu& menu) {
  SettingsPanel out;
  zv::GameObject& root = ui::group(parent, name);
  ui::image(root, "Backdrop", Layout::fill(), zv::Sprite::of(zv::SpriteShape::Rect), zv::Color{0.0f, 0.0f, 0.0f, 0.6f});
  // Solid: over the pause card nothing of it may show through.
  zv::GameObject& card = ui::panel(root, "Card", Layout::at(anchor::center, {0.0f, 0.0f}, {kCardWidth, kCardHeight}),
                                   palette::panel);
  ui::image(card, "Accent", Layout{{0.0f, 1.0f}, {1.0f, 1.0f}, {0.5f, 1.0f}, {0.0f, 0.0f}, {-44.0f, 6.0f}},
            zv::Sprite::rounded(3.0f), palette::accent);
  ui::text(card, "Title", Layout::at(anchor::top, {0.0f, -28.0f}, {kCardWidth - 60.0f, 64.0f}), "SETTINGS", 46,
           zv::TextAnchor::MiddleCenter, palette::text, true);

  // Left: what is dragged. Right: what is switched.
  zv::GameObject& sliders =
      ui::group(card, "Sliders", Layout::at(anchor::top, {-270.0f, -kFirstRow}, {480.0f, 320.0f}));
  // sliderRow fills these through its last argument, so the menu can take them only after both
  // calls.
  zv::Text* hip = nullptr;
  zv::Text* scope = nullptr;
  menu.hipslider = &sliderRow(sliders, "LookRow", 0, "Look speed", &hip);
  menu.scopeslider = &sliderRow(sliders, "ScopeLookRow", 1, "Look speed in the scope", &scope);
  menu.hiptxt = hip;
  menu.scopetxt = scope;
  SoundSettings& sound = card.addComponent<SoundSettings>();
  sound.musicvolume = &sliderRow(sliders, "MusicRow", 2, "Music volume", nullptr);
  sound.sfxvolume = &sliderRow(sliders, "EffectsRow", 3, "Effects volume", nullptr);

  zv::GameObject& switches =
      ui::group(card, "Switches", Layout::at(anchor::top, {280.0f, -kFirstRow}, {440.0f, 330.0f}));
  menu.invert = &toggleRow(switches, "InvertLook", 0, "Invert look");
  menu.lefthanded = &toggleRow(switches, "LeftHanded", 1, "Left-handed controls");
  menu.killcamera = &toggleRow(switches, "KillCamera", 2, "Kill camera");
  menu.fullscreen = &toggleRow(switches, "FullScreen", 3, "Full screen");
  sound.musicmute = &toggleRow(switches, "MuteMusic", 4, "Mute music");
  sound.sfxmute = &toggleRow(switches, "MuteEffects", 5, "Mute effects");

  out.closeButton = &ui::button(card, "CloseButton", Layout::at(anchor::bottom, {0.0f, 30.0f}, {260.0f, 76.0f}),
                                "CLOSE", palette::accent, 28);
  menu.settingspanel = &root;
  root.setActive(false);
  out.root = &root;
  out.card = &card;
  return out;
}
