#include "platform/app/replay.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <variant>

#include "platform/engine/engine.hpp"
#include "platform/object/world.hpp"

namespace zv {

namespace {

constexpr uint64_t kFnvOffset = 1469598103934665603ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

void mix(uint64_t& h, const void* data, size_t n) {
  auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * kFnvPrime;
}

std::string number(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.9g", v);
  return b;
}

// A word the script reader takes back as it was: quoted when it holds
// spaces, quotes or backslashes, or is empty.
std::string word(const std::string& s) {
  if (!s.empty() && s.find_first_of(" \t\"\\#(") == std::string::npos) return s;
  std::string q = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') q += '\\';
    q += c;
  }
  return q + "\"";
}

}  // namespace

uint64_t replayStateDigest(Engine& engine) {
  uint64_t h = kFnvOffset;
  uint64_t r = engine.random().stateDigest();
  mix(h, &r, sizeof r);
  for (const auto& obj : engine.world().objects()) {
    if (obj->destroyed() || !obj->activeInHierarchy()) continue;
    mix(h, obj->name().data(), obj->name().size());
    Vec3 p = obj->transform().position();
    float xyz[3] = {p.x, p.y, p.z};
    mix(h, xyz, sizeof xyz);
  }
  return h;
}

std::string digestText(uint64_t digest) {
  char b[17];
  std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(digest));
  return b;
}

void ReplayRecorder::begin(Engine& engine, const Start& start) {
  engine_ = &engine;
  fixed_ = engine.options().frameTime;
  body_ = "# A zarvenko replay: play it with  zarvenko --headless --script FILE\n";
 // The store as the run found it, so the replay needs no data folder of its own.
  line("prefs clear");
  for (const auto& [key, v] : engine.prefs().all()) {
    if (auto* i = std::get_if<int>(&v)) line("prefs set int " + word(key) + " " + std::to_string(*i));
    else if (auto* f = std::get_if<float>(&v)) line("prefs set float " + word(key) + " " + number(*f));
    else line("prefs set string " + word(key) + " " + word(std::get<std::string>(v)));
  }
  std::string s = "start " + word(start.scene) + " seed " + std::to_string(static_cast<long long>(start.seed));
  if (start.mission > 0) s += " mission " + std::to_string(start.mission);
  if (start.autoplay) s += " autoplay";
  if (start.autoplay && !start.plan.empty()) s += " plan " + word(start.plan);
  if (engine.input().mouseActsAsTouch()) s += " mousetouch";
  if (!start.controls.empty()) s += " controls " + word(start.controls);
  if (!start.ads.empty()) s += " ads " + word(start.ads);
  line(s);
  startLineEnd_ = body_.size() - 1;
  // The clock the run sees goes by whole seconds from here, so that the
  // replay, which moves its clock by the same steps, sees the very same times.
  // A clock that followed the system still follows it, a second at a time.
  followsSystem_ = !engine.clock().isManual();
  DateTime now = engine.clock().localNow();
  now.millisecond = 0;
  line("clock set " + DeviceClock::format(now));
  engine.clock().setLocal(now);
  clockMicros_ = engine.clock().utcMicros();
  systemStart_ = DeviceClock{}.utcMicros();
  // Input that comes in while a frame runs is the game's own (the bot's taps),
  // which the replay's game makes again: only what arrives between frames is heard.
  engine.input().tap = [this](const std::string& l) {
    if (!inFrame_) line(l);
  };
  engine.recordFrameHook = [this](float raw) { beforeFrame(raw); };
  engine.recordEndHook = [this] { afterFrame(); };
}

void ReplayRecorder::end() {
  if (!engine_) return;
  engine_->input().tap = nullptr;
  engine_->recordFrameHook = nullptr;
  engine_->recordEndHook = nullptr;
  engine_ = nullptr;
}

void ReplayRecorder::line(const std::string& l) {
  flushFrames();
  body_ += l;
  body_ += '\n';
}

void ReplayRecorder::flushFrames() {
  if (pendingFrames_ == 0) return;
  long n = pendingFrames_;
  pendingFrames_ = 0;
  body_ += "frames " + std::to_string(n) + "\n";
}

void ReplayRecorder::beforeFrame(float raw) {
  // The device clock's moves since the last frame: the system's seconds
  // going by, and whatever a script did to it.
  if (followsSystem_ && !engine_->clockFollowsGameTime()) {
    int64_t due = (DeviceClock{}.utcMicros() - systemStart_) / 1000000 * 1000000;
    int64_t passed = systemPassed_;
    if (due > passed) {
      engine_->clock().advance(static_cast<double>(due - passed) / 1e6);
      systemPassed_ = due;
    }
  }
  int64_t now = engine_->clock().utcMicros();
  if (now != clockMicros_) {
    int64_t d = now - clockMicros_;
    char b[40];
    if (d % 1000000 == 0) std::snprintf(b, sizeof b, "%lld", static_cast<long long>(d / 1000000));
    else std::snprintf(b, sizeof b, "%.6f", static_cast<double>(d) / 1e6);
    line(std::string("clock advance ") + b);
    clockMicros_ = now;
  }
  if (raw == fixed_) {
    ++pendingFrames_;
  } else {
    line("step " + number(raw));
  }
  inFrame_ = true;
}

void ReplayRecorder::afterFrame() {
  inFrame_ = false;
  // The clock's moves inside a frame are the run's own (a bot's clock going
  // by with game time), which the replay's run makes again.
  clockMicros_ = engine_->clock().utcMicros();
  ++frame_;
  if (frame_ % kCheckpointFrames == 0) {
    line("checkpoint " + std::to_string(frame_) + " " + digestText(replayStateDigest(*engine_)));
    lastCheckpoint_ = frame_;
  }
}

std::string ReplayRecorder::text() {
  flushFrames();
  std::string out = body_;
  // The run chose its clock once it was going (a bot's first frame): the
  // replay's start line says so.
  if (engine_ && engine_->clockFollowsGameTime() && startLineEnd_ > 0) out.insert(startLineEnd_, " gameclock");
  if (engine_) {
    if (lastCheckpoint_ != frame_)
      out += "checkpoint " + std::to_string(frame_) + " " + digestText(replayStateDigest(*engine_)) + "\n";
    out += "# What the run left in the store.\n";
    for (const auto& [key, v] : engine_->prefs().all()) {
      std::string value;
      if (auto* i = std::get_if<int>(&v)) value = std::to_string(*i);
      else if (auto* f = std::get_if<float>(&v)) value = number(*f);
      else value = word(std::get<std::string>(v));
      out += "expect prefs " + word(key) + " == " + value + "\n";
    }
  }
  return out;
}

bool ReplayRecorder::save(const std::filesystem::path& file, std::string& why) {
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  std::string t = text();
  out << t;
  out.close();
  if (!out) {
    why = "cannot write " + file.string() + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace zv
