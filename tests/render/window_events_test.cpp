// The window in this process under a private X server: SDL events pushed into
// its queue must reach the engine as pause and focus calls, its own keys must
// switch its panels and write screenshots, and its size must be remembered.
#include <gtest/gtest.h>

#include <SDL.h>

#include <fstream>

#include "energy/clock_overlay.hpp"
#include "energy/minimise_counter.hpp"
#include "platform/engine/engine.hpp"
#include "platform/app/window.hpp"
#include "platform/object/register.hpp"
#include "platform/object/world.hpp"
#include "support/quiet_engine.hpp"
#include "x_server.hpp"

namespace fs = std::filesystem;

// Writes down the application calls it gets.
class AppEventLog : public zv::Component {
  ZV_COMPONENT(AppEventLog)
 public:
  // Never cleared, so a test compares the whole history in order and a repeated call shows up as
  // an extra entry.
  std::vector<std::string> calls;
  void onApplicationPause(bool p) override { calls.push_back(p ? "pause" : "resume"); }
  void onApplicationFocus(bool f) override { calls.push_back(f ? "focus" : "blur"); }
};
ZV_REGISTER(AppEventLog) {}

namespace {

class WindowEvents : public ::testing::Test {
 protected:
  // The server has to run before DISPLAY can name it, and both come before any window is opened.
  // Where it cannot start, the test is skipped and dir_ stays empty, which TearDown() checks
  // because it still runs after a skip.
  void SetUp() override {
    std::string why;
    if (!x_.start(why)) GTEST_SKIP() << why;
    setenv("DISPLAY", x_.display().c_str(), 1);
    // With this set, SDL could pick Wayland and open on the user's desktop instead of the private
    // server.
    unsetenv("WAYLAND_DISPLAY");
    setenv("ZV_MSAA", "0", 1);
    // The process id keeps test processes running side by side out of each other's directory;
    // clearing it first drops what an earlier process with the same id left.
    dir_ = fs::temp_directory_path() / ("zv-window-events-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // Taken down in the reverse of the order they were set up: the engine the window is attached
    // to, the window, then the server that shows it.
    engine_.reset();
    window_.reset();
    x_.stop();
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // Returns false with engine_ still unset when no window can be made, so callers assert on it
  // before they call frame() or use the engine.
  bool open() {
    std::string why;
    window_ = zv::Window::open(dir_, why);
    if (!window_) return false;
    engine_ = std::make_unique<zv::Engine>(zvtest::quietOptions({.dataDir = dir_, .headless = false}));
    window_->attach(*engine_);
    return true;
  }

  // Only queues the event, stamped with this window's id; the tests run frame() afterwards to have
  // it handled.
  void windowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(window_->sdl());
    e.window.event = what;
    SDL_PushEvent(&e);
  }
  // Queues press and release together, so one frame sees both. Only the scancode is filled in, not
  // the key symbol, so the window has to recognise its keys by scancode.
  void key(SDL_Scancode sc) {
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
      SDL_Event e{};
      e.type = type;
      e.key.windowID = SDL_GetWindowID(window_->sdl());
      e.key.keysym.scancode = sc;
      e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
      SDL_PushEvent(&e);
    }
  }
  void frame() { engine_->step(1.0f / 60.0f); }

  // Members are destroyed in reverse order, so engine_ goes before window_, and both before the
  // server, even without TearDown().
  xtest::PrivateX x_;
  fs::path dir_;
  std::unique_ptr<zv::Window> window_;
  std::unique_ptr<zv::Engine> engine_;
};

}  // namespace

TEST_F(WindowEvents, FocusAndMinimiseReachTheGameOncePerChange) {
  ASSERT_TRUE(open());
  auto& log = engine_->world().create("Listener").addComponent<AppEventLog>();
  frame();
  // expect is the full history after the event, so a row that repeats the list above it says that
  // its event must cause no call.
  struct Step { Uint8 event; std::vector<std::string> expect; };
  const Step steps[] = {
      {SDL_WINDOWEVENT_FOCUS_LOST, {"blur"}},
      {SDL_WINDOWEVENT_FOCUS_GAINED, {"blur", "focus"}},
      {SDL_WINDOWEVENT_RESTORED, {"blur", "focus"}},  // un-maximised: nothing was paused
      {SDL_WINDOWEVENT_MINIMIZED, {"blur", "focus", "pause"}},
      {SDL_WINDOWEVENT_HIDDEN, {"blur", "focus", "pause"}},  // already paused
      {SDL_WINDOWEVENT_RESTORED, {"blur", "focus", "pause", "resume"}},
      {SDL_WINDOWEVENT_SHOWN, {"blur", "focus", "pause", "resume"}},
  };
  for (const Step& s : steps) {
    windowEvent(s.event);
    frame();
    EXPECT_EQ(log.calls, s.expect) << "after window event " << int(s.event);
  }
}

TEST_F(WindowEvents, AMinimisedWindowAddsItsTimeAwayToTheCounterAndF4OpensItsPanel) {
  ASSERT_TRUE(open());
  zv::GameObject& root = engine_->world().create("ClockOverlay");
  Counter& counter = root.addComponent<Counter>();
  ClockOverlay& overlay = root.addComponent<ClockOverlay>();
  zv::GameObject& panel = engine_->world().create("ClockPanel", &root);
  // Off at first, so that finding it active at the end proves F4 opened it.
  panel.setActive(false);
  overlay.panel = &panel;
  // A fixed offset and start time keep the result independent of the machine's clock and time
  // zone.
  engine_->clock().setUtcOffset(0);
  engine_->clock().setLocal(*zv::DeviceClock::parse("2026-07-01T12:00:00"));
  frame();
  windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);  // the focus the app starts with
  frame();
  windowEvent(SDL_WINDOWEVENT_MINIMIZED);
  windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  frame();
  // Time away is moved by hand on the device clock, so the test needs no real waiting and can
  // expect exactly 12.7 s.
  engine_->clock().advance(12.7);
  windowEvent(SDL_WINDOWEVENT_RESTORED);
  windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  frame();
  EXPECT_EQ(counter.pauseCounter, 1);
  // One for the focus at the start and one for the return after the restore.
  EXPECT_EQ(counter.focusCounter, 2);
  EXPECT_DOUBLE_EQ(counter.minimizedSeconds, 12.7);
  // The fraction is dropped, not rounded: 12.7 counts as 12.
  EXPECT_EQ(counter.counterValue, 12);
  key(SDL_SCANCODE_F4);
  frame();
  EXPECT_TRUE(panel.activeSelf());
}

TEST_F(WindowEvents, OwnKeysSwitchPanelsAndWriteScreenshots) {
  ASSERT_TRUE(open());
  frame();
  EXPECT_FALSE(window_->overlayShown());
  key(SDL_SCANCODE_F3);
  frame();
  EXPECT_TRUE(window_->overlayShown());
  key(SDL_SCANCODE_F1);
  frame();
  EXPECT_TRUE(window_->inspectorShown());
  // Both keys wait in the queue for a single frame, which must act on each of them.
  key(SDL_SCANCODE_F1);
  key(SDL_SCANCODE_F3);
  frame();
  EXPECT_FALSE(window_->inspectorShown());
  EXPECT_FALSE(window_->overlayShown());

  key(SDL_SCANCODE_F12);
  frame();
  // Looked for by prefix and extension, as the rest of the name is not fixed here; the size limit
  // rules out an empty or barely started file.
  bool found = false;
  for (auto& f : fs::directory_iterator(dir_))
    if (f.path().filename().string().rfind("screenshot-", 0) == 0 && f.path().extension() == ".png")
      found = fs::file_size(f.path()) > 1000;
  EXPECT_TRUE(found) << "F12 wrote no screenshot into the data directory";
}

TEST_F(WindowEvents, RemembersItsSizeAndIgnoresABadRecord) {
  struct Case { const char* stored; int w, h; };
  // "99999 5" does parse as two numbers but is refused as a size, so like the unreadable and empty
  // records it gives the default 1280 by 720.
  const Case cases[] = {{"1000 600\n", 1000, 600}, {"garbage", 1280, 720}, {"99999 5\n", 1280, 720}, {"", 1280, 720}};
  for (const Case& c : cases) {
    { std::ofstream(dir_ / "window.txt") << c.stored; }
    ASSERT_TRUE(open());
    EXPECT_EQ(window_->width(), c.w) << c.stored;
    EXPECT_EQ(window_->height(), c.h) << c.stored;
    engine_.reset();
    window_.reset();  // closing writes the size it had
    std::ifstream in(dir_ / "window.txt");
    // Zeros would remain if no record had been written, and fail the checks below. After a bad
    // record the file must hold the default size.
    int w = 0, h = 0;
    in >> w >> h;
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
  }
}

TEST_F(WindowEvents, InspectorShowsEveryKindOfFieldOfALiveObject) {
  ASSERT_TRUE(open());
  // The showcase has cameras, lights, meshes, lines, particles, UI and sound:
  // every kind of registered field the inspector has an editor for.
  ASSERT_TRUE(engine_->scenes().loadNow("showcase"));
  // Both panels are shown so that the frames below draw them for each selected object.
  window_->showInspector(true);
  window_->showOverlay(true);
  for (const char* name : {"Main Camera", "Sun", "Explosion", "Tracer", "Speaker", "ShowcaseCanvas", "Widgets"}) {
    zv::GameObject* g = engine_->world().findAny(name);
    ASSERT_TRUE(g) << name;
    window_->inspector().select(g);
    // The frame is the real check: the inspector has to get through all the object's fields
    // without failing.
    frame();
    EXPECT_EQ(window_->inspector().selected(), g);
  }
  // A destroyed selection reads as nothing, not a dangling object.
  zv::GameObject* tracer = engine_->world().findAny("Tracer");
  window_->inspector().select(tracer);
  // The loop above has already asserted that Tracer exists, so it is dereferenced unchecked.
  engine_->world().destroy(*tracer);
  // Two frames, so that at least one runs in full after the object has gone.
  frame();
  frame();
  EXPECT_EQ(window_->inspector().selected(), nullptr);
}
