// The game in a real window under a private X server: the showcase's first
// frames are read back and checked where sky, ground and a button must be.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Runs a program (no shell) with extra environment; returns its pid or -1.
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> envStore;
  for (char** e = environ; *e; ++e) {
    std::string kv = *e;
    bool replaced = false;
    for (auto& x : extraEnv)
      if (kv.substr(0, kv.find('=')) == x.substr(0, x.find('='))) replaced = true;
    if (!replaced) envStore.push_back(kv);
  }
  for (auto& x : extraEnv) envStore.push_back(x);
  std::vector<char*> envp;
  for (auto& e : envStore) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  return pid;
}

int waitFor(pid_t pid, int seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -2;
}

bool onPath(const std::string& prog) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string p = path;
  size_t start = 0;
  while (start <= p.size()) {
    size_t end = p.find(':', start);
    std::string dir = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty() && fs::exists(fs::path(dir) / prog)) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

// A private X server on the first free display number.
class PrivateX {
 public:
  bool start(std::string& why) {
    if (!onPath("Xvfb")) {
      why = "Xvfb is not installed";
      return false;
    }
    for (int n = 91; n < 140; ++n) {
      if (fs::exists("/tmp/.X" + std::to_string(n) + "-lock") ||
          fs::exists("/tmp/.X11-unix/X" + std::to_string(n)))
        continue;
      std::string d = ":" + std::to_string(n);
      pid_ = spawn({"Xvfb", d, "-screen", "0", "1280x720x24", "-nolisten", "tcp"}, {});
      if (pid_ < 0) break;
      for (int i = 0; i < 100; ++i) {
        if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n))) {
          display_ = d;
          return true;
        }
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
          pid_ = -1;
          break;  // that number was taken after all; try the next
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      stop();
    }
    why = "no X server could be started";
    return false;
  }
  void stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }
  ~PrivateX() { stop(); }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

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
