// The game in a real window under a private X server: the showcase's first
// frames are read back and checked where sky, ground and a button must be.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "x_server.hpp"

namespace fs = std::filesystem;
using xtest::PrivateX;
using xtest::spawn;
using xtest::waitFor;

namespace {

struct Rgb {
  float r = 0, g = 0, b = 0;
};

struct Shot {
  int w = 0, h = 0;
  std::vector<unsigned char> px;
  Rgb at(int x, int y) const {  // y from the top
    const unsigned char* p = &px[(static_cast<size_t>(y) * w + x) * 3];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
  }
  Rgb mean(int x0, int y0, int x1, int y1) const {
    Rgb m;
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        Rgb c = at(x, y);
        m.r += c.r; m.g += c.g; m.b += c.b;
        ++n;
      }
    m.r /= n; m.g /= n; m.b /= n;
    return m;
  }
};

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bin = std::getenv("ZV_BINARY");
    if (!bin || !fs::exists(bin)) GTEST_SKIP() << "ZV_BINARY does not name the game binary";
    binary_ = bin;
    std::string why;
    if (!x_.start(why)) GTEST_SKIP() << why;
    dir_ = fs::temp_directory_path() / ("zv-window-test-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    x_.stop();
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // Runs the game for `frames` frames and reads the screenshot back.
  bool shoot(const std::string& scene, int frames, Shot& out) {
    fs::path png = dir_ / (scene + ".png");
    pid_t pid = spawn({binary_, "--scene", scene, "--frames", std::to_string(frames), "--data-dir",
                       (dir_ / "data").string(), "--screenshot", png.string()},
                      {"DISPLAY=" + x_.display(), "ZV_MSAA=0"});
    if (pid < 0) return false;
    int code = waitFor(pid, 120);
    EXPECT_EQ(code, 0) << "the game did not exit cleanly";
    int n = 0;
    unsigned char* data = stbi_load(png.string().c_str(), &out.w, &out.h, &n, 3);
    if (!data) return false;
    out.px.assign(data, data + static_cast<size_t>(out.w) * out.h * 3);
    stbi_image_free(data);
    return true;
  }

  // Runs a script in the window; it writes its own screenshots into dir_.
  bool play(const std::string& name, const std::string& script) {
    fs::path file = dir_ / (name + ".zvs");
    {
      std::FILE* f = std::fopen(file.string().c_str(), "w");
      if (!f) return false;
      std::fputs(script.c_str(), f);
      std::fclose(f);
    }
    pid_t pid = spawn({binary_, "--script", file.string(), "--data-dir", (dir_ / "data").string()},
                      {"DISPLAY=" + x_.display(), "ZV_MSAA=0"});
    if (pid < 0) return false;
    return waitFor(pid, 180) == 0;
  }
  bool load(const std::string& name, Shot& out) {
    int n = 0;
    unsigned char* data = stbi_load((dir_ / name).string().c_str(), &out.w, &out.h, &n, 3);
    if (!data) return false;
    out.px.assign(data, data + static_cast<size_t>(out.w) * out.h * 3);
    stbi_image_free(data);
    return true;
  }

  std::string binary_;
  PrivateX x_;
  fs::path dir_;
};

}  // namespace

TEST_F(WindowTest, ShowcaseShowsSkyAboveGroundBelowAndItsButtons) {
  Shot s;
  ASSERT_TRUE(shoot("showcase", 30, s)) << "no screenshot was written";
  ASSERT_EQ(s.w, 1280);
  ASSERT_EQ(s.h, 720);

  // Not a blank or single-coloured frame.
  Rgb lo{1, 1, 1}, hi{0, 0, 0};
  for (int y = 0; y < s.h; y += 7)
    for (int x = 0; x < s.w; x += 7) {
      Rgb c = s.at(x, y);
      lo.r = std::min(lo.r, c.r); hi.r = std::max(hi.r, c.r);
      lo.b = std::min(lo.b, c.b); hi.b = std::max(hi.b, c.b);
    }
  EXPECT_GT(hi.r - lo.r, 0.5f);
  EXPECT_GT(hi.b - lo.b, 0.5f);

  // The top rows over the street are sky: bright and blue.
  Rgb sky = s.mean(480, 0, 800, 8);
  EXPECT_GT(sky.b, 0.55f);
  EXPECT_GT(sky.b, sky.r + 0.12f);
  // The bottom rows are the street: grey or paint, not sky.
  Rgb ground = s.mean(300, 712, 620, 720);
  EXPECT_LT(ground.b - ground.r, 0.08f);
  EXPECT_LT(ground.b, sky.b - 0.1f);

  // The FIRE button spans 40..280 x 40..110 pixels from the bottom-left; its
  // face away from the label has the accent colour (0xf29a2e).
  for (auto [x, y] : {std::pair{56, 720 - 56}, std::pair{264, 720 - 96}, std::pair{70, 720 - 95}}) {
    Rgb c = s.at(x, y);
    EXPECT_NEAR(c.r, 0xf2 / 255.0f, 0.12f) << x << "," << y;
    EXPECT_NEAR(c.g, 0x9a / 255.0f, 0.12f) << x << "," << y;
    EXPECT_NEAR(c.b, 0x2e / 255.0f, 0.12f) << x << "," << y;
  }
  // Just outside it, it is not.
  Rgb outside = s.at(300, 720 - 75);
  EXPECT_FALSE(std::abs(outside.r - 0xf2 / 255.0f) < 0.1f && std::abs(outside.b - 0x2e / 255.0f) < 0.1f);
}

namespace {
// The brightest pixel of a rectangle, as the sum of its channels (0..3).
float brightest(const Shot& s, int x0, int y0, int x1, int y1) {
  float best = 0.0f;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      Rgb c = s.at(x, y);
      best = std::max(best, c.r + c.g + c.b);
    }
  return best;
}
}  // namespace

// Mission 1 at the hip, then under the pause card, the briefing and the how
// to play card, then through the scope at two zoom levels.
TEST_F(WindowTest, MissionHudKeepsTheCrosshairOffCardsAndShowsTheZoomHandleAndTheTarget) {
  const std::string d = dir_.string() + "/";
  // No advert network: the pause card's interstitial would cover the view.
  ASSERT_TRUE(play("hud", "ads offline\nset LevelsHandler.lvl 1\nload 2\nframes 2\nclick /MissionCanvas/SkipButton\nframes 2\n"
                          "screenshot " + d + "briefing.png\nkey Z\nframes 30\nscreenshot " + d + "hip.png\n"
                          "key Escape\nframes 3\nscreenshot " + d + "pause.png\nkey Escape\nframes 3\n"
                          "key I\nframes 3\nscreenshot " + d + "howto.png\nkey O\nframes 3\n"
                          "click ZoomButton\nframes 40\nscreenshot " + d + "zoom0.png\n"
                          "call ZoomSlider Slider.SetValue 90\nframes 40\nscreenshot " + d + "zoom4.png\n"))
      << "the script did not run through";
  Shot hip, pause, briefing, howto, zoom0, zoom4;
  ASSERT_TRUE(load("hip.png", hip) && load("pause.png", pause) && load("briefing.png", briefing) &&
              load("howto.png", howto) && load("zoom0.png", zoom0) && load("zoom4.png", zoom4));
  ASSERT_EQ(hip.w, 1280);
  ASSERT_EQ(hip.h, 720);

  // The crosshair's 64 px square in the middle: bright lines at the hip, and
  // nothing brighter than the card's text colour under each card.
  // The lower half of it: the cards' texts end above.
  const int x0 = 640 - 32, y0 = 360 - 6, x1 = 640 + 32, y1 = 360 + 32;
  EXPECT_GT(brightest(hip, x0, y0, x1, y1), 2.4f) << "no crosshair at the hip to look for";
  // The card is dark there; the crosshair's near-white lines would show.
  for (const Shot* card : {&pause, &howto}) EXPECT_LT(card->mean(x0, y0, x1, y1).r, 0.3f);
  // The pause card has no text there (the briefing's and the how-to card's
  // texts cross the middle; the scene test covers them).
  EXPECT_LT(brightest(pause, x0, y0, x1, y1), 2.4f);

  // The zoom handle: a bright disc in the zoom column, low at the first level
  // and higher at the fifth, and the column clear of the round map.
  auto handleY = [](const Shot& s) {
    int top = -1;
    for (int y = 180; y < 470 && top < 0; ++y)
      if (brightest(s, 1000, y, 1028, y + 1) > 2.6f) top = y;
    return top;
  };
  const int low = handleY(zoom0), high = handleY(zoom4);
  ASSERT_GE(low, 0) << "no handle at the first level";
  ASSERT_GE(high, 0) << "no handle at the fifth level";
  EXPECT_LT(high, low - 60) << "the handle did not climb with the level";
  // The column stands left of the round map, which starts at x = 1056.

  // The round map (centre 1156, 256) marks the target in red somewhere on it.
  bool red = false;
  for (int y = 170; y < 340 && !red; ++y)
    for (int x = 1070; x < 1240 && !red; ++x) {
      Rgb c = zoom4.at(x, y);
      const float dx = x - 1156.0f, dy = y - 256.0f;
      if (dx * dx + dy * dy < 85.0f * 85.0f && c.r > 0.75f && c.g < 0.35f && c.b < 0.3f) red = true;
    }
  EXPECT_TRUE(red) << "no target marker on the mini-map";
}

// A window taller than wide shows only the turn-your-device card: the dark
// card over the whole window (no sky, no HUD box squeezed into it) and its
// bright title, and the mission waits under it.
TEST_F(WindowTest, AnUprightWindowShowsOnlyTheTurnCard) {
  fs::create_directories(dir_ / "data");
  {
    std::FILE* f = std::fopen((dir_ / "data" / "window.txt").string().c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("400 700\n", f);
    std::fclose(f);
  }
  const fs::path png = dir_ / "upright.png";
  pid_t pid = spawn({binary_, "--mission", "1", "--ads", "offline", "--frames", "20", "--data-dir",
                     (dir_ / "data").string(), "--screenshot", png.string()},
                    {"DISPLAY=" + x_.display(), "ZV_MSAA=0"});
  ASSERT_GE(pid, 0);
  ASSERT_EQ(waitFor(pid, 120), 0);
  Shot s;
  ASSERT_TRUE(load("upright.png", s));
  ASSERT_EQ(s.w, 400);
  ASSERT_EQ(s.h, 700);
  // The card's dark ground above and below the drawing and the title.
  for (int band : {20, 200, 680}) {
    const Rgb m = s.mean(0, band - 10, 400, band + 10);
    EXPECT_LT(m.r + m.g + m.b, 0.4f) << "something of the game shows at y " << band;
  }
  EXPECT_GT(brightest(s, 40, 420, 360, 460), 2.6f) << "no title on the card";
}

namespace {
// Pixels in the box that pass `keep`.
template <class Keep>
int countWhere(const Shot& s, int x0, int y0, int x1, int y1, Keep keep) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (keep(s.at(x, y), x, y)) ++n;
  return n;
}
}  // namespace

// On the range, the hip shot at the walking target of the first mission: the
// bullet's warm trail shows near the middle while it flies, and once it
// touches the target the red target marker, strokes in a ring, stands round
// the crosshair, where before the shot there was no red.
TEST_F(WindowTest, AShotLeavesATrailAndTheTargetsHitMarkerAtTheReticle) {
  const std::string d = dir_.string() + "/";
  ASSERT_TRUE(play("range", "set LevelsHandler.lvl 1\nload range\nframes 5\ntouch 0 begin 640 360\nframes 1\n"
                            "touch 0 move 640 335\nframes 20\ntouch 0 end 640 335\nframes 306\n"
                            "screenshot " + d + "before.png\nclick ShootButton\nframes 2\nscreenshot " + d + "f2.png\n"
                            "frames 2\nscreenshot " + d + "f4.png\nframes 2\nscreenshot " + d + "f6.png\n"
                            "frames 8\nscreenshot " + d + "f14.png\nexpect @SaveScore SaveScore.targethited == true\n"))
      << "the script did not run through (or the target was not hit)";
  Shot before, f2, f4, f6, f14;
  ASSERT_TRUE(load("before.png", before) && load("f2.png", f2) && load("f4.png", f4) && load("f6.png", f6) &&
              load("f14.png", f14));
  // The trail's warm yellow, in the middle (clear of the muzzle flash at the
  // lower right and of the white crosshair).
  auto warm = [](Rgb c, int, int) { return c.r > 0.85f && c.g > 0.55f && c.b < 0.5f && c.r - c.b > 0.45f; };
  const int still = countWhere(before, 540, 300, 740, 470, warm);
  const int flying = std::max({countWhere(f2, 540, 300, 740, 470, warm), countWhere(f4, 540, 300, 740, 470, warm),
                               countWhere(f6, 540, 300, 740, 470, warm)});
  EXPECT_GT(flying, still + 12) << "no trail near the middle while the bullet flew";

  auto redInRing = [](Rgb c, int x, int y) {
    const float dx = x - 640.0f, dy = y - 360.0f, r2 = dx * dx + dy * dy;
    return r2 > 12.0f * 12.0f && r2 < 50.0f * 50.0f && c.r > 0.8f && c.g < 0.35f && c.b < 0.3f;
  };
  EXPECT_LT(countWhere(before, 580, 300, 700, 420, redInRing), 20);
  EXPECT_GT(countWhere(f14, 580, 300, 700, 420, redInRing), 150) << "no target marker round the reticle";
}
