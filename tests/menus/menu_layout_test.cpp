// The menu's panels keep their boxes apart and inside the view on every
// landscape screen: the reference size, a wide phone and a 16:10 monitor.
#include <utility>
#include <vector>

#include "menu_fixture.hpp"

namespace {

class MenuLayout : public MenuFixture {};

// For every screen size the panels are opened in turn, the screen rectangles of their boxes are
// collected, and each rectangle is checked against the view and against the boxes after it.
TEST_F(MenuLayout, NoTwoBoxesOfAPanelMeetOnAnyLandscapeScreen) {
  struct Panel {
    const char* open;  // the button that shows it, or null for the main panel
    std::vector<const char*> boxes;
  };
  // The order matters: the button that opens the third panel lies on the second, so the shop must
  // have been opened just before.
  const std::vector<Panel> panels = {
      {nullptr,
       {"/MenuCanvas/MainPanel/MusicOnButton", "/MenuCanvas/MainPanel/CoinsBox", "/MenuCanvas/MainPanel/Reticle",
        "/MenuCanvas/MainPanel/StartButton", "/MenuCanvas/MainPanel/GunsButton",
        "/MenuCanvas/MainPanel/MusicSettingsButton", "/MenuCanvas/MainPanel/LikeButton",
        "/MenuCanvas/MainPanel/ShareButton", "/MenuCanvas/MainPanel/MoreButton", "/MenuCanvas/MainPanel/QuitButton"}},
      {"/MenuCanvas/MainPanel/StartButton",
       {"/MenuCanvas/GunsPanel/BackButton", "/MenuCanvas/GunsPanel/Wallet", "/MenuCanvas/GunsPanel/ButtonsPanel/Rifle1Button",
        "/MenuCanvas/GunsPanel/ButtonsPanel/Rifle3Button", "/MenuCanvas/GunsPanel/ButtonsPanel/ArsenalButton",
        "/MenuCanvas/GunsPanel/Stage", "/MenuCanvas/GunsPanel/LevelSelectionButton"}},
      {"/MenuCanvas/GunsPanel/LevelSelectionButton",
       {"/MenuCanvas/LevelPanel/BackButton", "/MenuCanvas/LevelPanel/Wallet", "/MenuCanvas/LevelPanel/EnergyBox",
        "/MenuCanvas/LevelPanel/Levels", "/MenuCanvas/LevelPanel/PreviousButton", "/MenuCanvas/LevelPanel/NextButton",
        "/MenuCanvas/LevelPanel/LevelCount", "/MenuCanvas/LevelPanel/Briefing"}},
  };
  for (zv::Vec2 screen : {zv::Vec2{1280, 720}, zv::Vec2{2340, 1080}, zv::Vec2{1920, 1200}}) {
    // A new engine for each size, which also puts the walk through the panels back at the main
    // panel.
    fresh({.width = static_cast<int>(screen.x), .height = static_cast<int>(screen.y)});
    open();
    for (const Panel& p : panels) {
      if (p.open) {
        ASSERT_TRUE(click(p.open)) << p.open;
        frames(2);
      }
      std::vector<std::pair<const char*, zv::Rect>> rects;
      for (const char* path : p.boxes) {
        // A hidden box would be measured without the player seeing it, so the list has to name
        // boxes that are up at this moment.
        ASSERT_TRUE(shown(path)) << path;
        rects.emplace_back(path, zv::uiScreenRect(at(path)));
      }
      for (size_t i = 0; i < rects.size(); ++i) {
        const zv::Rect& a = rects[i].second;
        // Touching the edge is allowed: a box ending at x = 1280 on the 1280 wide screen is still
        // inside.
        EXPECT_TRUE(a.x >= 0.0f && a.y >= 0.0f && a.x + a.width <= screen.x && a.y + a.height <= screen.y)
            << rects[i].first << " leaves the " << screen.x << "x" << screen.y << " view";
        // Starting at i + 1 compares each pair once and no box with itself; the ten boxes of the
        // main panel give 45 pairs.
        for (size_t j = i + 1; j < rects.size(); ++j) {
          const zv::Rect& b = rects[j].second;
          // Two boxes are apart when one ends before the other starts on at least one axis. A
          // shared edge counts as apart: a box from x = 0 to 100 does not meet one that starts at
          // 100.
          const bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
          EXPECT_TRUE(apart) << rects[i].first << " meets " << rects[j].first << " at " << screen.x << "x" << screen.y;
        }
      }
    }
  }
}

}  // namespace
