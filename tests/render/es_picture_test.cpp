// The game drawn through OpenGL ES 3.0 (EGL, as on a phone) against the same
// frames drawn through desktop GL 3.3 core, both on Mesa under a private X
// server. A script steps the same fixed frames in both runs, so any pixel
// that differs beyond rounding is the renderer doing something ES does not.
// Mesa is held to ES 3.0 itself (it would hand out 3.2), so a call or shader
// feature from a later ES version fails here too.
//
// The screenshots stay in es-pictures/ under the test's working directory
// (the build folder) for a look.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "x_server.hpp"

namespace fs = std::filesystem;

namespace {

struct View {
  const char* name;
  std::vector<std::string> args;  // what to open
  int frames;
};

std::ostream& operator<<(std::ostream& o, const View& v) { return o << v.name; }

struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> px;  // RGB, rows from the top
  std::string log;
};

std::string readAll(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class EsPicture : public ::testing::TestWithParam<View> {
 protected:
  void SetUp() override {
    const char* bin = std::getenv("ZV_BINARY");
    if (!bin || !fs::exists(bin)) GTEST_SKIP() << "ZV_BINARY does not name the game binary";
    binary_ = bin;
    std::string why;
    if (!x_.start(why)) GTEST_SKIP() << why;
    dir_ = fs::temp_directory_path() / ("zv-es-test-" + std::to_string(getpid()) + "-" + GetParam().name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    keep_ = fs::current_path() / "es-pictures";
    fs::create_directories(keep_);
  }
  void TearDown() override {
    x_.stop();
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // One run of the game through the given kind of context; false if no
  // picture came out.
  bool draw(bool es, Picture& out) {
    const View& v = GetParam();
    std::string kind = es ? "gles" : "desktop";
    fs::path png = keep_ / (std::string(v.name) + "-" + kind + ".png");
    fs::remove(png);
    fs::path script = dir_ / (kind + ".zvs");
    std::ofstream(script) << "frames " << v.frames << "\nscreenshot " << png.string() << "\n";
    fs::path data = dir_ / ("data-" + kind);
    std::vector<std::string> args = {binary_};
    args.insert(args.end(), v.args.begin(), v.args.end());
    args.insert(args.end(), {"--script", script.string(), "--data-dir", data.string()});
    if (es) args.push_back("--gles");
    pid_t pid = xtest::spawn(args, {"DISPLAY=" + x_.display(), "ZV_MSAA=0", "MESA_GLES_VERSION_OVERRIDE=3.0"});
    if (pid < 0) return false;
    EXPECT_EQ(xtest::waitFor(pid, 600), 0) << kind << ": the game did not exit cleanly";
    out.log = readAll(data / "zarvenko.log");
    int n = 0;
    unsigned char* d = stbi_load(png.string().c_str(), &out.w, &out.h, &n, 3);
    if (!d) return false;
    out.px.assign(d, d + static_cast<size_t>(out.w) * out.h * 3);
    stbi_image_free(d);
    return true;
  }

  std::string binary_;
  xtest::PrivateX x_;
  fs::path dir_, keep_;
};

}  // namespace

TEST_P(EsPicture, MatchesTheDesktopPicture) {
  Picture desk, es;
  ASSERT_TRUE(draw(false, desk)) << "no desktop picture\n" << desk.log;
  ASSERT_TRUE(draw(true, es)) << "no ES picture\n" << es.log;

  // Each run says which context it drew with, and neither had GL trouble.
  EXPECT_NE(desk.log.find("GL context: 4."), std::string::npos) << desk.log;
  EXPECT_NE(es.log.find("GL context: OpenGL ES 3.0"), std::string::npos) << es.log;
  for (const Picture* p : {&desk, &es}) {
    EXPECT_EQ(p->log.find("[error]"), std::string::npos) << p->log;
    EXPECT_EQ(p->log.find("did not compile"), std::string::npos) << p->log;
  }

  ASSERT_EQ(desk.w, es.w);
  ASSERT_EQ(desk.h, es.h);
  ASSERT_EQ(desk.w, 1280);

  // Not a blank frame: a picture that is one colour would match trivially.
  int lo = 255, hi = 0;
  for (size_t i = 0; i < desk.px.size(); i += 3 * 97) {
    lo = std::min<int>(lo, desk.px[i + 1]);
    hi = std::max<int>(hi, desk.px[i + 1]);
  }
  EXPECT_GT(hi - lo, 60) << "the desktop picture is nearly flat";

  // Rounding may move a channel by a step or two; an edge that lands on the
  // other side of a pixel centre may differ a lot, but only at a few pixels.
  size_t off = 0, far = 0;
  double sum = 0;
  for (size_t i = 0; i < desk.px.size(); i += 3) {
    int d = 0;
    for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(desk.px[i + c]) - int(es.px[i + c])));
    sum += d;
    off += d > 3;
    far += d > 48;
  }
  size_t pixels = desk.px.size() / 3;
  double mean = sum / static_cast<double>(pixels);
  std::cout << GetParam().name << ": mean difference " << mean << " levels, " << off << " of " << pixels
            << " pixels off by more than 3, " << far << " by more than 48\n";
  EXPECT_LT(mean, 0.5);
  EXPECT_LT(static_cast<double>(off), pixels * 0.002);
  EXPECT_LT(static_cast<double>(far), pixels * 0.0005);
}

INSTANTIATE_TEST_SUITE_P(Views, EsPicture,
                         ::testing::Values(View{"showcase", {"--scene", "showcase"}, 30},
                                           View{"mission", {"--mission", "1"}, 90}),
                         [](const auto& info) { return std::string(info.param.name); });
