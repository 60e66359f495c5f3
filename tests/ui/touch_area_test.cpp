// Small controls take touches that land just outside them, up to the canvas's
// smallest touch size, without reaching through what covers them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/canvas.hpp"
#include "ui_fixture.hpp"

namespace {

using zv::Vec2;
namespace ui = zv::ui;

class TouchArea : public uitest::UiFixture {
 protected:
  zv::Button& button(zv::GameObject& parent, const std::string& name, Vec2 centre, Vec2 size) {
    zv::World::BuildScope scope(world());
    zv::Button& b = ui::button(parent, name, ui::Layout::at(ui::anchor::bottomLeft, centre - size * 0.5f, size), name);
    b.addListener([this, name] { clicks.push_back(name); });
    return b;
  }
  std::string hit(Vec2 at) {
    zv::Selectable* s = ui().selectableAt(at);
    return s ? s->name() : "";
  }
  std::vector<std::string> clicks;
};

}  // namespace

TEST_F(TouchArea, SmallControlsAreFoundWithinTheSmallestTouchSize) {
  // 1280 x 720 is the reference size: one canvas unit is one pixel.
  zv::GameObject& root = makeCanvas("C");
  ASSERT_FLOAT_EQ(root.getComponent<zv::Canvas>()->minTouchSize, 80.0f);
  {
    zv::World::BuildScope scope(world());
    ui::panel(root, "Card", ui::Layout::at(ui::anchor::bottomLeft, {0, 0}, {1280, 720}));
  }
  button(root, "Plus", {200, 300}, {40, 40});   // grows to 80 x 80
  button(root, "Left", {600, 300}, {40, 40});   // two small ones side by side,
  button(root, "Right", {660, 300}, {40, 40});  // their grown areas overlap
  button(root, "Wide", {1000, 300}, {300, 40});  // grows in height only
  zv::Button& off = button(root, "Off", {200, 600}, {40, 40});
  off.setInteractable(false);

  struct Case { Vec2 at; const char* want; };
  const Case cases[] = {
      {{200, 300}, "Plus"},
      {{238, 300}, "Plus"},   // 18 px right of its edge, inside the 80
      {{200, 261}, "Plus"},
      {{243, 300}, ""},       // past the 80: the card behind, no control
      {{627, 300}, "Left"},   // between the two, nearer the left one's centre
      {{633, 300}, "Right"},
      {{1000, 338}, "Wide"},
      {{1160, 300}, ""},      // already wider than 80: not grown sideways
      {{225, 600}, ""},       // beside a control that takes no touches
  };
  for (const Case& c : cases) EXPECT_EQ(hit(c.at), c.want) << c.at.x << "," << c.at.y;

  // A real tap in the grown area clicks, through the same path as a finger.
  tap({235, 330});
  EXPECT_EQ(clicks, std::vector<std::string>{"Plus"});
}

TEST_F(TouchArea, WhatIsInFrontStillCovers) {
  zv::GameObject& low = makeCanvas("Low", 0);
  zv::GameObject& high = makeCanvas("High", 1);
  button(low, "Under", {300, 300}, {40, 40});
  button(low, "Covered", {800, 300}, {40, 40});
  {
    zv::World::BuildScope scope(world());
    // Drawn after (in front of) the button on the same layer.
    ui::panel(low, "Shield", ui::Layout::at(ui::anchor::bottomLeft, {825, 250}, {100, 100}));
    // A layer above, covering the first button's grown area but not its face.
    ui::panel(high, "Sheet", ui::Layout::at(ui::anchor::bottomLeft, {322, 250}, {100, 100}));
  }
  EXPECT_EQ(hit({300, 300}), "Under");
  EXPECT_EQ(hit({330, 300}), "");  // on the sheet above: it covers
  EXPECT_EQ(hit({275, 300}), "Under");
  EXPECT_EQ(hit({830, 300}), "");  // on the shield in front of the button
  EXPECT_EQ(hit({800, 300}), "Covered");
  EXPECT_TRUE(ui().isPointerOverUi({275, 300}));  // a touch there is not a look drag
  // Off: only the faces.
  low.getComponent<zv::Canvas>()->minTouchSize = 0.0f;
  EXPECT_EQ(hit({275, 300}), "");
}
