/*
 * Builds the whole menu scene in code: camera, sounds, canvas, the panels and pop-ups, and one
 * object that carries the menu's handler components. buildMenuScene creates the handlers first,
 * then passes them to one builder per panel. Each builder makes its widgets, binds buttons to
 * handler operations by name and stores references in the handlers, which show, hide and fill the
 * widgets afterwards. The order of the builders matters twice: later panels draw over earlier
 * ones, and the mission panel copies the main panel's reference.
 */
#include "scenes/menu_scene.hpp"

#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>

#include "assets/rifles.hpp"
#include "core/game_keys.hpp"
#include "menus/card_lock.hpp"
#include "menus/coins_label.hpp"
#include "menus/guns_selection.hpp"
#include "menus/levels_handler.hpp"
#include "menus/main_menu.hpp"
#include "menus/music_switch.hpp"
#include "menus/settings_menu.hpp"
#include "menus/share_button.hpp"
#include "scenes/screen_layer.hpp"
#include "platform/audio/audio_manager.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/object/world.hpp"
#include "platform/ui/ui_factory.hpp"
#include "scenes/energy_wiring.hpp"
#include "scenes/menu_rifle_views.hpp"
#include "scenes/settings_panel.hpp"
#include "scenes/ui_wallet.hpp"

namespace ui = zv::ui;
namespace anchor = zv::ui::anchor;
namespace palette = zv::palette;
using zv::Vec2;
using zv::ui::Layout;

namespace {

constexpr zv::Color kBackground = zv::Color::rgb(0x0d1117);
constexpr zv::Color kBackdrop{0.0f, 0.0f, 0.0f, 0.6f};
constexpr zv::Color kSecondary = palette::panelLight;

// A pop-up over the whole view: a dim backdrop that swallows touches and a
// card in the middle with a title. The root is what shows and hides.
struct Dialog {
  // Both pointers are borrowed; the objects belong to the world. Callers hand the root to a
  // handler and put their text and buttons on the card.
  zv::GameObject* root;
  zv::GameObject* card;
};

// Builds the pop-up hidden. The backdrop is created before the card so that it lies beneath it,
// and it fills the view so that presses beside the card do not reach the panel behind.
Dialog dialog(zv::GameObject& parent, const std::string& name, Vec2 size, const std::string& title,
              zv::Color titleColor = palette::text) {
  zv::GameObject& root = ui::group(parent, name);
  ui::image(root, "Backdrop", Layout::fill(), zv::Sprite::of(zv::SpriteShape::Rect), kBackdrop);
  zv::GameObject& card = ui::panel(root, "Card", Layout::at(anchor::center, {0.0f, 0.0f}, size),
                                   palette::panel.withAlpha(0.97f));
  // Anchored to both top corners, so its width follows the card: on a 620 wide card it is 620 - 44
  // = 576, leaving 22 units clear at each end for the rounded corners.
  ui::image(card, "Accent", Layout{{0.0f, 1.0f}, {1.0f, 1.0f}, {0.5f, 1.0f}, {0.0f, 0.0f}, {-44.0f, 6.0f}},
            zv::Sprite::rounded(3.0f), palette::accent);
  ui::text(card, "Title", Layout::at(anchor::top, {0.0f, -30.0f}, {size.x - 60.0f, 64.0f}), title, 46,
           zv::TextAnchor::MiddleCenter, titleColor, true);
  root.setActive(false);
  return {&root, &card};
}

// Starts 104 units below the card's top, just clear of the title, which begins at 30 and is 64
// high and so ends at 94.
zv::Text& dialogText(zv::GameObject& card, const std::string& s, float width) {
  return ui::text(card, "Text", Layout::at(anchor::top, {0.0f, -104.0f}, {width, 120.0f}), s, 28,
                  zv::TextAnchor::UpperCenter);
}

// x is measured from the middle of the card's bottom edge to the middle of the button. A pair at
// -150 and 150, each 240 wide, leaves a gap of 60 between them.
zv::Button& cardButton(zv::GameObject& card, const std::string& name, float x, float width, const std::string& label,
                       zv::Color color = palette::accent) {
  return ui::button(card, name, Layout::at(anchor::bottom, {x, 34.0f}, {width, 76.0f}), label, color, 28);
}

// A full-view panel of the menu with a heading and a back button.
zv::GameObject& screen(zv::GameObject& parent, const std::string& name, const std::string& heading,
                       zv::Button** back) {
  // The back button comes out through the pointer, which must not be null, because each panel
  // binds it to its own handler. The panel starts hidden.
  zv::GameObject& p = ui::group(parent, name);
  ui::text(p, "Heading", Layout::at(anchor::top, {0.0f, -24.0f}, {700.0f, 64.0f}), heading, 46,
           zv::TextAnchor::MiddleCenter, palette::text, true);
  *back = &ui::button(p, "BackButton", Layout::at(anchor::topLeft, {24.0f, -24.0f}, {150.0f, 64.0f}), "< BACK",
                      kSecondary, 26);
  p.setActive(false);
  return p;
}

// Coins and score at the top right of a panel.
void wallet(zv::GameObject& parent, zv::Ref<zv::Text>* coins, zv::Ref<zv::Text>* score, float right = -24.0f) {
  // The caller passes the addresses of its handler's fields, and this fills them with the new
  // labels. The zero is only a starting text until the handler writes the real score.
  zv::GameObject& box = ui::panel(parent, "Wallet", Layout::at(anchor::topRight, {right, -24.0f}, {380.0f, 64.0f}));
  *coins = &coinsAmount(box, {.textWidth = 130.0f});
  ui::text(box, "ScoreLabel", Layout::at(anchor::right, {-120.0f, 0.0f}, {90.0f, 48.0f}), "SCORE", 18,
           zv::TextAnchor::MiddleRight, palette::textDim, true);
  *score = &ui::text(box, "Score", Layout::at(anchor::right, {-14.0f, 0.0f}, {100.0f, 48.0f}), "0", 28,
                     zv::TextAnchor::MiddleRight, palette::text, true);
}

// Works byte by byte. The cast to unsigned char is needed because toupper is undefined for
// negative values, which a plain char can hold.
std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// One line a rifle, from the rifle table: its price, hitting power and scope.
std::string arsenalText() {
  // Sized by the rifle count but written out for three. A fourth rifle would get an empty price
  // here until one is added, and a smaller count would not compile.
  const std::string prices[zv::kRifleCount] = {"free", std::to_string(GunsSelection::kRifle2Price) + " coins",
                                               std::to_string(GunsSelection::kRifle3Price) + " coins"};
  std::string out;
  for (int i = 0; i < zv::kRifleCount; ++i) {
    const zv::Rifle& r = zv::rifle(i);
    char deepest[16];
    // The last zoom step is taken as the deepest, so the table must list its fields of view from
    // wide to narrow. %g drops needless zeros, so 10.0 prints as "10" and 7.5 as "7.5". A rifle
    // without zoom steps prints 0, since back() on an empty list is undefined.
    std::snprintf(deepest, sizeof deepest, "%g", r.zoomFov.empty() ? 0.0 : static_cast<double>(r.zoomFov.back()));
    if (i) out += "\n\n";
    out += upper(r.name) + "  -  " + prices[i] + ". Damage " + std::to_string(r.damage) + ", " +
           std::to_string(r.zoomFov.size()) + " zoom levels down to " + deepest + " degrees, " +
           (r.spread == 0 ? "dead straight." : "a little spread.");
  }
  return out;
}

// What the panel builders share. The canvas and the menu must be set before the first builder
// runs, because the builders dereference them without a check.
struct Menu {
  zv::GameObject* canvas = nullptr;
  MainMenu* menu = nullptr;
  zv::AudioSource* click = nullptr;
};

// Must run before buildLevelPanel, which copies the mainpanel reference set here. This panel is
// left active, while those made by screen() start hidden, so it is the one the player sees first.
void buildMainPanel(Menu& m, MusicHandler& music, Share& share) {
  MainMenu& mm = *m.menu;
  zv::GameObject& p = ui::group(*m.canvas, "MainPanel");
  mm.mainpanel = &p;
  ui::image(p, "Reticle", Layout::at(anchor::center, {0.0f, 230.0f}, {110.0f, 110.0f}),
            zv::Sprite::of(zv::SpriteShape::Crosshair), palette::accent);
  ui::text(p, "Title", Layout::at(anchor::center, {0.0f, 120.0f}, {900.0f, 110.0f}), "ZARVENKO", 100,
           zv::TextAnchor::MiddleCenter, palette::text, true);
  ui::text(p, "Subtitle", Layout::at(anchor::center, {0.0f, 50.0f}, {900.0f, 40.0f}), "CITY SNIPER", 28,
           zv::TextAnchor::MiddleCenter, palette::textDim, true);

  zv::Button& start = ui::button(p, "StartButton", Layout::at(anchor::center, {0.0f, -50.0f}, {360.0f, 92.0f}),
                                 "PLAY", palette::accent, 40);
  // Operations are bound by name, here and throughout the scene. The compiler does not check the
  // string, so renaming a handler's operation means changing it here too.
  start.bind(mm, "OnStartbtn");
  mm.startbtn = &start.gameObject();
  zv::Button& guns = ui::button(p, "GunsButton", Layout::at(anchor::center, {0.0f, -160.0f}, {360.0f, 80.0f}),
                                "GUN SHOP", kSecondary, 32);
  guns.bind(mm, "OnGunsSelectionbtn");
  mm.gunsbtn = &guns.gameObject();

  // The small round of buttons along the bottom.
  struct Small {
    // The target is held as the base component type so that one row can mix buttons of the main
    // menu with the share button.
    const char* name;
    const char* label;
    zv::Component* target;
    const char* op;
  };
  const Small row[] = {
      {"MusicSettingsButton", "SETTINGS", &mm, "OnMusicSett"}, {"LikeButton", "RATE US", &mm, "OnLikebtn"},
      {"ShareButton", "SHARE", &share, "ShareIt"},             {"MoreButton", "MORE GAMES", &mm, "OnMorebtn"},
      {"QuitButton", "QUIT", &mm, "OnQuitbtn"},
  };
  const float width = 200.0f, gap = 20.0f;
  // Centres the row whatever its length. With five buttons and a step of 200 + 20, the first sits
  // at -(5 - 1) * 220 / 2 = -440 and the rest follow at -220, 0, 220 and 440.
  const float first = -(static_cast<float>(std::size(row)) - 1.0f) * (width + gap) * 0.5f;
  for (size_t i = 0; i < std::size(row); ++i)
    ui::button(p, row[i].name, Layout::at(anchor::bottom, {first + static_cast<float>(i) * (width + gap), 40.0f},
                                          {width, 64.0f}),
               row[i].label, palette::panel, 24)
        .bind(*row[i].target, row[i].op);

  // Coins with the plus-coins panel's button.
  zv::GameObject& box = ui::panel(p, "CoinsBox", Layout::at(anchor::topRight, {-24.0f, -24.0f}, {260.0f, 64.0f}));
  // Here the amount label carries its own CoinsLabel component; in the mission and shop panels the
  // label is handed to that panel's handler instead.
  coinsAmount(box).gameObject().addComponent<CoinsLabel>();
  ui::button(box, "PlusCoinsButton", Layout::at(anchor::right, {-10.0f, 0.0f}, {48.0f, 48.0f}), "+", palette::accent, 34)
      .bind(mm, "OnPlusCoinPanel");

  // The music switch sits top left: on while the music is off, off while it plays.
  zv::Button& on = ui::button(p, "MusicOnButton", Layout::at(anchor::topLeft, {24.0f, -24.0f}, {220.0f, 64.0f}),
                              "MUSIC: OFF", kSecondary, 24);
  // The label names the present state and the press does the opposite, so "MUSIC: OFF" calls
  // MusicOn. Both buttons occupy the same spot, so only one may be active at a time.
  on.bind(music, "MusicOn");
  zv::Button& off = ui::button(p, "MusicOffButton", Layout::at(anchor::topLeft, {24.0f, -24.0f}, {220.0f, 64.0f}),
                               "MUSIC: ON", palette::accentDark, 24);
  off.bind(music, "MusicOff");
  music.musicbtnon = &on.gameObject();
  music.musicbtnoff = &off.gameObject();
  // Starts with just the "MUSIC: OFF" button visible. The music handler holds both buttons and can
  // swap them.
  off.gameObject().setActive(false);
}

// Fills the references LevelsHandler works through: the cards, the counter, the briefing texts and
// the energy row. The texts left empty here are for the handler to write when a mission is shown.
void buildLevelPanel(Menu& m, LevelsHandler& lh) {
  MainMenu& mm = *m.menu;
  zv::Button* back = nullptr;
  zv::GameObject& p = screen(*m.canvas, "LevelPanel", "SELECT MISSION", &back);
  back->bind(mm, "OnBackbtn");
  mm.levelpanel = &p;
  lh.levelpanel = &p;
  // Copies the reference as it stands now, so the main panel has to exist already.
  lh.mainpanel = mm.mainpanel;
  wallet(p, &lh.totalcoinstxt, &lh.totalscoretxt);

  // The energy row under the heading; a spent bar leaves its dim slot.
  zv::GameObject& energy = ui::panel(p, "EnergyBox", Layout::at(anchor::top, {0.0f, -100.0f}, {560.0f, 56.0f}));
  ui::text(energy, "Label", Layout::at(anchor::left, {16.0f, 0.0f}, {100.0f, 40.0f}), "ENERGY", 20,
           zv::TextAnchor::MiddleLeft, palette::textDim, true);
  // The slots and the live bars use the same layout, and the slots are made first, so each bar
  // covers its slot exactly. Change both layouts together.
  energySlots(energy, Layout::at(anchor::right, {-16.0f, 0.0f}, {420.0f, 32.0f}));
  lh.energybars = &ui::energyRow(energy, "EnergyBars", Layout::at(anchor::right, {-16.0f, 0.0f}, {420.0f, 32.0f}));
  // The refills' countdowns, just under the row, while they run.
  attachEnergyRefills(p.world(), *lh.energybars,
                      buildEnergyCountdowns(p, Layout::at(anchor::top, {0.0f, -160.0f}, {440.0f, 40.0f})));

  // The card of the shown mission, with the arrows either side: each arrow is
  // a fingertip wide (84 units), with a gap to the card so a touch beside it still counts.
  zv::GameObject& cards = ui::group(p, "Levels", Layout::at(anchor::left, {96.0f, -40.0f}, {408.0f, 400.0f}));
  // The cards are this group's children in mission order, so child 0 is mission 1. Anything else
  // added to the group would upset that order.
  lh.levels = &cards;
  // The ten cards lie on top of one another, each filling the group, and all start hidden. The
  // arrows step through them by way of the handler.
  for (int i = 0; i < 10; ++i) {
    zv::GameObject& card = ui::panel(cards, "Level" + std::to_string(i + 1), Layout::fill(), palette::panelLight, 26.0f);
    zv::Button& press = card.addComponent<zv::Button>();
    // Only the start step opens cards, by the missions already won.
    press.interactable = false;
    // Missions are numbered from 1, so the card at index 0 passes 1 and the last passes 10.
    press.bind(lh, "LevelsInput", zv::Value{i + 1});
    card.addComponent<LockUnlock>();
    // Created before the padlock so that the face is child 0 and the padlock child 1. Keep this
    // order when adding to the card.
    zv::GameObject& face = ui::group(card, "Face");
    ui::text(face, "Kicker", Layout::at(anchor::top, {0.0f, -30.0f}, {380.0f, 40.0f}), "MISSION", 28,
             zv::TextAnchor::MiddleCenter, palette::textDim, true);
    ui::text(face, "Number", Layout::at(anchor::center, {0.0f, 20.0f}, {380.0f, 180.0f}), std::to_string(i + 1), 160,
             zv::TextAnchor::MiddleCenter, palette::accent, true);
    // Child 1: the padlock, gone once the card can be pressed.
    ui::image(card, "Lock", Layout::at(anchor::topRight, {-22.0f, -22.0f}, {64.0f, 64.0f}),
              zv::Sprite::of(zv::SpriteShape::Lock), palette::textDim)
        .raycastTarget = false;
    card.setActive(false);
  }
  // Measured from the panel's left edge, this arrow covers 6 to 90, the cards 96 to 504 and the
  // next arrow 510 to 594, leaving 6 units free on either side of the card.
  ui::iconButton(p, "PreviousButton", Layout::at(anchor::left, {6.0f, -40.0f}, {84.0f, 100.0f}),
                 zv::Sprite::of(zv::SpriteShape::ArrowLeft), palette::text)
      .bind(lh, "previous");
  ui::iconButton(p, "NextButton", Layout::at(anchor::left, {510.0f, -40.0f}, {84.0f, 100.0f}),
                 zv::Sprite::of(zv::SpriteShape::ArrowRight), palette::text)
      .bind(lh, "Next");
  // "1/10" is only the starting text, and its total has to agree with the ten cards made above.
  lh.lvlcnttxt = &ui::text(p, "LevelCount", Layout::at(anchor::bottomLeft, {96.0f, 40.0f}, {408.0f, 50.0f}), "1/10",
                           34, zv::TextAnchor::MiddleCenter, palette::text, true);

  // The briefing of the shown card, its reward and the bullets to bring.
  zv::GameObject& info = ui::panel(p, "Briefing", Layout::at(anchor::right, {-40.0f, -40.0f}, {640.0f, 400.0f}));
  ui::text(info, "Label", Layout::at(anchor::top, {0.0f, -16.0f}, {580.0f, 30.0f}), "BRIEFING", 20,
           zv::TextAnchor::MiddleLeft, palette::accent, true);
  // The text runs from 56 to 286 units below the panel's top. The reward and bullets boxes start
  // at 400 - 24 - 70 = 306, so a longer briefing has just 20 units to spare before it meets them.
  lh.desctagtxt = &ui::text(info, "Description", Layout::at(anchor::top, {0.0f, -56.0f}, {580.0f, 230.0f}), "", 26,
                            zv::TextAnchor::UpperLeft);
  zv::GameObject& reward = ui::panel(info, "Reward", Layout::at(anchor::bottomLeft, {30.0f, 24.0f}, {270.0f, 70.0f}),
                                     palette::panelLight, 14.0f);
  ui::text(reward, "Label", Layout::at(anchor::left, {14.0f, 0.0f}, {110.0f, 40.0f}), "REWARD", 18,
           zv::TextAnchor::MiddleLeft, palette::textDim, true);
  ui::image(reward, "Coin", Layout::at(anchor::right, {-110.0f, 0.0f}, {34.0f, 34.0f}),
            zv::Sprite::of(zv::SpriteShape::Coin), palette::gold);
  lh.rewardtxt = &ui::text(reward, "Amount", Layout::at(anchor::right, {-14.0f, 0.0f}, {90.0f, 44.0f}), "", 30,
                           zv::TextAnchor::MiddleRight, palette::gold, true);
  zv::GameObject& bullets = ui::panel(info, "Bullets", Layout::at(anchor::bottomRight, {-30.0f, 24.0f}, {270.0f, 70.0f}),
                                      palette::panelLight, 14.0f);
  ui::text(bullets, "Label", Layout::at(anchor::left, {14.0f, 0.0f}, {150.0f, 40.0f}), "BULLETS", 18,
           zv::TextAnchor::MiddleLeft, palette::textDim, true);
  ui::image(bullets, "Icon", Layout::at(anchor::right, {-70.0f, 0.0f}, {22.0f, 40.0f}),
            zv::Sprite::of(zv::SpriteShape::BulletIcon), palette::gold);
  lh.recommendedbulletstxt = &ui::text(bullets, "Amount", Layout::at(anchor::right, {-14.0f, 0.0f}, {50.0f, 44.0f}),
                                       "", 30, zv::TextAnchor::MiddleRight, palette::text, true);
}

// Fills the references GunsSelection works through, then has the rifle studio built and joins its
// models and pictures to the shop. The studio comes last because it needs the finished model view.
void buildShopPanel(Menu& m, GunsSelection& gs) {
  MainMenu& mm = *m.menu;
  zv::Button* back = nullptr;
  zv::GameObject& p = screen(*m.canvas, "GunsPanel", "GUN SHOP", &back);
  back->bind(mm, "OnBackbtn");
  mm.gunspanel = &p;
  wallet(p, &gs.totalcoinstxt, &gs.savescoreqq);

  gs.equipimg = zv::Sprite::rounded(16.0f);
  gs.equippedimg = zv::Sprite::rounded(16.0f);
  gs.equippedimg.radius = 30.0f;  // the pill shape marks the rifle in use

  // The shop's buttons: the three rifle pages and the arsenal.
  zv::GameObject& buttons = ui::group(p, "ButtonsPanel");
  gs.btnmainpanel = &buttons;
  // Pointers to the handler's separately named fields let one loop fill all three. The marks and
  // the equip buttons below use the same device.
  zv::Ref<zv::GameObject>* locks[3] = {&gs.lockone, &gs.locktwo, &gs.lockthree};
  for (int i = 0; i < 3; ++i) {
    zv::Button& page = ui::button(buttons, "Rifle" + std::to_string(i + 1) + "Button",
                                  Layout::at(anchor::topLeft, {40.0f, -130.0f - 96.0f * static_cast<float>(i)},
                                             {260.0f, 80.0f}),
                                  upper(zv::rifle(i).name), kSecondary, 28);
    page.bind(gs, "Gunselectinput", zv::Value{i + 1});
    // The first rifle is everyone's: its page hands it over for nothing.
    if (i == 0) page.bind(gs, "buygun1");
    // The third page still gets an object called "Lock", but an empty one, so the shop can treat
    // the three lock references alike.
    if (i < 2) {
      zv::Image& lock = ui::image(page.gameObject(), "Lock", Layout::at(anchor::right, {-12.0f, 0.0f}, {34.0f, 34.0f}),
                                  zv::Sprite::of(zv::SpriteShape::Lock), palette::textDim);
      lock.raycastTarget = false;
      *locks[i] = &lock.gameObject();
    } else {
      // Rifle 3's page carries no lock to take off; its buy button says the price.
      *locks[i] = &ui::group(page.gameObject(), "Lock");
    }
  }
  // Three small marks under the pages, lit one at a time.
  zv::GameObject& marks = ui::group(buttons, "Marks", Layout::at(anchor::topLeft, {40.0f, -420.0f}, {260.0f, 20.0f}));
  zv::Ref<zv::GameObject>* plays[3] = {&gs.play1, &gs.play2, &gs.play3};
  for (int i = 0; i < 3; ++i) {
    // The dim slot stays visible, and the bright mark made after it at the same place covers it
    // when lit. They stand at 70, 120 and 170, close to the middle of the 260 wide group.
    ui::image(marks, "Slot" + std::to_string(i + 1), Layout::at(anchor::left, {70.0f + 50.0f * i, 0.0f}, {16.0f, 16.0f}),
              zv::Sprite::of(zv::SpriteShape::Circle), palette::panelLight);
    zv::Image& mark = ui::image(marks, "Play" + std::to_string(i + 1),
                                Layout::at(anchor::left, {70.0f + 50.0f * i, 0.0f}, {16.0f, 16.0f}),
                                zv::Sprite::of(zv::SpriteShape::Circle), palette::accent);
    *plays[i] = &mark.gameObject();
    mark.gameObject().setActive(false);
  }
  ui::button(buttons, "ArsenalButton", Layout::at(anchor::bottomLeft, {40.0f, 130.0f}, {260.0f, 70.0f}), "ARSENAL",
             palette::panel, 26)
      .bind(gs, "OnArsenalbtn");

  // The rifle on show: its picture, its turning model and what can be done with it.
  zv::GameObject& stage = ui::panel(p, "Stage", Layout::at(anchor::center, {150.0f, 5.0f}, {820.0f, 450.0f}));
  // Made by hand and not through the ui helpers, so it needs its own RectTransform, placed by the
  // layout, before it can show an image.
  zv::GameObject& viewObj = p.world().create("ModelView", &stage);
  Layout::at(anchor::top, {0.0f, -18.0f}, {768.0f, 290.0f}).applyTo(viewObj.addComponent<zv::RectTransform>());
  zv::RawImage& view = viewObj.addComponent<zv::RawImage>();
  // A picture only: presses on it should not be caught by the image.
  view.raycastTarget = false;
  // The models hide behind the panel's shade until a page is chosen.
  zv::Image& picture = ui::image(stage, "Picture", Layout::at(anchor::bottomLeft, {24.0f, 24.0f}, {200.0f, 100.0f}),
                                 zv::Sprite::of(zv::SpriteShape::Texture));
  picture.raycastTarget = false;
  gs.gunimg = &picture;
  ui::text(stage, "Hint", Layout::at(anchor::center, {0.0f, 40.0f}, {700.0f, 60.0f}), "", 30,
           zv::TextAnchor::MiddleCenter, palette::textDim);

  // Both buy buttons use this one place, so at most one of them should be visible. They are hidden
  // further down until the shop decides which applies.
  zv::Button& buy2 = ui::button(stage, "BuyRifle2Button", Layout::at(anchor::bottomRight, {-24.0f, 30.0f}, {280.0f, 80.0f}),
                                "BUY  " + std::to_string(GunsSelection::kRifle2Price), palette::gold, 30);
  buy2.bind(gs, "buygun2");
  gs.unlockgun2btn = &buy2.gameObject();
  zv::Button& buy3 = ui::button(stage, "BuyRifle3Button", Layout::at(anchor::bottomRight, {-24.0f, 30.0f}, {280.0f, 80.0f}),
                                "BUY  " + std::to_string(GunsSelection::kRifle3Price), palette::gold, 30);
  buy3.bind(gs, "buygun3");
  gs.unlockgunbtn3 = &buy3.gameObject();
  zv::Ref<zv::GameObject>* equips[3] = {&gs.equipgun1, &gs.equipgun2, &gs.equipgun3};
  // The three equip buttons also share one place. It lies left of the buy button: that one reaches
  // 24 + 280 = 304 units in from the right edge and these begin at 330, a gap of 26.
  for (int i = 0; i < 3; ++i) {
    // The label is the button's first child, as the shop writes it.
    zv::Button& eq = ui::button(stage, "EquipRifle" + std::to_string(i + 1) + "Button",
                                Layout::at(anchor::bottomRight, {-330.0f, 30.0f}, {240.0f, 80.0f}), "Equip",
                                palette::success, 30);
    eq.bind(gs, "GunEquiption", zv::Value{i + 1});
    *equips[i] = &eq.gameObject();
    // Hidden until a rifle is chosen; without this the three buttons would lie over each other
    // when the shop opens.
    eq.gameObject().setActive(false);
  }
  buy2.gameObject().setActive(false);
  buy3.gameObject().setActive(false);

  ui::button(p, "LevelSelectionButton", Layout::at(anchor::bottomRight, {-40.0f, 22.0f}, {300.0f, 72.0f}),
             "SELECT MISSION", palette::accent, 28)
      .bind(mm, "OnLvlSelectionbtn");

  // The arsenal: what each rifle is good for.
  zv::GameObject& arsenal = ui::panel(p, "ArsenalPanel", Layout::at(anchor::center, {0.0f, -20.0f}, {1100.0f, 480.0f}),
                                      palette::panel.withAlpha(0.97f));
  // Created after the buttons and the stage, so it covers them when opened.
  gs.arsenalpanel = &arsenal;
  ui::text(arsenal, "Title", Layout::at(anchor::top, {0.0f, -24.0f}, {900.0f, 56.0f}), "ARSENAL", 42,
           zv::TextAnchor::MiddleCenter, palette::text, true);
  // Composed once while the scene is built. That is enough because it reads only the rifle table
  // and the fixed prices, not what the player owns.
  ui::text(arsenal, "Text", Layout::at(anchor::top, {0.0f, -100.0f}, {980.0f, 260.0f}), arsenalText(), 27,
           zv::TextAnchor::UpperLeft);
  ui::button(arsenal, "BackButton", Layout::at(anchor::bottom, {0.0f, 30.0f}, {240.0f, 70.0f}), "BACK", kSecondary, 28)
      .bind(gs, "Onbackarsenal");
  arsenal.setActive(false);

  // The two purchase pop-ups are children of the shop panel and not of the canvas, so they vanish
  // with it when the player leaves the shop.
  Dialog ok = dialog(p, "SuccessPanel", {620.0f, 330.0f}, "PURCHASED!", palette::success);
  dialogText(*ok.card, "The rifle is yours. Equip it to take it on your missions.", 540.0f);
  // Both pop-ups close through the same operation, so a change to OnCancel affects success and
  // failure alike.
  cardButton(*ok.card, "OkButton", 0.0f, 220.0f, "OK").bind(gs, "OnCancel");
  gs.successpanel = ok.root;
  Dialog err = dialog(p, "ErrorPanel", {620.0f, 330.0f}, "NOT ENOUGH COINS", palette::danger);
  dialogText(*err.card, "Win missions or watch a video to earn more coins.", 540.0f);
  cardButton(*err.card, "OkButton", 0.0f, 220.0f, "OK").bind(gs, "OnCancel");
  gs.errorpanel = err.root;

  RifleViews rifles = buildRifleViews(p.world(), view, gs);
  // The order is kept: model 0 belongs to rifle 1, whose page passes the number 1.
  for (zv::GameObject* model : rifles.models) gs.gunmodels.emplace_back(model);
  // Three sprites without a picture yet. The turntable's update looks at this list's size and
  // writes a texture handle into each entry, so the list must have one entry per rifle.
  gs.gunsprites.assign(3, zv::Sprite::of(zv::SpriteShape::Texture));
  // Render targets are stored bottom-up.
  for (zv::Sprite& s : gs.gunsprites) {
    // The vertical coordinate runs from 1 down to 0, which turns a picture stored bottom row first
    // the right way up. Without it the still rifles would hang upside down.
    s.uv0 = {0.0f, 1.0f};
    s.uv1 = {1.0f, 0.0f};
  }
}

// The main menu's settings button opens the whole settings panel; it keeps
// the music settings panel's name and place in the menu.
void buildMusicPanel(Menu& m, SettingsMenu& settings) {
  MainMenu& mm = *m.menu;
  SettingsPanel panel = buildSettingsPanel(*m.canvas, "MusicSettingsPanel", settings);
  mm.muscsettpanel = panel.root;
  // The close button has two bindings, so a single press reaches both the main menu and the
  // settings handler.
  panel.closeButton->bind(mm, "OnBackbtn");
  panel.closeButton->bind(settings, "OnCloseSettings");
}

// Runs after the other panels so that these pop-ups lie over them. Within it, creation order again
// decides what covers what. Each block's braces let the name d be used afresh for the next pop-up.
void buildDialogs(Menu& m, LevelsHandler& lh, Share& share) {
  MainMenu& mm = *m.menu;
  zv::GameObject& canvas = *m.canvas;
  {
    Dialog d = dialog(canvas, "MoreAppsPanel", {700.0f, 360.0f}, "MORE GAMES");
    dialogText(*d.card, "Find our other games on the store.", 620.0f);
    cardButton(*d.card, "CloseButton", -150.0f, 240.0f, "CLOSE", kSecondary).bind(mm, "OnBackbtn");
    cardButton(*d.card, "VisitButton", 150.0f, 240.0f, "VISIT").bind(mm, "OnGoTo");
    mm.moreappspanel = d.root;
  }
  {
    Dialog d = dialog(canvas, "RateUsPanel", {760.0f, 380.0f}, "ENJOYING ZARVENKO?", palette::gold);
    dialogText(*d.card, "Give us five stars on the store. It takes a moment and helps a lot.", 660.0f);
    // Three buttons 200 wide at -240, 0 and 240 leave gaps of 40. The outer edges reach 340 from
    // the middle, within the card's half width of 380.
    cardButton(*d.card, "NoThanksButton", -240.0f, 200.0f, "NO THANKS", kSecondary).bind(mm, "nothankspressed");
    cardButton(*d.card, "LaterButton", 0.0f, 200.0f, "LATER", kSecondary).bind(mm, "laterpressed");
    cardButton(*d.card, "RateButton", 240.0f, 200.0f, "RATE").bind(mm, "ratepressed");
    mm.rateus_panel = d.root;
  }
  {
    Dialog d = dialog(canvas, "PlusCoinsPanel", {660.0f, 360.0f}, "FREE COINS", palette::gold);
    // The amount is plain text, separate from whatever grants the reward, so it must be changed by
    // hand if the reward changes.
    dialogText(*d.card, "Watch a video to get 100 coins.", 580.0f);
    cardButton(*d.card, "CloseButton", -150.0f, 240.0f, "CLOSE", kSecondary).bind(mm, "OnCrossCoinsPanel");
    cardButton(*d.card, "WatchVideoButton", 150.0f, 240.0f, "WATCH VIDEO").bind(mm, "OnPlusCoinsbtn");
    mm.pluscoinspanel = d.root;
  }
  {
    Dialog d = dialog(canvas, "OutOfEnergyPanel", {660.0f, 380.0f}, "OUT OF ENERGY", palette::energy);
    dialogText(*d.card, "Every mission start takes one bar.\nWatch a video to get a bar back.", 580.0f);
    cardButton(*d.card, "CloseButton", -150.0f, 240.0f, "CLOSE", kSecondary).bind(lh, "OnCrossOutEnergyPnl");
    zv::Button& plus = cardButton(*d.card, "PlusEnergyButton", 150.0f, 240.0f, "WATCH VIDEO", palette::energy);
    plus.bind(mm, "OnPlusEnergybtn");
    // Kept as the Button itself and not as its object, so the handler can reach the button's own
    // settings.
    lh.plusenergybtn = &plus;
    lh.outenergypanel = d.root;
  }
  {
    Dialog d = dialog(canvas, "VideoSkipPanel", {660.0f, 340.0f}, "VIDEO SKIPPED");
    dialogText(*d.card, "Watch the whole video to get your reward.", 580.0f);
    // The skipped-video and no-video pop-ups close through the same operation as the out-of-energy
    // one, so that operation has to cope with any of the three being open.
    cardButton(*d.card, "CloseButton", 0.0f, 240.0f, "CLOSE", kSecondary).bind(lh, "OnCrossOutEnergyPnl");
    lh.videoskippanel = d.root;
  }
  {
    Dialog d = dialog(canvas, "VideoNetworkErrorPanel", {660.0f, 340.0f}, "NO VIDEO", palette::danger);
    dialogText(*d.card, "No video is ready. Check your connection and try again.", 580.0f);
    cardButton(*d.card, "CloseButton", 0.0f, 240.0f, "CLOSE", kSecondary).bind(lh, "OnCrossOutEnergyPnl");
    lh.videonetworkerrorpanel = d.root;
  }
  {
    // Over everything but the loading screen: the back key opens it anywhere.
    Dialog d = dialog(canvas, "QuitPanel", {640.0f, 340.0f}, "QUIT GAME?");
    dialogText(*d.card, "Are you sure you want to quit?", 560.0f);
    cardButton(*d.card, "NoButton", -140.0f, 220.0f, "NO", kSecondary).bind(mm, "OnNoQuit");
    cardButton(*d.card, "YesButton", 140.0f, 220.0f, "YES", palette::danger).bind(mm, "OnYesQuit");
    mm.quitpanel = d.root;
  }
  {
    // Not made with dialog(), because it has no card and its backdrop is the solid background
    // colour, which hides the menu completely while the next scene loads.
    zv::GameObject& overlay = ui::group(canvas, "LoadingPanel");
    ui::image(overlay, "Backdrop", Layout::fill(), zv::Sprite::of(zv::SpriteShape::Rect), kBackground);
    ui::image(overlay, "Reticle", Layout::at(anchor::center, {0.0f, 80.0f}, {120.0f, 120.0f}),
              zv::Sprite::of(zv::SpriteShape::Crosshair), palette::accent);
    // Empty at first; the handler holds the reference and supplies the words.
    lh.loadingText = &ui::text(overlay, "LoadingText", Layout::at(anchor::center, {0.0f, -40.0f}, {600.0f, 70.0f}),
                               "", 52, zv::TextAnchor::MiddleCenter, palette::text, true);
    lh.loadingimg = &overlay;
    overlay.setActive(false);
  }
  {
    zv::GameObject& notice = ui::panel(canvas, "ShareNotice", Layout::at(anchor::bottom, {0.0f, 130.0f}, {420.0f, 64.0f}));
    ui::text(notice, "Text", Layout::fill(), Share::kNotice, 28, zv::TextAnchor::MiddleCenter, palette::text, true);
    // The notice floats over the lower part of the menu, so its background must not catch presses
    // meant for the buttons underneath.
    notice.getComponent<zv::Image>()->raycastTarget = false;
    share.notice = &notice;
    notice.setActive(false);
  }
}

}  // namespace

// Order of work: camera and sounds, then the canvas, then the handlers, and last the panels. The
// handlers have to exist before the panels because buttons are bound to them, and the sounds
// before the handlers because these are given the click and the music.
void buildMenuScene(zv::World& world) {
  // Held until the function returns, so the handlers' references are filled in while the scope is
  // still open.
  zv::World::BuildScope scope(world);

  screenCamera(world, "MenuCamera").addComponent<zv::AudioListener>();

  // The player's sound settings, and the menu music on the music bus.
  zv::GameObject& audio = world.create(std::string(names::AudioManager));
  audio.addComponent<zv::AudioManager>();
  zv::GameObject& musicObj = world.create("MenuMusic");
  zv::AudioSource& music = musicObj.addComponent<zv::AudioSource>();
  music.setClip("MenuMusic");
  music.loop = true;
  // Kept on the music bus so that it can be controlled apart from the button clicks.
  music.bus = zv::AudioBus::Music;
  zv::GameObject& clickObj = world.create("ButtonClick");
  zv::AudioSource& click = clickObj.addComponent<zv::AudioSource>();
  click.setClip("ButtonClick");
  // Clicks must still be heard when the game's time scale is zero. The main menu, the mission
  // handler and the gun shop share this one source.
  click.ignoreTimeScale = true;

  zv::GameObject& canvas = screenLayer(world, "MenuCanvas", 0);
  // The first child of the canvas, so everything else on it is drawn over this.
  ui::image(canvas, "Background", Layout::fill(), zv::Sprite::of(zv::SpriteShape::Rect), kBackground);
  ui::image(canvas, "Stripe", Layout{{0.0f, 0.0f}, {1.0f, 0.0f}, {0.5f, 0.0f}, {0.0f, 0.0f}, {0.0f, 6.0f}},
            zv::Sprite::of(zv::SpriteShape::Rect), palette::accent.withAlpha(0.7f));

  zv::GameObject& menuObj = world.create("MainMenu");
  Menu m;
  m.canvas = &canvas;
  m.menu = &menuObj.addComponent<MainMenu>();
  m.menu->btnsnd = &click;
  // The handlers all sit on the same object as MainMenu. The music handler gets the source itself
  // and so can start and stop the music.
  MusicHandler& musicSwitch = menuObj.addComponent<MusicHandler>();
  musicSwitch.mainmusic = &music;
  Share& share = menuObj.addComponent<Share>();
  LevelsHandler& lh = menuObj.addComponent<LevelsHandler>();
  lh.btnsnd = &click;
  // The scene that a chosen mission opens, set here by its build index.
  lh.scene = scenes::Gameplay;
  GunsSelection& gs = menuObj.addComponent<GunsSelection>();
  gs.btnsnd = &click;
  // The main menu plays the click as the panel closes.
  SettingsMenu& settings = menuObj.addComponent<SettingsMenu>();

  // Later siblings draw over earlier ones.
  buildMainPanel(m, musicSwitch, share);
  // Has to follow buildMainPanel, whose panel it refers to.
  buildLevelPanel(m, lh);
  buildShopPanel(m, gs);
  buildMusicPanel(m, settings);
  // Last, so that the pop-ups and the loading screen cover all the panels above.
  buildDialogs(m, lh, share);
}
