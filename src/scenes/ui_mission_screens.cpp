/*
 * Lays out the gameplay scene's interface and returns pointers to the parts that other code has to
 * fill, show or bind. Small helpers make the repeated shapes (card, line of text, bottom button,
 * banner, coin row), and one builder for each screen uses them and stores its results in the
 * shared MissionScreens. Cards and banners are built in full and then switched off, so showing one
 * later only means activating its root. Nothing here attaches a click handler or reads game state;
 * texts start empty or with a placeholder. The order of the builder calls decides what draws over
 * what.
 */
#include "scenes/ui_mission_screens.hpp"

#include <string>

#include "core/game_timer_script.hpp"
#include "scenes/screen_layer.hpp"
#include "platform/object/world.hpp"
#include "platform/ui/ui_factory.hpp"
#include "rifle/control_selector.hpp"
#include "scenes/ui_wallet.hpp"

namespace ui = zv::ui;
namespace anchor = zv::ui::anchor;
namespace palette = zv::palette;
using zv::Vec2;
using zv::ui::Layout;

namespace {

constexpr zv::Color kBackdrop{0.0f, 0.0f, 0.0f, 0.55f};
// The quieter colour for the choices beside a card's main button. The main one keeps the accent
// that bottomButton uses by default, or is given its own, as the energy video button is.
constexpr zv::Color kSecondary = palette::panelLight;

// Two views into one screen: switch `root` to show or hide it, and parent content to `card`. Both
// only point at objects that live in the world.
struct Modal {
  zv::GameObject* root;
  zv::GameObject* card;
};

// A screen that takes the whole view: a dimmed backdrop that swallows touches
// and a card in the middle. The root is what shows and hides.
Modal modal(zv::GameObject& canvas, const std::string& name, Vec2 size, bool stacked = false, bool dim = true) {
  // Cards sit a little below the middle, clear of the top bar.
  constexpr float kBelowTopBar = -36.0f;
  // Backdrop and card are both children of this group, so one setActive on it hides the dimming
  // together with the content.
  zv::GameObject& root = ui::group(canvas, name);
  // Made before the card because later siblings draw on top; made after it, the backdrop would dim
  // the card as well.
  if (dim) ui::image(root, "Backdrop", Layout::fill(), zv::Sprite::of(zv::SpriteShape::Rect), kBackdrop);
  // A pop-up may open over another card (out of energy over the lost screen),
  // so its own card is solid and the one below does not show through.
  zv::GameObject& card = ui::panel(root, "Card", Layout::at(anchor::center, {0.0f, kBelowTopBar}, size),
                                   stacked ? palette::panel.withAlpha(0.98f) : palette::panel);
  // A warm strip along the top edge ties every card to the game's accent.
  ui::image(card, "Accent", Layout{{0.0f, 1.0f}, {1.0f, 1.0f}, {0.5f, 1.0f}, {0.0f, 0.0f}, {-44.0f, 6.0f}},
            zv::Sprite::rounded(3.0f), palette::accent);
  // The root is still active at this point. Each caller fills the card and then switches the root
  // off itself, so a new card that skips that step would be on screen from the start.
  return {&root, &card};
}

// Takes the distance from the card's top edge as a positive number and negates it, since offsets
// grow upwards. Callers stack lines by adding up heights: the briefing title at 62 with a height
// of 64 ends at 126, and the subtitle starts at 128.
zv::Text& line(zv::GameObject& parent, const std::string& name, float fromTop, float width, float height,
               const std::string& s, int size, zv::Color color = palette::text, bool bold = false) {
  return ui::text(parent, name, Layout::at(anchor::top, {0.0f, -fromTop}, {width, height}), s, size,
                  zv::TextAnchor::MiddleCenter, color, bold);
}

// `x` is measured from the card's centre line, so a row is laid out symmetrically around 0. In the
// pause card, four buttons 184 wide at -300, -100, 100 and 300 leave 16 between them and reach
// from -392 to 392, which is 28 short of each side of the 840 wide card.
zv::Button& bottomButton(zv::GameObject& card, const std::string& name, float x, float width,
                         const std::string& label, zv::Color color = palette::accent) {
  return ui::button(card, name, Layout::at(anchor::bottom, {x, 34.0f}, {width, 76.0f}), label, color, 28);
}

// A small dark banner across the upper middle of the view; it does not block
// aiming below it.
zv::GameObject& banner(zv::GameObject& canvas, const std::string& name, const std::string& s, zv::Color edge,
                       zv::Text** label = nullptr) {
  zv::GameObject& b = ui::panel(canvas, name, Layout::at(anchor::top, {0.0f, -150.0f}, {620.0f, 92.0f}));
  // Pinned to the left side and stretched over the height; the size is added to the stretched
  // span. With a banner 92 high, the -20 gives a strip 72 high and 10 wide.
  ui::image(b, "Edge", Layout{{0.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, 0.5f}, {0.0f, 0.0f}, {10.0f, -20.0f}},
            zv::Sprite::rounded(4.0f), edge);
  zv::Text& t = ui::text(b, "Text", Layout::fill({24.0f, 6.0f}, {24.0f, 6.0f}), s, 32, zv::TextAnchor::MiddleCenter,
                         palette::text, true);
  // Optional: the out-of-ammo banner asks for its text so that the wording can be changed later,
  // while the other banners pass nothing and keep a fixed message.
  if (label) *label = &t;
  b.setActive(false);
  return b;
}

// Writes the amount text through `amount` without a check, so unlike the label of banner() this
// pointer must not be null. The coin covers 40 to 94 from the row's left edge and the number
// starts at 110.
zv::GameObject& coinRow(zv::GameObject& parent, const std::string& name, float fromTop, zv::Text** amount) {
  zv::GameObject& row = ui::group(parent, name, Layout::at(anchor::top, {0.0f, -fromTop}, {360.0f, 64.0f}));
  ui::image(row, "Coin", Layout::at(anchor::left, {40.0f, 0.0f}, {54.0f, 54.0f}), zv::Sprite::of(zv::SpriteShape::Coin),
            palette::gold);
  *amount = &ui::text(row, "Amount", Layout::fill({110.0f, 0.0f}, {0.0f, 0.0f}), "0", 46, zv::TextAnchor::MiddleLeft,
                      palette::gold, true);
  return row;
}

void buildMissionScreen(zv::GameObject& canvas, MissionScreens& s) {
  zv::GameObject& g = ui::group(canvas, "GameplayPanel");
  s.missionPanel = &g;

  s.pauseButton = &ui::button(g, "PauseButton", Layout::at(anchor::topLeft, {20.0f, -20.0f}, {84.0f, 84.0f}), "II",
                           palette::panel, 34);
  s.openInstructionsButton = &ui::button(g, "InstructionsButton", Layout::at(anchor::topLeft, {20.0f, -116.0f}, {84.0f, 84.0f}),
                            "?", palette::panel, 38);
  // Has the same position and size as the "?" button above, so the two act as one toggle. It
  // starts hidden; whoever opens the instructions has to swap which of the two is active.
  s.closeInstructionsButton = &ui::button(g, "CloseInstructionsButton",
                            Layout::at(anchor::topLeft, {20.0f, -116.0f}, {84.0f, 84.0f}), "X", palette::accentDark, 34);
  s.closeInstructionsButton->gameObject().setActive(false);

  zv::GameObject& healthBox = ui::panel(g, "HealthBox", Layout::at(anchor::topLeft, {120.0f, -20.0f}, {340.0f, 84.0f}));
  ui::text(healthBox, "Label", Layout::at(anchor::topLeft, {18.0f, -8.0f}, {300.0f, 28.0f}), "HEALTH", 20,
           zv::TextAnchor::MiddleLeft, palette::textDim, true);
  // The range is 0 to 1 and it starts full, so the value to write is a fraction of full health: 40
  // of 100 points would be 0.4.
  s.healthSlider = &ui::slider(healthBox, "HealthSlider", Layout::at(anchor::bottom, {0.0f, 12.0f}, {304.0f, 30.0f}), 0.0f,
                         1.0f, 1.0f, false, palette::success);
  // The health bar is a gauge: it shows the value and never takes a drag.
  s.healthSlider->interactable = false;
  s.healthSlider->disabledColor = palette::white;
  if (zv::GameObject* handle = s.healthSlider->gameObject().findDescendant("Handle")) handle->setActive(false);

  zv::GameObject& clock = ui::panel(g, "TimerBox", Layout::at(anchor::top, {0.0f, -20.0f}, {230.0f, 84.0f}));
  ui::text(clock, "Label", Layout::at(anchor::top, {0.0f, -6.0f}, {200.0f, 24.0f}), "TIME LEFT", 18,
           zv::TextAnchor::MiddleCenter, palette::textDim, true);
  // The starting text comes from the timer script's own formatter instead of a literal, so a
  // change of clock format carries over to this placeholder.
  s.clockText = &ui::text(clock, "Time", Layout::at(anchor::bottom, {0.0f, 6.0f}, {210.0f, 52.0f}),
                      GameTimerScript::display(0.0f), 40, zv::TextAnchor::MiddleCenter, palette::text, true);

  zv::GameObject& tally = ui::panel(g, "TallyBox", Layout::at(anchor::topRight, {-20.0f, -20.0f}, {250.0f, 120.0f}));
  ui::text(tally, "EnemiesLabel", Layout::at(anchor::topLeft, {18.0f, -10.0f}, {140.0f, 44.0f}), "ENEMIES", 20,
           zv::TextAnchor::MiddleLeft, palette::textDim, true);
  s.enemiesText = &ui::text(tally, "Enemies", Layout::at(anchor::topRight, {-18.0f, -10.0f}, {100.0f, 44.0f}), "0/0", 32,
                        zv::TextAnchor::MiddleRight, palette::accent, true);
  ui::text(tally, "CarsLabel", Layout::at(anchor::bottomLeft, {18.0f, 10.0f}, {140.0f, 44.0f}), "CARS HIT", 20,
           zv::TextAnchor::MiddleLeft, palette::textDim, true);
  s.carHitsText = &ui::text(tally, "CarHits", Layout::at(anchor::bottomRight, {-18.0f, 10.0f}, {100.0f, 44.0f}), "0", 32,
                        zv::TextAnchor::MiddleRight, palette::text, true);

  zv::GameObject& ammoBox = ui::panel(g, "AmmoBox", Layout::at(anchor::bottomLeft, {20.0f, 20.0f}, {300.0f, 96.0f}));
  // The box and the row of icons inside it are stored separately, so the whole counter can be
  // hidden without touching the state of single bullets.
  s.ammoBox = &ammoBox;
  ui::text(ammoBox, "Label", Layout::at(anchor::topLeft, {16.0f, -6.0f}, {200.0f, 24.0f}), "BULLETS", 18,
           zv::TextAnchor::MiddleLeft, palette::textDim, true);
  s.ammoBar = &ui::group(ammoBox, "Magazine", Layout::at(anchor::bottom, {0.0f, 8.0f}, {266.0f, 58.0f}));
  for (int i = 0; i < 7; ++i) {
    // Each icon takes one seventh of the row by anchors, less 8 units of gap. For i = 2 the
    // anchors are 2/7 and 3/7 of 266, so the slot is 38 wide and the icon 30. The icon's name is
    // its index, which lets other code find a bullet by number.
    const float a = i / 7.0f, b = (i + 1) / 7.0f;
    ui::image(*s.ammoBar, std::to_string(i), Layout{{a, 0.0f}, {b, 1.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {-8.0f, 0.0f}},
              zv::Sprite::of(zv::SpriteShape::BulletIcon), palette::gold);
  }

  zv::Image& fire = ui::image(g, "ShootButton", Layout::at(anchor::bottomRight, {-40.0f, 40.0f}, {190.0f, 190.0f}),
                              zv::Sprite::of(zv::SpriteShape::Circle), palette::accent.withAlpha(0.9f));
  // The round image is made first and then given a Button component, because the button helper
  // used elsewhere builds its own panel. The label is a child of the image and so moves and hides
  // with it.
  s.fireButton = &fire.gameObject().addComponent<zv::Button>();
  ui::text(fire.gameObject(), "Text", Layout::fill(), "FIRE", 40, zv::TextAnchor::MiddleCenter, palette::text, true);
  g.setActive(false);

  // A child of the canvas and not of the mission panel, so it stays visible while that panel is
  // off. It also starts active, unlike the panel, so it has to be hidden separately once it is no
  // longer wanted.
  s.skipButton = &ui::button(canvas, "SkipButton", Layout::at(anchor::bottomRight, {-30.0f, 30.0f}, {200.0f, 72.0f}),
                          "SKIP  >>", palette::panel, 28);
}

void buildUpperBar(zv::GameObject& canvas, MissionScreens& s) {
  // Anchored to both top corners with no extra width, so the bar is as wide as the canvas at any
  // window shape, and hangs 80 units down from the top edge.
  zv::GameObject& bar = ui::panel(canvas, "UpperBar",
                                  Layout{{0.0f, 1.0f}, {1.0f, 1.0f}, {0.5f, 1.0f}, {0.0f, 0.0f}, {0.0f, 80.0f}},
                                  palette::panel, 0.0f);
  s.topBar = &bar;
  // The text starts at 24 + 48 * 1.25 = 84 and is 180 wide, so it ends at 264, just before the
  // plus button at 270. A wider amount or a larger coin means moving that button too.
  s.coinsText = &coinsAmount(bar, {.left = 24.0f, .coin = 48.0f, .textWidth = 180.0f, .textHeight = 52.0f, .fontSize = 34});
  s.plusCoinsButton = &ui::button(bar, "PlusCoinsButton", Layout::at(anchor::left, {270.0f, 0.0f}, {56.0f, 56.0f}), "+",
                               palette::accent, 36);

  ui::text(bar, "EnergyLabel", Layout::at(anchor::right, {-560.0f, 0.0f}, {130.0f, 52.0f}), "ENERGY", 22,
           zv::TextAnchor::MiddleRight, palette::textDim, true);
  // A dim track behind the bars, so a spent bar still shows its slot.
  energySlots(bar, Layout::at(anchor::right, {-100.0f, 0.0f}, {440.0f, 40.0f}));
  // Must keep the same layout as the slots above, or the bars drift off their track. From the
  // right edge the row covers 100 to 540, between the plus button, which ends at 80, and the
  // label, which begins at 560.
  s.energyBars = &ui::energyRow(bar, "EnergyBars", Layout::at(anchor::right, {-100.0f, 0.0f}, {440.0f, 40.0f}));
  s.plusEnergyButton = &ui::button(bar, "PlusEnergyButton", Layout::at(anchor::right, {-24.0f, 0.0f}, {56.0f, 56.0f}), "+",
                                palette::energy, 36);
}

void buildBriefing(zv::GameObject& canvas, MissionScreens& s) {
  Modal m = modal(canvas, "InstructionPanel", {880.0f, 540.0f});
  s.briefingPanel = m.root;
  zv::GameObject& c = *m.card;
  line(c, "Kicker", 30.0f, 800.0f, 30.0f, "MISSION BRIEFING", 22, palette::accent, true);
  // This and the other texts stored in `s` start empty. The kicker above never changes, so no
  // pointer to it is kept.
  s.briefingTitle = &line(c, "Title", 62.0f, 800.0f, 64.0f, "", 50, palette::text, true);
  s.briefingSubtitle = &line(c, "Subtitle", 128.0f, 800.0f, 40.0f, "", 28, palette::textDim);
  zv::GameObject& card = ui::panel(c, "TargetCard", Layout::at(anchor::top, {0.0f, -182.0f}, {620.0f, 58.0f}),
                                   palette::panelLight, 14.0f);
  s.targetCardText = &ui::text(card, "Text", Layout::fill({16.0f, 0.0f}, {16.0f, 0.0f}), "", 30,
                           zv::TextAnchor::MiddleCenter, palette::gold, true);
  // What the target looks like, kept from the flight's card for the search.
  s.briefingLookText = &line(c, "Look", 248.0f, 800.0f, 34.0f, "", 25, palette::text, true);
  // The description of a target varies in length while this line is a single row 34 high, so the
  // text may adapt its size to the box.
  s.briefingLookText->bestFit = true;
  s.briefingText = &ui::text(c, "Description", Layout::at(anchor::top, {0.0f, -292.0f}, {780.0f, 140.0f}), "", 27,
                          zv::TextAnchor::UpperCenter);
  s.startMissionButton = &bottomButton(c, "StartMissionButton", 0.0f, 380.0f, "START MISSION");
  m.root->setActive(false);
}

void buildPause(zv::GameObject& canvas, MissionScreens& s) {
  Modal m = modal(canvas, "PausePanel", {840.0f, 560.0f});
  s.pausePanel = m.root;
  zv::GameObject& c = *m.card;
  // The title is stored although it already has wording, so the same card can be shown under
  // another heading.
  s.pausedTitleText = &line(c, "Title", 30.0f, 760.0f, 66.0f, "Game Paused", 52, palette::text, true);
  s.pausedSubtitleText = &line(c, "Subtitle", 100.0f, 760.0f, 40.0f, "", 28, palette::accent, true);
  s.pausedLookText = &line(c, "Look", 142.0f, 760.0f, 32.0f, "", 25, palette::gold, true);
  s.pausedLookText->bestFit = true;
  s.pausedBriefingText = &ui::text(c, "Description", Layout::at(anchor::top, {0.0f, -180.0f}, {740.0f, 150.0f}), "", 27,
                           zv::TextAnchor::UpperCenter);

  // Cars hit by colour: a swatch and a count each.
  static constexpr zv::Color kSwatches[7] = {
      zv::Color::rgb(0x1b1b1b), zv::Color::rgb(0xc8322b), zv::Color::rgb(0xe8c33a), zv::Color::rgb(0x2f63c8),
      zv::Color::rgb(0xf2f2f2), zv::Color::rgb(0x7a4a26), zv::Color::rgb(0x8d949b)};
  // Runs in step with kSwatches and s.colourHitTexts: index 3 is the blue swatch, the cell
  // "BlueHits" and colourHitTexts[3]. Reordering one list alone would put counts beside the wrong
  // colour.
  static constexpr const char* kNames[7] = {"Black", "Red", "Yellow", "Blue", "White", "Brown", "Grey"};
  zv::GameObject& cars = ui::panel(c, "CarsHit", Layout::at(anchor::top, {0.0f, -340.0f}, {740.0f, 96.0f}),
                                   palette::panelLight, 14.0f);
  ui::text(cars, "Label", Layout::at(anchor::top, {0.0f, -4.0f}, {700.0f, 28.0f}), "CARS HIT", 18,
           zv::TextAnchor::MiddleCenter, palette::textDim, true);
  for (int i = 0; i < 7; ++i) {
    const float a = i / 7.0f, b = (i + 1) / 7.0f;
    // A cell is one seventh of the 740 wide panel, about 105 units. The swatch covers 14 to 44 and
    // the count runs from 52 to 4 short of the right side, which leaves it nearly 50. Cells stand
    // 10 above the bottom and are 52 high, so they stop just under the "CARS HIT" label.
    zv::GameObject& cell = ui::group(cars, std::string(kNames[i]) + "Hits",
                                     Layout{{a, 0.0f}, {b, 0.0f}, {0.5f, 0.0f}, {0.0f, 10.0f}, {0.0f, 52.0f}});
    ui::image(cell, "Swatch", Layout::at(anchor::left, {14.0f, 0.0f}, {30.0f, 30.0f}),
              zv::Sprite::of(zv::SpriteShape::Circle), kSwatches[i]);
    s.colourHitTexts[i] = &ui::text(cell, "Count", Layout::fill({52.0f, 0.0f}, {4.0f, 0.0f}), "0", 30,
                                zv::TextAnchor::MiddleLeft, palette::text, true);
  }

  s.pauseMenuButton = &bottomButton(c, "MainMenuButton", -300.0f, 184.0f, "MAIN MENU", kSecondary);
  s.pauseSettingsButton = &bottomButton(c, "SettingsButton", -100.0f, 184.0f, "SETTINGS", kSecondary);
  s.pauseRestartButton = &bottomButton(c, "RestartButton", 100.0f, 184.0f, "RESTART", kSecondary);
  s.resumeButton = &bottomButton(c, "ResumeButton", 300.0f, 184.0f, "RESUME");
  m.root->setActive(false);
}

void buildInstructions(zv::GameObject& canvas, MissionScreens& s) {
  // No backdrop: the mission screen's own close button beside the card stays
  // within reach.
  Modal m = modal(canvas, "GameplayInstructions", {820.0f, 440.0f}, true, false);
  s.instructionsPanel = m.root;
  zv::GameObject& c = *m.card;
  line(c, "Title", 30.0f, 760.0f, 60.0f, "HOW TO PLAY", 46, palette::text, true);
  // At a desk the card lists the keys instead of the touch controls.
  const char* howTo = ControlSelector::desktopControls
                          ? "Mouse: turn the rifle.  Left button: fire.\n"
                            "Right button: scope.  Wheel: zoom level.\n"
                            "LeftShift (held): steady aim.  R: reload.\n"
                            "Escape or Space: pause.  C: resume.  I / O: this card.\n"
                            "Ctrl+R restart, Ctrl+N next level, Ctrl+M main menu."
                          : "Drag on the screen to turn the rifle.\n"
                            "Raise the scope and set the zoom with the slider.\n"
                            "Press FIRE to shoot; every mission has only a few bullets.\n"
                            "Take the target down before it escapes or the time runs out.\n"
                            "Never shoot an innocent person.";
  // The wording is picked once, while the scene is built. A later change of
  // ControlSelector::desktopControls does not rewrite this card.
  ui::text(c, "Text", Layout::at(anchor::top, {0.0f, -104.0f}, {720.0f, 200.0f}), howTo, 27,
           zv::TextAnchor::UpperLeft);
  // A second way to close, besides the "X" on the mission screen. Both have to lead to the same
  // result, including the swap back to the "?" button.
  s.instructionsPanelCloseButton = &bottomButton(c, "CloseButton", 0.0f, 280.0f, "GOT IT");
  m.root->setActive(false);
}

// The won and lost cards share a size and several child names, such as "Title", "Reward" and
// "RestartButton". A search by name therefore has to start from the right root; the pointers in
// `s` avoid the question.
void buildResults(zv::GameObject& canvas, MissionScreens& s) {
  {
    Modal m = modal(canvas, "CompletePanel", {820.0f, 560.0f});
    s.wonPanel = m.root;
    zv::GameObject& c = *m.card;
    line(c, "Title", 30.0f, 760.0f, 70.0f, "MISSION COMPLETE", 54, palette::success, true);
    s.wonLevelText = &line(c, "CompletedLevel", 110.0f, 700.0f, 46.0f, "", 32, palette::text, true);
    s.wonCarHitsText = &line(c, "CarsHitScore", 170.0f, 700.0f, 40.0f, "", 28, palette::textDim);
    s.wonEnemyHitsText = &line(c, "EnemiesHitScore", 214.0f, 700.0f, 40.0f, "", 28, palette::textDim);
    line(c, "RewardLabel", 280.0f, 700.0f, 30.0f, "REWARD", 22, palette::accent, true);
    // coinRow stores the number's text straight into `s`. It shows "0" until the reward is
    // written, so that has to happen before or as the card is shown.
    coinRow(c, "Reward", 318.0f, &s.wonRewardText);
    s.wonMenuButton = &bottomButton(c, "MainMenuButton", -250.0f, 220.0f, "MAIN MENU", kSecondary);
    s.wonRestartButton = &bottomButton(c, "RestartButton", 0.0f, 220.0f, "RESTART", kSecondary);
    s.nextLevelButton = &bottomButton(c, "NextLevelButton", 250.0f, 220.0f, "NEXT LEVEL");
    m.root->setActive(false);
  }
  {
    Modal m = modal(canvas, "GameOverPanel", {820.0f, 560.0f});
    s.lostPanel = m.root;
    zv::GameObject& c = *m.card;
    line(c, "Title", 30.0f, 760.0f, 70.0f, "MISSION FAILED", 54, palette::danger, true);
    s.lostReasonText = &line(c, "Reason", 112.0f, 740.0f, 52.0f, "", 30, palette::accent, true);
    s.lostCarHitsText = &line(c, "CarsHitScore", 176.0f, 700.0f, 40.0f, "", 28, palette::textDim);
    s.lostEnemyHitsText = &line(c, "EnemiesHitScore", 220.0f, 700.0f, 40.0f, "", 28, palette::textDim);
    line(c, "RewardLabel", 280.0f, 700.0f, 30.0f, "REWARD", 22, palette::accent, true);
    coinRow(c, "Reward", 318.0f, &s.lostRewardText);
    s.lostMenuButton = &bottomButton(c, "MainMenuButton", -140.0f, 250.0f, "MAIN MENU", kSecondary);
    // Takes the default accent here, while the won and pause cards show their restart in the
    // secondary colour: after a loss, restarting is the main choice.
    s.lostRestartButton = &bottomButton(c, "RestartButton", 140.0f, 250.0f, "RESTART");
    m.root->setActive(false);
  }
}

void buildPopups(zv::GameObject& canvas, MissionScreens& s) {
  // These banners have no backdrop and no button, so the player cannot dismiss them; the code that
  // shows one also has to hide it.
  s.innocentShotPanel = &banner(canvas, "WrongHitPanel", "You have shot innocent person!", palette::danger);
  s.healthDownPanel = &banner(canvas, "PlayerDeadPanel", "Your health is down!", palette::danger);
  s.outOfAmmoPanel = &banner(canvas, "OutOfAmmoPanel", "Out of Ammo!", palette::accent, &s.outOfAmmoText);
  {
    Modal m = modal(canvas, "TimeUpPanel", {640.0f, 340.0f}, true);
    s.timeUpPanel = m.root;
    line(*m.card, "Title", 30.0f, 580.0f, 64.0f, "TIME UP!", 50, palette::danger, true);
    // Uses the timer script's own constant, so the pop-up and the script cannot drift apart in
    // wording.
    line(*m.card, "Text", 110.0f, 560.0f, 90.0f, GameTimerScript::kTimeUpReason, 28);
    s.timeUpOkButton = &bottomButton(*m.card, "OkButton", 0.0f, 240.0f, "OK");
    m.root->setActive(false);
  }
  {
    Modal m = modal(canvas, "OutOfEnergyPanel", {660.0f, 360.0f}, true);
    s.outOfEnergyPanel = m.root;
    line(*m.card, "Title", 30.0f, 600.0f, 64.0f, "OUT OF ENERGY", 46, palette::energy, true);
    line(*m.card, "Text", 104.0f, 580.0f, 110.0f,
         "Every start and restart takes one bar.\nWatch a video to get a bar back.", 27);
    s.outOfEnergyCloseButton = &bottomButton(*m.card, "CloseButton", -150.0f, 240.0f, "CLOSE", kSecondary);
    s.outOfEnergyVideoButton = &bottomButton(*m.card, "WatchVideoButton", 150.0f, 240.0f, "WATCH VIDEO", palette::energy);
    m.root->setActive(false);
  }
  {
    Modal m = modal(canvas, "PlusCoinsPanel", {660.0f, 360.0f}, true);
    s.plusCoinsPanel = m.root;
    line(*m.card, "Title", 30.0f, 600.0f, 64.0f, "FREE COINS", 46, palette::gold, true);
    // The 100 is only text, and nothing in this builder pays coins. If the reward for the video
    // changes, this sentence has to change with it.
    line(*m.card, "Text", 104.0f, 580.0f, 110.0f, "Watch a video to get 100 coins.", 28);
    s.coinsCloseButton = &bottomButton(*m.card, "CloseButton", -150.0f, 240.0f, "CLOSE", kSecondary);
    s.coinsVideoButton = &bottomButton(*m.card, "WatchVideoButton", 150.0f, 240.0f, "WATCH VIDEO");
    m.root->setActive(false);
  }
}

void buildMiniMap(zv::World& world, MissionScreens& s) {
  // A canvas of its own, apart from the mission canvas, so the map can be switched off as a whole
  // without affecting the screens.
  zv::GameObject& layer = screenLayer(world, "MiniMap", 5);
  s.miniMap = &layer;
  // Sits under the tally box: that box starts 20 below the top and is 120 high, so it ends at 140,
  // and the map begins at 156.
  zv::GameObject& frame = ui::image(layer, "Frame", Layout::at(anchor::topRight, {-24.0f, -156.0f}, {200.0f, 200.0f}),
                                    zv::Sprite::of(zv::SpriteShape::Circle), palette::panel)
                              .gameObject();
  // The frame, ring and dot are all taken out of touch handling. One image left as a target would
  // swallow drags that start on the map, which are meant for aiming.
  frame.getComponent<zv::Image>()->raycastTarget = false;
  ui::image(frame, "Ring", Layout::fill(), zv::Sprite::of(zv::SpriteShape::Ring), palette::accent.withAlpha(0.8f))
      .raycastTarget = false;
  ui::image(frame, "You", Layout::at(anchor::center, {0.0f, 0.0f}, {16.0f, 16.0f}),
            zv::Sprite::of(zv::SpriteShape::Circle), palette::accent)
      .raycastTarget = false;
}

}  // namespace

MissionScreens buildMissionScreens(zv::World& world) {
  // Begins with null pointers, and each builder fills in its own part. Returning it by value
  // copies pointers only: the objects belong to the world, so the struct must not be used after
  // the scene is gone.
  MissionScreens s;
  buildMiniMap(world, s);
  zv::GameObject& canvas = screenLayer(world, "MissionCanvas", 10);
  s.canvas = &canvas;
  // Later siblings draw on top: the top bar stays live over the briefing,
  // pause and result screens, and the pop-ups cover everything.
  buildMissionScreen(canvas, s);
  buildInstructions(canvas, s);
  buildBriefing(canvas, s);
  buildPause(canvas, s);
  buildResults(canvas, s);
  buildUpperBar(canvas, s);
  // Comes last so that a pop-up can cover a result card as well as the top bar. A builder added
  // after this call would draw over the pop-ups.
  buildPopups(canvas, s);
  return s;
}
