// Runs an automation script against the running engine. Every frame a script
// asks for is one engine step of the fixed frame time, in a window too, so a
// script plays the same run wherever it runs.
#include "platform/app/script_runner.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/app/number_text.hpp"
#include "platform/engine/engine.hpp"
#include "platform/app/app.hpp"
#include "platform/app/replay.hpp"
#include "platform/app/script/script_parser.hpp"
#include "platform/engine/script_hooks.hpp"
#include "platform/app/window.hpp"
#include "platform/object/class_info.hpp"
#include "platform/object/deferred_content.hpp"
#include "platform/object/world.hpp"
#include "platform/services/house_ads.hpp"

namespace zv {

namespace {

// The whole text must be one finite number: an empty string, trailing characters as in "12x",
// "nan" and an overflowing "1e999" are all refused. On refusal out keeps its old value, so a
// caller's default survives.
bool parseNumber(const std::string& s, double& out) {
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (s.empty() || *end || !std::isfinite(v)) return false;
  out = v;
  return true;
}

// Exact comparison, used by holds for values that are compared as text. Order is then the string's
// own, so "10" comes before "9". Near carries no tolerance here and means plain equality.
template <class T>
bool ordered(Compare c, const T& a, const T& b) {
  switch (c) {
    case Compare::Eq: return a == b;
    case Compare::Ne: return a != b;
    case Compare::Lt: return a < b;
    case Compare::Le: return a <= b;
    case Compare::Gt: return a > b;
    case Compare::Ge: return a >= b;
    case Compare::Near: return a == b;
  }
  return false;
}

// Floats read back from the game are equal to a written number when they
// agree to about float precision: "0.1" must match the float nearest 0.1.
bool numbersHold(Compare c, double a, double b, bool fuzzy) {
  // The slack is 1e-5 of the larger magnitude but never under 1e-5: values near 2000 may differ by
  // about 0.02, values near 0.1 by 0.00001. Without fuzzy the numbers must be identical.
  bool same = fuzzy ? std::fabs(a - b) <= 1e-5 * std::max({1.0, std::fabs(a), std::fabs(b)}) : a == b;
  switch (c) {
    case Compare::Eq: return same;
    case Compare::Ne: return !same;
    // Lt and Gt leave out anything that counts as the same, and Le and Ge take it in. For two
    // finite numbers exactly one of Lt, Eq and Gt therefore holds, even where rounding puts the
    // float slightly to one side of the written number.
    case Compare::Lt: return !same && a < b;
    case Compare::Le: return same || a < b;
    case Compare::Gt: return !same && a > b;
    case Compare::Ge: return same || a > b;
    case Compare::Near: return same;
  }
  return false;
}

// Applies the slack of numbersHold to each component by itself. Both values must be of the same
// vector kind: a Vec2 against a Vec3, or a value that is no vector, is unequal.
bool vectorsEqual(const Value& a, const Value& b) {
  auto close = [](float x, float y) { return std::fabs(x - y) <= 1e-5f * std::max({1.0f, std::fabs(x), std::fabs(y)}); };
  if (auto* p = std::get_if<Vec2>(&a)) {
    auto* q = std::get_if<Vec2>(&b);
    return q && close(p->x, q->x) && close(p->y, q->y);
  }
  auto* p = std::get_if<Vec3>(&a);
  auto* q = std::get_if<Vec3>(&b);
  return p && q && close(p->x, q->x) && close(p->y, q->y) && close(p->z, q->z);
}

// Numbers compare as numbers (bools as 0/1), everything else as text.
bool holds(const Value& actual, Compare c, const std::string& expected) {
  ValueKind k = kindOf(actual);
  if (k == ValueKind::Vec2 || k == ValueKind::Vec3) {
    auto want = parseValue(k, expected);
    bool eq = want && vectorsEqual(actual, *want);
    // Vectors have no order, so every comparison but Eq and Ne is false. Text that does not parse
    // as a vector of this kind equals nothing, which makes Ne true for it.
    return c == Compare::Eq ? eq : c == Compare::Ne ? !eq : false;
  }
  // A numeric value whose expected text is no number falls back to comparing the two as text,
  // instead of failing outright.
  if (auto a = asNumber(actual)) {
    double b = 0;
    if (k == ValueKind::Bool && (expected == "true" || expected == "false")) b = expected == "true" ? 1 : 0;
    else if (!parseNumber(expected, b)) return ordered(c, toText(actual), expected);
    // Only Float values get the slack. Integers and bools must match exactly, so 100000 and 100001
    // stay different although they lie within 1e-5 of each other relatively.
    return numbersHold(c, *a, b, k == ValueKind::Float);
  }
  return ordered(c, toText(actual), expected);
}

// "~=": every component within the tolerance, plus float rounding of the
// numbers themselves. Angles differ by their shortest turn (359 is near -1).
bool nearTo(const Value& actual, const std::string& expected, double tolerance, bool angles) {
  auto within = [&](double a, double b) {
    const double d = angles ? std::fabs(static_cast<double>(deltaAngle(static_cast<float>(b), static_cast<float>(a))))
                            : std::fabs(a - b);
    // The small extra term lets a difference sitting right on the tolerance pass: a float 0.1 read
    // back as about 0.1000000015 is still within 0.1 of 0.
    return d <= tolerance + 1e-6 * std::max({1.0, std::fabs(a), std::fabs(b)});
  };
  const ValueKind k = kindOf(actual);
  if (k == ValueKind::Vec2 || k == ValueKind::Vec3) {
    auto want = parseValue(k, expected);
    // Text that is not a vector of the same kind is near nothing, and no error is raised for it;
    // the numeric case below treats unreadable text the same way.
    if (!want) return false;
    if (k == ValueKind::Vec2) {
      const Vec2 a = std::get<Vec2>(actual), b = std::get<Vec2>(*want);
      return within(a.x, b.x) && within(a.y, b.y);
    }
    const Vec3 a = std::get<Vec3>(actual), b = std::get<Vec3>(*want);
    return within(a.x, b.x) && within(a.y, b.y) && within(a.z, b.z);
  }
  auto a = asNumber(actual);
  double b = 0;
  return a && parseNumber(expected, b) && within(*a, b);
}

// Turns a stored preference into the Value that toText and holds work on. What is neither int nor
// float must be a string, since std::get throws for any other alternative.
Value storedValue(const Prefs::Stored& s) {
  if (auto* i = std::get_if<int>(&s)) return Value{*i};
  if (auto* f = std::get_if<float>(&s)) return Value{*f};
  return Value{std::get<std::string>(s)};
}

// Carries out parsed commands in order and stops at the first one that returns nonzero. Input
// commands only change the engine's input state; time passes in stepFrames, which also releases
// tapped keys and takes screenshots. Some state therefore spans commands: keys waiting for
// release, the screenshot that comes next, the log position and the frame count that checkpoints
// compare with.
class Runner {
 public:
  Runner(Engine& e, std::string source, Window* w) : engine_(e), source_(std::move(source)), window_(w) {}

  // Returns 0 when the script ran through and 1 on a failure. The members shotAfter_ and
  // shotTaken_ point into cmds, so the vector must stay alive and unchanged during the run.
  int run(const std::vector<ScriptCommand>& cmds) {
    for (size_t i = 0; i < cmds.size(); ++i) {
      const ScriptCommand& c = cmds[i];
      // A replay ends where its run quit: the checkpoint of that frame, and the
      // expects after it once it held, are still checked.
      bool afterQuit = c.op == ScriptOp::Checkpoint || (c.op == ScriptOp::Expect && quitCheckpointHeld_);
      if (engine_.quitRequested() && !afterQuit) return stopped(cmds, i);
      // A screenshot right after frames is taken of the last of those frames.
      const ScriptCommand* next = i + 1 < cmds.size() ? &cmds[i + 1] : nullptr;
      // Looks exactly one command ahead, and is set anew for each command. With "frames 3"
      // directly followed by a screenshot, the third frame is captured as it is presented and no
      // fourth is run. Any command between them breaks the pairing, and the screenshot then steps
      // a frame of its own.
      shotAfter_ = next && next->op == ScriptOp::Screenshot ? next : nullptr;
      int code = execute(c);
      if (code != 0) return code;
    }
    return 0;
  }

 private:
  // Decides the result when the game quit early: unchecked expects must not pass as success, so
  // one of them anywhere in the rest gives 1, and a rest without expects gives 0. The message
  // names the first command that was not run, which need not be the expect itself.
  int stopped(const std::vector<ScriptCommand>& cmds, size_t at) {
    for (size_t i = at; i < cmds.size(); ++i)
      if (cmds[i].op == ScriptOp::Expect) {
        std::cerr << source_ << ":" << cmds[at].line << ": the game quit before this line; "
                  << "the expects from here on were never checked\n";
        return 1;
      }
    return 0;
  }

  // Returns 1 so that a caller can report and end the script in one return statement; expectFailed
  // does the same and adds the actual value.
  int fail(const ScriptCommand& c, const std::string& message) {
    std::cerr << source_ << ":" << c.line << ": " << message << "\n    " << c.text << "\n";
    return 1;
  }
  int expectFailed(const ScriptCommand& c, const std::string& actual) {
    std::cerr << source_ << ":" << c.line << ": expect failed: " << c.text << "\n    actual: " << actual << "\n";
    return 1;
  }

  // Deferred content is made only after a first lookup misses, so scripts that name objects
  // already present do not cause it to be built. Even an expect that an object does not exist goes
  // through here and can trigger the making.
  GameObject* resolve(const ScriptObject& o) const {
    if (GameObject* g = lookUp(o)) return g;
    // It may sit in content the scene leaves unmade until needed (another
    // mission's group): made, it can be looked into like the rest.
    if (DeferredContent::makeAll(engine_.world())) return lookUp(o);
    return nullptr;
  }

  GameObject* lookUp(const ScriptObject& o) const {
    World& w = engine_.world();
    switch (o.by) {
      case ScriptObject::By::Name: return w.findAny(o.key);
      case ScriptObject::By::Path: return w.findPath(o.key);
      case ScriptObject::By::Class: {
        Component* c = w.findComponent(o.key, true);
        return c ? &c->gameObject() : nullptr;
      }
      case ScriptObject::By::Tag:
        // Several objects may share a tag: the first one in world order that is not destroyed
        // wins.
        for (auto& obj : w.objects())
          if (!obj->destroyed() && obj->tag() == o.key) return obj.get();
        return nullptr;
    }
    return nullptr;
  }

  // The component of the command's class on its object; a message when missing.
  Component* component(const ScriptCommand& c, std::string& why) const {
    // The command must name an object. On a null return why holds the message, and the caller
    // chooses whether that is a plain failure or a failed expect.
    GameObject* obj = resolve(*c.object);
    if (!obj) {
      why = "no object " + c.object->written + " in scene '" + engine_.world().sceneName() + "'";
      return nullptr;
    }
    Component* comp = obj->getComponent(c.className);
    if (!comp) why = "object " + c.object->written + " has no " + c.className;
    return comp;
  }

  // The one place where frames are run, so the frame count, key releases and screenshots stay in
  // step. A quit request ends the loop early, leaving the remaining frames unrun.
  void stepFrames(int64_t n) {
    // A positive override comes from a step command; zero means the engine's fixed frame time.
    float dt = dtOverride_ > 0 ? dtOverride_ : engine_.options().frameTime;
    for (int64_t i = 0; i < n && !engine_.quitRequested(); ++i) {
      bool last = i + 1 == n;
      // A copy of the hook is kept because the last frame may wrap it. It is put back after the
      // step, otherwise later frames would go on taking the same screenshot.
      std::function<void()> present = engine_.presentHook;
      if (last && shotAfter_ && window_) {
        const ScriptCommand* shot = shotAfter_;
        // Everything but this is captured by value, so the wrapper does not depend on the hook it
        // replaces. Setting shotTaken_ inside it means the shot counts as taken only if a present
        // really happened during the step.
        engine_.presentHook = [this, shot, present] {
          shotTaken_ = shot;
          if (present) {
            // The window's own present finishes the UI before it reads the
            // picture, so the shot shows the screens and overlays too.
            std::error_code ec;
            // An older picture under the same name has to go first: success is judged by the file
            // existing after the present, and a leftover would look like a fresh shot.
            std::filesystem::remove(shot->word, ec);
            window_->requestScreenshot(shot->word);
            present();
            shotOk_ = std::filesystem::exists(shot->word);
          } else {
            shotOk_ = window_->screenshot(engine_, shot->word);
          }
        };
      }
      engine_.step(dt);
      ++frame_;
      engine_.presentHook = present;
      // A tapped key is down for exactly one frame.
      for (Key k : tapped_) engine_.input().keyEvent(k, false);
      // With "key" and then "frames 3" the key is down in the first frame and up in the other two.
      // A tap followed by no frame stays down until some later command steps one.
      tapped_.clear();
    }
  }

  // Returns 0 to go on with the next command; any other code ends the run.
  int execute(const ScriptCommand& c) {
    Input& in = engine_.input();
    Prefs& prefs = engine_.prefs();
    std::string why;
    switch (c.op) {
      case ScriptOp::Load:
        if (!engine_.scenes().loadNow(c.word)) return fail(c, "the scene '" + c.word + "' did not load");
        return 0;
      case ScriptOp::Frames: stepFrames(c.count); return 0;
      // The duration is turned into a whole number of fixed-length frames, so it is game time that
      // passes and not time on the wall clock.
      case ScriptOp::Seconds: stepFrames(framesForSeconds(c.number, engine_.options().frameTime)); return 0;
      case ScriptOp::Key:
        // Only the press happens here. The release is queued in tapped_ and sent by stepFrames
        // after the next frame; Hold leaves the queue alone and needs its own Release.
        in.keyEvent(c.key, true);
        tapped_.push_back(c.key);
        return 0;
      case ScriptOp::Hold: in.keyEvent(c.key, true); return 0;
      case ScriptOp::Release: in.keyEvent(c.key, false); return 0;
      case ScriptOp::Axis:
        // For "axis NAME off" NaN is passed in place of a value, and c.number is ignored.
        in.setAxisOverride(c.word, c.releaseAxis ? std::nanf("") : static_cast<float>(c.number));
        return 0;
      case ScriptOp::Touch:
        switch (c.touch) {
          case TouchAction::Begin: in.touchDown(c.id, c.pos); break;
          case TouchAction::Move: in.touchMove(c.id, c.pos); break;
          case TouchAction::Stationary: in.touchStationary(c.id, c.pos); break;
          case TouchAction::End: in.touchUp(c.id, c.pos); break;
          case TouchAction::Cancel: in.touchCancel(c.id); break;
        }
        return 0;
      case ScriptOp::Mouse: in.mouseMoved(c.pos); return 0;
      case ScriptOp::MouseButton: in.mouseButton(c.id, c.down); return 0;
      case ScriptOp::Click: {
        // The hook is checked before the object is looked up, so without a UI this fails whether
        // or not the object exists.
        if (!scriptHooks().click) return fail(c, "click is not available yet (no UI)");
        GameObject* obj = resolve(*c.object);
        if (!obj) return fail(c, "no object " + c.object->written + " in scene '" + engine_.world().sceneName() + "'");
        // A replay being recorded hears the press as the script wrote it.
        if (engine_.input().tap) engine_.input().tap("click " + c.object->written);
        if (!scriptHooks().click(*obj, why)) return fail(c, "cannot click " + c.object->written + ": " + why);
        return 0;
      }
      case ScriptOp::Call: {
        Component* comp = component(c, why);
        if (!comp) return fail(c, why);
        // The component's own class is asked first, so an operation it has under this name is
        // preferred over the one resolved at parse time, which serves as the fallback.
        const OpInfo* op = comp->classInfo().findOp(c.member);
        if (!op) op = c.operation;
        op->call(*comp, c.value);
        return 0;
      }
      // Reads one of three sources: a transform part, a field of a component, or a static when the
      // command names no object. The transform case is tested first because it has an object as
      // well.
      case ScriptOp::Get: {
        Value v;
        if (c.transform) {
          GameObject* obj = resolve(*c.object);
          if (!obj) return fail(c, "no object " + c.object->written + " in scene '" + engine_.world().sceneName() + "'");
          v = transformValue(*obj, *c.transform);
        } else if (c.object) {
          Component* comp = component(c, why);
          if (!comp) return fail(c, why);
          v = c.field->get(*comp);
        } else {
          v = c.stat->get();
        }
        // Results go to standard output while errors go to the error stream, so the two can be
        // separated. Flushing here makes each value visible at once during a long run.
        std::cout << c.subject << " = " << toText(v) << std::endl;
        return 0;
      }
      case ScriptOp::Set: {
        bool ok;
        if (c.object) {
          Component* comp = component(c, why);
          if (!comp) return fail(c, why);
          ok = c.field->set(*comp, c.value);
        } else {
          ok = c.stat->set(c.value);
        }
        if (!ok) return fail(c, "the value was refused");
        return 0;
      }
      case ScriptOp::Expect: return expect(c);
      case ScriptOp::PrefsSet:
        // The value must already hold the type named by prefsType, because std::get throws on a
        // mismatch.
        if (c.prefsType == PrefsType::Int) prefs.setInt(c.word, std::get<int>(c.value));
        else if (c.prefsType == PrefsType::Float) prefs.setFloat(c.word, std::get<float>(c.value));
        else prefs.setString(c.word, std::get<std::string>(c.value));
        return 0;
      case ScriptOp::PrefsGet: {
        // A missing key is an answer and not an error: "(no key)" is printed and the script goes
        // on.
        auto v = prefs.raw(c.word);
        std::cout << c.subject << " = " << (v ? toText(storedValue(*v)) : std::string("(no key)")) << std::endl;
        return 0;
      }
      case ScriptOp::PrefsDelete: prefs.deleteKey(c.word); return 0;
      case ScriptOp::PrefsClear: prefs.deleteAll(); return 0;
      case ScriptOp::PrefsSave:
        if (!prefs.save(Prefs::Wait::Patient)) return fail(c, "the preference store could not be saved (see the log)");
        return 0;
      case ScriptOp::ClockSet: engine_.clock().setLocal(c.date); return 0;
      case ScriptOp::ClockAdvance: engine_.clock().advance(c.number); return 0;
      // The network's moods, the advert's close button and the app's pauses
      // change the run: a replay being recorded hears them.
      case ScriptOp::AdsReadiness:
        engine_.service<HouseAds>().setReadiness(*parseAdReadiness(c.word));
        if (engine_.input().tap) engine_.input().tap(c.text);
        return 0;
      case ScriptOp::AdsClose:
        // The press comes before the recording below, so a press that found no button ends the
        // script without leaving a line in the replay.
        if (!engine_.service<HouseAds>().pressClose())
          return fail(c, std::string("no advert close or skip button is showing (on screen: ") +
                             engine_.service<HouseAds>().onTopName() + ")");
        if (engine_.input().tap) engine_.input().tap(c.text);
        return 0;
      case ScriptOp::App:
        if (engine_.input().tap) engine_.input().tap(c.text);
        // The four words map onto two switches: "pause" and "resume" set paused to true and false,
        // "focus" sets focus to true, and any other word sets it to false.
        if (c.word == "pause" || c.word == "resume") engine_.setPaused(c.word == "pause");
        else engine_.setFocus(c.word == "focus");
        return 0;
      // Begins a replay. Seed, input mode, clock, controls, ads and mission are set before the
      // scene loads, so it starts up under them; autoplay starts only once the load succeeded.
      // Several general fields have another meaning here: count is the seed, id the mission, down
      // the mouse-as-touch switch and flag the autoplay switch.
      case ScriptOp::Start: {
        // The cast keeps the bit pattern, so a seed in the upper half of the unsigned range, held
        // as a negative count, comes back whole: -1 becomes 18446744073709551615.
        engine_.random().setSeed(static_cast<uint64_t>(c.count));
        // A window's left button is also touch 0: a replay of one plays so headless too.
        if (c.down) engine_.input().setMouseActsAsTouch(true);
        // The clock goes as it went in the recorded run, whatever the bot would choose here.
        engine_.fixClockFollowsGameTime(c.gameClock);
        // Empty controls, empty ads and a mission of 0 mean the line gave none, and the present
        // setting stays.
        if (!c.controls.empty() && appHooks().setControls) appHooks().setControls(c.controls);
        if (!c.ads.empty()) engine_.service<HouseAds>().setReadiness(*parseAdReadiness(c.ads));
        if (c.id > 0 && appHooks().setMission) appHooks().setMission(c.id);
        if (!engine_.scenes().loadNow(c.word)) return fail(c, "the scene '" + c.word + "' did not load");
        if (c.flag && appHooks().startAutoplay) appHooks().startAutoplay(engine_, c.plan);
        // Checkpoints count frames from here, so frames run before the start line do not shift
        // them.
        frame_ = 0;
        return 0;
      }
      case ScriptOp::Step: {
        // The old override is put back afterwards, so the special length applies to this one frame
        // and later frames commands use the fixed time again.
        float keep = dtOverride_;
        dtOverride_ = static_cast<float>(c.number);
        stepFrames(1);
        dtOverride_ = keep;
        return 0;
      }
      case ScriptOp::Scroll: in.scrolled(static_cast<float>(c.number)); return 0;
      case ScriptOp::Checkpoint: {
        // The frame number is compared first, since the state digests of two different frames
        // would say nothing about whether the runs agree.
        if (frame_ != c.count)
          return fail(c, "the runs parted before frame " + std::to_string(c.count) + ": this run is at frame " +
                             std::to_string(frame_));
        std::string now = digestText(replayStateDigest(engine_));
        if (now != c.word)
          return fail(c, "the runs parted at frame " + std::to_string(c.count) + ": the game's state is " + now +
                             " where the recorded run's was " + c.word);
        // Set only after both the frame and the digest matched. From then on run lets expects
        // through although the game has quit.
        if (engine_.quitRequested()) quitCheckpointHeld_ = true;
        return 0;
      }
      case ScriptOp::Screenshot:
        // Equal pointers mean the frames just before this command already took this very shot.
        // Otherwise one more frame is stepped, which also advances frame_ and the game by one.
        if (shotTaken_ != &c) {
          // Nothing drawn since the last present: draw one more frame for it.
          shotAfter_ = &c;
          stepFrames(1);
        }
        // The hook that marks a shot as taken is installed only when there is a window, so without
        // one this always fails.
        if (shotTaken_ != &c) return fail(c, "no frame was drawn for the screenshot");
        if (!shotOk_) return fail(c, "the screenshot could not be written (see the log)");
        return 0;
    }
    return 0;
  }

  static Value transformValue(const GameObject& obj, TransformPart part) {
    return Value{part == TransformPart::Position ? obj.transform().position() : obj.transform().eulerAngles()};
  }

  // The angles flag matters only to Near. A plain equality on a rotation compares the numbers as
  // they stand, so 359 and -1 are different there.
  static bool compares(const ScriptCommand& c, const Value& v, bool angles = false) {
    return c.compare == Compare::Near ? nearTo(v, c.expected, c.tolerance, angles) : holds(v, c.compare, c.expected);
  }

  // Returns 0 when the expectation holds. An object or component that cannot be found counts as a
  // failed expect, except for Exists, where absence can be the expected answer.
  int expect(const ScriptCommand& c) {
    std::string why;
    switch (c.expect) {
      case ExpectOn::Field: {
        Component* comp = component(c, why);
        if (!comp) return expectFailed(c, why);
        Value v = c.field->get(*comp);
        return compares(c, v) ? 0 : expectFailed(c, toText(v));
      }
      case ExpectOn::Transform: {
        GameObject* obj = resolve(*c.object);
        if (!obj) return expectFailed(c, "no object " + c.object->written);
        Value v = transformValue(*obj, *c.transform);
        return compares(c, v, *c.transform == TransformPart::Rotation) ? 0 : expectFailed(c, toText(v));
      }
      case ExpectOn::Enabled: {
        GameObject* obj = resolve(*c.object);
        if (!obj) return expectFailed(c, "no object " + c.object->written);
        Component* comp = obj->getComponent(c.className);
        if (!comp) return expectFailed(c, "object " + c.object->written + " has no " + c.className);
        return comp->enabled() == c.flag ? 0 : expectFailed(c, comp->enabled() ? "true" : "false");
      }
      case ExpectOn::Static: {
        Value v = c.stat->get();
        return holds(v, c.compare, c.expected) ? 0 : expectFailed(c, toText(v));
      }
      case ExpectOn::Prefs: {
        auto s = engine_.prefs().raw(c.word);
        // A missing key equals nothing: only != holds.
        if (!s) return c.compare == Compare::Ne ? 0 : expectFailed(c, "(no key)");
        // Stored floats become Float values here and so get the rounding slack in holds, while
        // ints are compared exactly.
        Value v = storedValue(*s);
        return holds(v, c.compare, c.expected) ? 0 : expectFailed(c, toText(v));
      }
      case ExpectOn::Active: {
        GameObject* obj = resolve(*c.object);
        if (!obj) return expectFailed(c, "no object " + c.object->written);
        bool active = obj->activeInHierarchy();
        return active == c.flag ? 0 : expectFailed(c, active ? "true" : "false");
      }
      case ExpectOn::Exists: {
        bool exists = resolve(*c.object) != nullptr;
        return exists == c.flag ? 0 : expectFailed(c, exists ? "true" : "false");
      }
      case ExpectOn::Log: {
        // A result of 0 means no match; any other result becomes the start of the next search.
        // Successive log expects therefore have to match in the order the lines were logged.
        size_t at = engine_.log().findFrom(logFrom_, c.word);
        if (at == 0)
          return expectFailed(c, "no log line containing it since " +
                                     (logFrom_ == 0 ? std::string("the start") : "the previous expect log"));
        // Moved only on a match, and kept for the whole run; a start command does not reset it.
        logFrom_ = at;
        return 0;
      }
    }
    return 0;
  }

  Engine& engine_;
  std::string source_;
  // Null when the script runs without a window.
  Window* window_;
  // Keys pressed by a tap and still owed a release after the next frame.
  std::vector<Key> tapped_;
  // The screenshot command the frames now being run should end with, or null. Like shotTaken_ it
  // is borrowed from the command list.
  const ScriptCommand* shotAfter_ = nullptr;
  const ScriptCommand* shotTaken_ = nullptr;
  // Whether the last shot taken was written; it has meaning only once shotTaken_ points at the
  // command being checked.
  bool shotOk_ = false;
  size_t logFrom_ = 0;
  long frame_ = 0;          // frames run since the start (or the replay's start line)
  float dtOverride_ = 0.0f; // a replay's `step`: one frame of its own length
  bool quitCheckpointHeld_ = false;
};

}  // namespace

// Returns 0 for success, 1 when the run failed and 2 when the script was malformed. One bad line
// keeps the whole script from running, and all the errors found are printed together.
int runScriptText(Engine& engine, const std::string& text, const std::string& sourceName, Window* window) {
  // Whether there is a window is passed on because screenshots need one, which lets the parser
  // judge them before anything runs.
  ParsedScript parsed = parseScript(text, ParseContext{window != nullptr});
  if (!parsed.errors.empty()) {
    for (auto& e : parsed.errors)
      std::cerr << sourceName << ":" << e.line << ": " << e.message << "\n    " << e.text << "\n";
    std::cerr << sourceName << ": not run (" << parsed.errors.size() << " malformed line"
              << (parsed.errors.size() == 1 ? "" : "s") << ")\n";
    return 2;
  }
  Runner runner(engine, sourceName, window);
  return runner.run(parsed.commands);
}

// Looks at the first line that is neither blank, a comment nor a prefs line, and answers whether
// it is a start line. A comment, then "prefs ...", then "start ..." gives true; a first "frames
// 10" gives false, even if a start follows later. A file that cannot be opened, or has no such
// line, gives false.
bool scriptOpensItsScene(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string raw;
  while (std::getline(in, raw)) {
    size_t a = raw.find_first_not_of(" \t\r");
    if (a == std::string::npos || raw[a] == '#') continue;
    // The store a replay begins with is written before its start line.
    if (raw.compare(a, 6, "prefs ") == 0) continue;
    // The space belongs to the match: "started" or a bare "start" does not count.
    return raw.compare(a, 6, "start ") == 0;
  }
  return false;
}

// Reads the whole file and hands it to runScriptText, with the path as the name shown in messages.
// An unreadable file gives 2, the same code as a malformed script, since in both cases nothing was
// run.
int runScriptFile(Engine& engine, const std::string& path, Window* window) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << path << ": cannot read the script\n";
    return 2;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return runScriptText(engine, text.str(), path, window);
}

}  // namespace zv
