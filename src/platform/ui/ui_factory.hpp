// Builders for the usual UI pieces, in the game's look, for scene builders:
//
//   zv::World::BuildScope scope(world);
//   GameObject& root = ui::canvas(world, "MenuCanvas", 0);
//   GameObject& panel = ui::panel(root, "Settings", ui::Layout::fill({40, 40}, {40, 40}));
//   Button& ok = ui::button(panel, "Ok", ui::Layout::at(ui::anchor::bottom, {0, 40}, {260, 80}), "OK");
//   ok.bind(settings, "Close");
//
// Each returns the main component; its object is `x.gameObject()`. Children
// get plain names ("Background", "Text", "Fill", "Handle", "Checkmark") so
// scenes and scripts can find them. Positions and sizes are canvas units.
#pragma once

#include <string>

#include "platform/object/game_object.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/toggle.hpp"

namespace zv::ui {

namespace anchor {
inline constexpr Vec2 bottomLeft{0.0f, 0.0f}, bottom{0.5f, 0.0f}, bottomRight{1.0f, 0.0f};
inline constexpr Vec2 left{0.0f, 0.5f}, center{0.5f, 0.5f}, right{1.0f, 0.5f};
inline constexpr Vec2 topLeft{0.0f, 1.0f}, top{0.5f, 1.0f}, topRight{1.0f, 1.0f};
}  // namespace anchor

struct Layout {
  Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f};
  Vec2 position{0.0f, 0.0f}, size{100.0f, 100.0f};

  // Hung on one point of the parent (pivot there too), `position` away from it.
  static Layout at(Vec2 anchorPoint, Vec2 position, Vec2 size) {
    return {anchorPoint, anchorPoint, anchorPoint, position, size};
  }
  // Over the whole parent, inset by left/bottom and right/top.
  static Layout fill(Vec2 insetMin = {0.0f, 0.0f}, Vec2 insetMax = {0.0f, 0.0f}) {
    Layout l{{0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.0f, 0.0f}};
    l.position = (insetMin - insetMax) * 0.5f;
    l.size = -(insetMin + insetMax);
    return l;
  }
  void applyTo(RectTransform& rt) const;
};

// A root object with a Canvas and a RectTransform.
GameObject& canvas(World& world, const std::string& name, int sortingOrder = 0);
// A child object with only a RectTransform (a group to show and hide).
GameObject& group(GameObject& parent, const std::string& name, const Layout& layout = Layout::fill());
// A rounded dark panel (an Image) that takes touches, so it shields what is behind it.
GameObject& panel(GameObject& parent, const std::string& name, const Layout& layout,
                  Color color = palette::panel, float radius = 22.0f);
Image& image(GameObject& parent, const std::string& name, const Layout& layout, const Sprite& sprite,
             Color color = palette::white);
Text& text(GameObject& parent, const std::string& name, const Layout& layout, const std::string& text,
           int fontSize = 28, TextAnchor alignment = TextAnchor::MiddleCenter, Color color = palette::text,
           bool bold = false);
// A rounded button with a centred bold label (child "Text").
Button& button(GameObject& parent, const std::string& name, const Layout& layout, const std::string& label,
               Color color = palette::accent, int fontSize = 30);
// A button showing only a picture (arrows, coin, plus ...).
Button& iconButton(GameObject& parent, const std::string& name, const Layout& layout, const Sprite& icon,
                   Color color = palette::white);
// A horizontal slider: "Background" track, "Fill Area/Fill", "Handle Slide Area/Handle".
Slider& slider(GameObject& parent, const std::string& name, const Layout& layout, float minValue,
               float maxValue, float value, bool wholeNumbers = false, Color fill = palette::accent);
// A switch with a box, a tick ("Checkmark") and a label to its right.
Toggle& toggle(GameObject& parent, const std::string& name, const Layout& layout, const std::string& label,
               bool isOn = true);
// The energy row: ten bar images as children "0" to "9", left to right.
GameObject& energyRow(GameObject& parent, const std::string& name, const Layout& layout);

}  // namespace zv::ui
