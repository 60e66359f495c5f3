/*
 * Places overlapping controls on one or more canvases and checks which of them, if any, receives a
 * press. Clicks are recorded by name in one list, so a test can tell a missed click from one that
 * went to the wrong button. The same hit testing is approached from several sides: fingers, the
 * mouse, position queries, ui().click() and the script hook. The closing tests check that it keeps
 * up when a scene is loaded or a canvas destroyed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ui_fixture.hpp"

#include "platform/engine/script_hooks.hpp"
#include "platform/scene/scene_manager.hpp"

namespace {

using zv::Vec2;
namespace ui = zv::ui;

class UiHitTest : public uitest::UiFixture {
 protected:
  // A button that records its clicks in `clicks` by name.
  zv::Button& button(zv::GameObject& parent, const std::string& name, Vec2 centre, Vec2 size = {200, 100}) {
    zv::World::BuildScope scope(world());
    // Callers give the centre, while the layout wants the lower left corner: {300, 300} with the
    // default size becomes {200, 250}, covering x 200 to 400 and y 250 to 350.
    zv::Button& b = ui::button(parent, name, ui::Layout::at(ui::anchor::bottomLeft, centre - size * 0.5f, size), name);
    // The name is captured by copy because the parameter is gone by the time a click arrives.
    b.addListener([this, name] { clicks.push_back(name); });
    return b;
  }
  std::vector<std::string> clicks;
};

TEST_F(UiHitTest, TopmostIsHigherSortOrderThenLaterInTheHierarchy) {
  // Created first but sorted above: sort order beats creation and hierarchy.
  zv::GameObject& over = makeCanvas("Over", 5);
  zv::GameObject& base = makeCanvas("Base", 0);
  button(base, "Early", {300, 300});
  button(base, "Late", {300, 300});  // later sibling: on top of Early
  zv::GameObject* group;
  {
    zv::World::BuildScope scope(world());
    group = &ui::group(base, "Group", ui::Layout::fill());
  }
  button(*group, "Child", {600, 300});
  // Nesting gives Child no advantage: its group comes earlier among the children of base, so
  // everything in the group lies beneath this sibling.
  button(base, "SiblingAfterGroup", {600, 300});
  button(over, "Overlay", {900, 300});
  button(base, "UnderOverlay", {900, 300});

  struct Case { Vec2 at; const char* want; };
  const Case cases[] = {
      {{300, 300}, "Late"},
      {{600, 300}, "SiblingAfterGroup"},
      {{900, 300}, "Overlay"},
  };
  for (const Case& c : cases) {
    clicks.clear();
    tap(c.at);
    EXPECT_EQ(clicks, std::vector<std::string>{c.want}) << "tap at " << c.at.x;
    // Asks the hit test directly as well, so a wrong target shows up even where the click list
    // happens to match.
    ASSERT_NE(ui().selectableAt(c.at), nullptr);
    EXPECT_EQ(ui().selectableAt(c.at)->name(), c.want);
  }
}

TEST_F(UiHitTest, InertButtonIsNotPressedAndCoversWhatIsBelow) {
  zv::GameObject& root = makeCanvas("C");
  button(root, "Below", {400, 400});
  zv::Button& top = button(root, "Top", {400, 400});
  // An inert button loses its click but keeps its place in the hit test; were it skipped, the tap
  // would fall through to Below.
  top.interactable = false;

  tap({400, 400});
  EXPECT_TRUE(clicks.empty()) << "neither the inert button nor the one it covers fires";
  EXPECT_FALSE(top.isPressed());
  EXPECT_TRUE(ui().isPointerOverUi({400, 400}));

  top.interactable = true;
  press(top);  // a tap on its middle, the same spot
  EXPECT_EQ(clicks, std::vector<std::string>{"Top"});
}

TEST_F(UiHitTest, PlainImagesBlockAndLabelsDoNot) {
  zv::GameObject& root = makeCanvas("C");
  button(root, "Under", {300, 300});
  button(root, "UnderLabel", {800, 300});
  {
    zv::World::BuildScope scope(world());
    // The shield is centred on {300, 300} and the caption on {800, 300}, so each tap meets exactly
    // one of them above a button.
    ui::panel(root, "Shield", ui::Layout::at(ui::anchor::bottomLeft, {200, 200}, {200, 200}));
    ui::text(root, "Caption", ui::Layout::at(ui::anchor::bottomLeft, {700, 200}, {200, 200}), "Hello");
  }
  tap({300, 300});
  tap({800, 300});
  EXPECT_EQ(clicks, std::vector<std::string>{"UnderLabel"});
  EXPECT_TRUE(ui().isPointerOverUi({300, 300}));
  EXPECT_FALSE(ui().isPointerOverUi({1200, 700}));
  // The free function must agree with the UI object's own answer at the same points.
  EXPECT_FALSE(zv::isPointerOverUi({1200, 700}));
  EXPECT_TRUE(zv::isPointerOverUi({300, 300}));
}

TEST_F(UiHitTest, ClickFiresOnReleaseOverTheButtonThatWasPressed) {
  zv::GameObject& root = makeCanvas("C");
  zv::Button& a = button(root, "A", {300, 300});
  button(root, "B", {700, 300});

  down({300, 300});
  EXPECT_TRUE(clicks.empty()) << "nothing on the press itself";
  EXPECT_TRUE(a.isPressed());
  up({300, 300});
  EXPECT_EQ(clicks, std::vector<std::string>{"A"});

  clicks.clear();
  down({300, 300});
  move({700, 300});
  EXPECT_FALSE(a.isPressed()) << "the pressed look goes while the finger is off the button";
  up({700, 300});
  EXPECT_TRUE(clicks.empty()) << "pressed on A, released on B: no click";

  down({300, 300});
  move({700, 300});
  // A different point from the press but still inside A: a click needs the same button, not the
  // same spot.
  move({310, 290});
  up({310, 290});
  EXPECT_EQ(clicks, std::vector<std::string>{"A"}) << "dragged off and back: still a click";

  clicks.clear();
  down({700, 300});
  // There is no move in between, so the position of the release itself has to be compared with the
  // pressed button.
  up({300, 300});
  EXPECT_TRUE(clicks.empty()) << "pressed on B, released on A";
}

TEST_F(UiHitTest, MouseClicksWhenItIsNotATouch) {
  zv::GameObject& root = makeCanvas("C");
  zv::Button& a = button(root, "A", {300, 300});
  button(root, "B", {700, 300});
  zv::Input& in = engine->input();
  in.setMouseActsAsTouch(false);
  in.mouseMoved({300, 300});
  in.mouseButton(0, true);
  frame();
  EXPECT_TRUE(a.isPressed());
  in.mouseButton(0, false);
  frame();
  in.mouseMoved({700, 300});
  in.mouseButton(0, true);
  // No frame sees the button held, so reading just its current state each frame would lose this
  // click; B must be recorded all the same.
  in.mouseButton(0, false);  // down and up inside one frame
  frame();
  frame();
  EXPECT_EQ(clicks, (std::vector<std::string>{"A", "B"}));
}

TEST_F(UiHitTest, ButtonMadeInertWhileHeldDoesNotFire) {
  zv::GameObject& root = makeCanvas("C");
  zv::Button& a = button(root, "A", {300, 300});
  down({300, 300});
  // Changed between press and release, so a check made only at the press would still let the click
  // through.
  a.interactable = false;
  up({300, 300});
  EXPECT_TRUE(clicks.empty());
}

TEST_F(UiHitTest, HiddenPanelsAndLayersTakeNoPresses) {
  zv::GameObject& root = makeCanvas("C");
  zv::GameObject& overlay = makeCanvas("Overlay", 1);
  button(root, "Below", {400, 400});
  zv::GameObject* panel;
  {
    zv::World::BuildScope scope(world());
    panel = &ui::panel(root, "Panel", ui::Layout::fill());
  }
  zv::GameObject* inner;
  {
    zv::World::BuildScope scope(world());
    inner = &ui::group(*panel, "Inner", ui::Layout::fill());
  }
  zv::Button& onPanel = button(*inner, "OnPanel", {400, 400});
  zv::Button& onOverlay = button(overlay, "OnOverlay", {400, 400});

  tap({400, 400});
  EXPECT_EQ(clicks, std::vector<std::string>{"OnOverlay"});

  struct Step { const char* what; std::function<void()> change; const char* want; };
  // The steps add up and their order matters: with the overlay gone OnPanel is on top, and with
  // the panel hidden as well the tap reaches Below.
  std::vector<Step> steps = {
      {"overlay canvas disabled", [&] { overlay.getComponent<zv::Canvas>()->setEnabled(false); }, "OnPanel"},
      {"panel's parent hidden", [&] { panel->setActive(false); }, "Below"},
  };
  for (auto& s : steps) {
    s.change();
    clicks.clear();
    tap({400, 400});
    EXPECT_EQ(clicks, std::vector<std::string>{s.want}) << s.what;
  }
  EXPECT_TRUE(onPanel.gameObject().activeSelf()) << "the button itself was never hidden, only its parent";
  std::string why;
  // A refused click says why: here a hidden parent, below a disabled canvas, which has its own
  // wording.
  EXPECT_FALSE(ui().click(onPanel.gameObject(), why));
  EXPECT_NE(why.find("hidden"), std::string::npos) << why;
  EXPECT_FALSE(ui().click(onOverlay.gameObject(), why));
  EXPECT_NE(why.find("hidden canvas"), std::string::npos) << why;
}

TEST_F(UiHitTest, ScriptClickGoesThroughTheSameHitTesting) {
  zv::GameObject& root = makeCanvas("C");
  zv::Button& below = button(root, "Below", {400, 400});
  zv::Button& cover = button(root, "Cover", {400, 400});
  zv::GameObject* label;
  {
    zv::World::BuildScope scope(world());
    label = &ui::text(root, "Label", ui::Layout::at(ui::anchor::bottomLeft, {0, 0}, {50, 50}), "x").gameObject();
  }
  std::string why;
  // Refused because a finger at that spot would hit Cover instead; the reason names the control in
  // the way.
  EXPECT_FALSE(ui().click(below.gameObject(), why));
  EXPECT_NE(why.find("covered by 'Cover'"), std::string::npos) << why;
  cover.interactable = false;
  EXPECT_FALSE(ui().click(cover.gameObject(), why));
  EXPECT_NE(why.find("not interactable"), std::string::npos) << why;
  EXPECT_FALSE(ui().click(*label, why));
  EXPECT_NE(why.find("no button"), std::string::npos) << why;
  EXPECT_TRUE(clicks.empty());
  // Hiding the cover takes it out of the hit test, which making it inert did not do.
  cover.gameObject().setActive(false);
  EXPECT_TRUE(ui().click(below.gameObject(), why)) << why;
  EXPECT_EQ(clicks, std::vector<std::string>{"Below"});
}

TEST_F(UiHitTest, ScriptClickHookTapsLikeAFingerAndFailsOnlyWithoutAControl) {
  zv::GameObject& root = makeCanvas("C");
  button(root, "Below", {400, 400});
  zv::Button& cover = button(root, "Cover", {400, 400});
  zv::Button& locked = button(root, "Locked", {900, 400});
  locked.interactable = false;
  zv::GameObject* panel;
  {
    zv::World::BuildScope scope(world());
    panel = &ui::panel(root, "Panel", ui::Layout::at(ui::anchor::bottomLeft, {0, 0}, {50, 50}));
  }
  auto& click = zv::scriptHooks().click;
  ASSERT_TRUE(click);
  std::string why;
  struct Case { zv::GameObject* obj; bool ok; const char* why; };
  // Unlike ui().click(), the hook returns true for a covered or inert button and merely gives the
  // reason. It fails for the panel, which has no button, and further down for a hidden one.
  const Case cases[] = {
      {&cover.gameObject(), true, ""},
      {root.findChild("Below"), true, "covered by 'Cover'"},
      {&locked.gameObject(), true, "not interactable"},
      {panel, false, "has no button"},
  };
  for (const Case& c : cases) {
    why.clear();
    EXPECT_EQ(click(*c.obj, why), c.ok) << c.obj->name();
    // An empty text is found in any string, so the first row is really judged by its result and by
    // the click list.
    EXPECT_NE(why.find(c.why), std::string::npos) << c.obj->name() << ": " << why;
  }
  // The covered and the inert button are successes for the hook, yet neither leaves a click.
  EXPECT_EQ(clicks, std::vector<std::string>{"Cover"});
  EXPECT_TRUE(engine->log().contains("click: 'Locked' is not interactable; nothing happens"));
  cover.gameObject().setActive(false);
  EXPECT_FALSE(click(cover.gameObject(), why));
  EXPECT_NE(why.find("hidden"), std::string::npos) << why;
}

TEST_F(UiHitTest, DragThatBeganOnTheUiStaysOnItUntilReleased) {
  zv::GameObject& root = makeCanvas("C");
  {
    zv::World::BuildScope scope(world());
    ui::slider(root, "Zoom", ui::Layout::at(ui::anchor::bottomLeft, {100, 100}, {400, 40}), 0, 1, 0);
  }
  down({200, 120}, 3);
  move({900, 500}, 3);
  // Two separate questions: this one is about a position, the next about where finger 3 first went
  // down, {200, 120}, which is on the slider.
  EXPECT_FALSE(zv::isPointerOverUi({900, 500}));
  EXPECT_TRUE(zv::pointerStartedOnUi(3)) << "the finger left the slider but its drag is still the slider's";
  // Sent to the input directly, with single frames after it, so that the frame of the release can
  // be checked on its own.
  engine->input().touchUp(3, {900, 500});
  frame();
  EXPECT_TRUE(zv::pointerStartedOnUi(3)) << "on the frame of the release too";
  frame();
  EXPECT_FALSE(zv::pointerStartedOnUi(3));

  // The converse, with another finger: a press that began off the UI does not belong to it.
  down({900, 500}, 4);
  EXPECT_FALSE(zv::pointerStartedOnUi(4));
  up({900, 500}, 4);
}

TEST_F(UiHitTest, CanvasKeptAcrossASceneLoadWorksInTheNextScene) {
  // The registry is shared by the whole process, so the static adds the scene once even if the
  // test runs repeatedly.
  static bool registered = zv::SceneRegistry::get().add({-1, "ui-test-empty", [](zv::World&) {}});
  ASSERT_TRUE(registered);
  zv::GameObject& root = makeCanvas("Kept");
  button(root, "A", {300, 300});
  // Has to come before the load, which would otherwise remove the canvas along with the old scene.
  world().dontDestroyOnLoad(root);
  ASSERT_TRUE(engine->scenes().loadNow("ui-test-empty"));
  frame();
  tap({300, 300});
  EXPECT_EQ(clicks, std::vector<std::string>{"A"});
  EXPECT_TRUE(zv::isPointerOverUi({300, 300}));
}

TEST_F(UiHitTest, DestroyedCanvasLeavesNothingBehind) {
  zv::GameObject& root = makeCanvas("C");
  button(root, "A", {300, 300});
  world().destroy(root);
  // Nothing is claimed for the time between destroy() and this frame; the checks begin after it.
  frame();
  EXPECT_FALSE(ui().isPointerOverUi({300, 300}));
  tap({300, 300});
  EXPECT_TRUE(clicks.empty());
}

}  // namespace
