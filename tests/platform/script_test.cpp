// Automation scripts: the whole file is checked before anything runs; values
// are read, written and compared through the class registry; input commands
// reach the game in the frame they are meant for; the exit code tells a
// failed expect (1) from a malformed script (2).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/app/script/script_parser.hpp"
#include "platform/engine/script_hooks.hpp"
#include "platform/app/script_runner.hpp"
#include "platform/object/deferred_content.hpp"
#include "platform/object/register.hpp"
#include "platform/object/statics.hpp"
#include "platform/object/world.hpp"
#include "platform/services/house_ads.hpp"
#include "platform_test_util.hpp"
#include "support/headless_fixture.hpp"

// A component that shows what a script did to it and what input it saw.
class ScriptProbe : public zv::Component {
  ZV_COMPONENT(ScriptProbe)
 public:
  // Tests compare several of these starting values without setting them, such as speed 1.5 and
  // where (1, 2, 3). Changing one here changes what those tests must expect.
  int count = 0;
  float speed = 1.5f;
  bool flag = false;
  std::string label = "start";
  zv::Vec3 where{1.0f, 2.0f, 3.0f};
  int updates = 0;
  std::string touches;  // "phase@x,y;" per frame that had a touch
  // Counts and not flags, so that a press or release reported in two frames shows up as 2.
  int spaceDowns = 0, spaceHeld = 0, spaceUps = 0;
  float axis = 0.0f;
  float mouseX = 0.0f;
  bool mouseHeld = false;
  int limited = 0;
  static int total;

  void bump() { ++count; }
  int doubled() const { return count * 2; }
  void add(int n) { count += n; }
  void rename(std::string s) { label = std::move(s); }

  // Copies the input once per frame: the counters and the touch text add up over the probe's life,
  // while axis and mouse values hold the latest frame only. A script must therefore step a frame
  // after an input command before it can check the result here.
  void update() override {
    ++updates;
    zv::Input& in = engine().input();
    for (const zv::Touch& t : in.touches())
      touches += std::string(zv::touchPhaseName(t.phase)) + "@" + std::to_string(static_cast<int>(t.position.x)) +
                 "," + std::to_string(static_cast<int>(t.position.y)) + ";";
    if (in.getKeyDown(zv::Key::Space)) ++spaceDowns;
    if (in.getKey(zv::Key::Space)) ++spaceHeld;
    if (in.getKeyUp(zv::Key::Space)) ++spaceUps;
    axis = in.getAxis("Horizontal");
    mouseX = in.mousePosition().x;
    mouseHeld = in.getMouseButton(0);
  }
};

int ScriptProbe::total = 0;

// Scripts reach the probe only by the names given here. A wrong member name is caught when the
// script is checked, before any line runs, which is why most of the malformed cases below can name
// this class.
ZV_REGISTER(ScriptProbe) {
  b.op("bump", &ScriptProbe::bump);
  b.op("add", &ScriptProbe::add);
  b.op("rename", &ScriptProbe::rename);
  b.field("count", &ScriptProbe::count);
  b.field("speed", &ScriptProbe::speed);
  b.field("flag", &ScriptProbe::flag);
  b.field("label", &ScriptProbe::label);
  b.field("where", &ScriptProbe::where);
  b.field("updates", &ScriptProbe::updates);
  b.field("touches", &ScriptProbe::touches);
  b.field("spaceDowns", &ScriptProbe::spaceDowns);
  b.field("spaceHeld", &ScriptProbe::spaceHeld);
  b.field("spaceUps", &ScriptProbe::spaceUps);
  b.field("axis", &ScriptProbe::axis);
  b.field("mouseX", &ScriptProbe::mouseX);
  b.field("mouseHeld", &ScriptProbe::mouseHeld);
  // Both ends belong to the range: 0 and 10 are taken, -1 and 11 are refused.
  b.field("limited", &ScriptProbe::limited).limit(0, 10);
  // A getter has no way to write, so a script may read or compare this value, but a set is
  // reported as read-only.
  b.getter("doubled", &ScriptProbe::doubled);
  b.staticField("total", &ScriptProbe::total);
}

// One test writes 11 to the total and the fixture does not zero it, so tests that expect 0 in the
// same process rely on this reset.
ZV_STATIC_RESET { ScriptProbe::total = 0; }

namespace {

// Each probe gets its own label, so a test can tell which object a lookup returned. The set covers
// an active root, a child reached by path, an inactive object with a tag, and content that does
// not exist yet.
void buildProbeScene(zv::World& w) {
  zv::World::BuildScope scope(w);
  zv::GameObject& probe = w.create("Probe");
  probe.setTag("probe");
  probe.addComponent<ScriptProbe>();
  zv::GameObject& child = w.create("Child", &probe);
  child.addComponent<ScriptProbe>().label = "child";
  zv::GameObject& sleeper = w.create("Sleeper");
  sleeper.setTag("asleep");
  sleeper.addComponent<ScriptProbe>().label = "sleeper";
  sleeper.setActive(false);
  // A group left unmade until something needs it.
  zv::GameObject& later = w.create("Later");
  later.setActive(false);
  // The new object is made as a child of the group handed in, so the path /Later/Made leads to it
  // once build has run.
  later.addComponent<zv::DeferredContent>().build = [](zv::GameObject& g) {
    g.world().create("Made", &g).addComponent<ScriptProbe>().label = "made";
  };
  // One test searches the log for this text, so it must stay as it is.
  w.engine().log().info("probe scene built");
}

// The empty scene has no Probe, which lets a test show that a lookup after a load searches the new
// scene.
const bool kScenes = [] {
  zv::SceneRegistry::get().add({-1, "script_probe_scene", buildProbeScene});
  zv::SceneRegistry::get().add({-1, "script_empty_scene", [](zv::World&) {}});
  return true;
}();

struct ScriptRun {
  int code;
  std::string out, err;
};

class ScriptTest : public zvtest::HeadlessFixture {
 protected:
  // The click hook is reached without an engine, so a change to it would outlast this test's
  // engine. It is copied here before a test can replace it.
  ScriptTest() : uiClick_(zv::scriptHooks().click) {
    engine->scenes().loadNow("script_probe_scene");
  }
  // The UI installs its own click; a test that swaps it puts it back.
  ~ScriptTest() override { zv::scriptHooks().click = uiClick_; }

  // Runs a script on the fixture's engine and collects the exit code and both output streams. The
  // engine is kept between calls, so counters, prefs and the loaded scene carry over from one run
  // to the next. The name test.zvs is what error lines begin with, as in "test.zvs:3:".
  ScriptRun run(const std::string& text) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    int code = zv::runScriptText(*engine, text, "test.zvs", nullptr);
    ScriptRun r{code, ::testing::internal::GetCapturedStdout(), ::testing::internal::GetCapturedStderr()};
    return r;
  }

  // The object must exist and carry a probe, since both results are dereferenced unchecked. It is
  // looked up anew on each call, so no reference is kept across a scene load.
  ScriptProbe& probe(const char* name = "Probe") {
    return *engine->world().findAny(name)->getComponent<ScriptProbe>();
  }

  std::function<bool(zv::GameObject&, std::string&)> uiClick_;
};

TEST_F(ScriptTest, MalformedLinesAreReportedWithTheirNumberAndNothingRuns) {
  struct Case {
    const char* line;
    const char* message;  // part of the error text
  };
  // Each message is only part of the error, enough to tell which check refused the line.
  // Neighbouring cases differ on purpose: 1000000001 is a whole number one past the limit, while
  // 99999999999999999999 does not fit in 64 bits and gets the other message. Likewise 1e39 is a
  // valid double but too large for a float.
  const Case cases[] = {
      {"jump 3", "unknown command 'jump'"},
      {"frames", "usage: frames"},
      {"frames -2", "whole number"},
      {"frames 1.5", "whole number"},
      {"seconds -1", "seconds must be a number from 0 to 100000"},
      {"seconds 1e300", "seconds must be a number from 0 to 100000"},
      {"seconds 1.6e17", "seconds must be a number from 0 to 100000"},
      {"frames 1000000001", "from 0 to 1000000000"},
      {"frames 99999999999999999999", "whole number"},
      {"seconds soon", "must be a number"},
      {"load NoSuchScene", "no scene 'NoSuchScene'"},
      {"key Spacebar", "no key named 'Spacebar'"},
      {"touch 0 tap 1 2", "not a touch phase"},
      {"touch 0 begin 1", "usage: touch"},
      {"touch 0 begin 1e39 5", "x must be a number from -1000000 to 1000000"},
      {"mouse 5 nan", "y must be a number"},
      {"axis Horizontal inf", "an axis value must be a number"},
      {"clock advance 1e300", "seconds must be a number from -1000000000 to 1000000000"},
      {"mousebutton 3 down", "mouse button"},
      {"call Probe ScriptProbe.fly", "has no operation 'fly'"},
      {"call Probe ScriptProbe.add", "takes a int argument"},
      {"call Probe ScriptProbe.bump 3", "takes no argument"},
      {"call Probe ScriptProbe.add many", "is not a int value"},
      {"get Probe NoSuchClass.count", "no class named 'NoSuchClass'"},
      {"get Probe ScriptProbe.nothing", "has no field 'nothing'"},
      {"get ScriptProbe.count", "has no static 'count'"},
      {"get Probe count", "should be Class.member"},
      {"set Probe ScriptProbe.count lots", "is not a int value"},
      {"set Probe ScriptProbe.count 99999999999", "whole number from -2147483648 to 2147483647"},
      {"set Probe ScriptProbe.speed 1e39", "is not a float value"},
      {"set Probe ScriptProbe.speed nan", "is not a float value"},
      {"set Probe ScriptProbe.where (1, inf, 3)", "is not a vec3 value"},
      {"call Tracer LineRenderer.setPositionCount 2147483647", "LineRenderer.setPositionCount takes 0 to 10000"},
      {"call Tracer LineRenderer.setPositionCount -1", "takes 0 to 10000"},
      {"set Probe ScriptProbe.limited 11", "ScriptProbe.limited takes 0 to 10, not '11'"},
      {"set ScriptProbe.total", "usage: set"},
      {"expect Probe ScriptProbe.count ~ 3", "not a comparison"},
      {"expect Probe ScriptProbe.count == three", "is not a number"},
      {"expect Probe ScriptProbe.where < (1, 2, 3)", "vectors compare only"},
      {"expect active Probe maybe", "true or false"},
      {"expect log", "usage: expect"},
      {"expect @NoSuchClass ScriptProbe.count == 1", "no class named 'NoSuchClass'"},
      {"expect / ScriptProbe.count == 1", "is not a path"},
      {"prefs set double Coins 1", "int, float or string"},
      {"prefs set int Coins 1.5", "is not a int value"},
      {"prefs wipe", "usage: prefs"},
      {"clock set 2026-02-30T10:00:00", "is not a local time"},
      {"clock set yesterday", "is not a local time"},
      {"screenshot a.png", "needs a window"},
      {"ads fast", "usage: ads online|offline|slow|close"},
      {"ads", "usage: ads"},
      {"get \"Probe ScriptProbe.count", "quoted word is not closed"},
      {"expect Probe ScriptProbe.label ~= a 1", "~= compares numbers and vectors"},
      {"expect Probe position ~= (1, 2) 0.1", "is not a vec3 value"},
      {"expect Probe position ~= (1, 2, 3) -1", "a tolerance must be a number from 0"},
      {"expect Probe position ~= (1, 2, 3)", "usage: expect ... ~= <value> <tolerance>"},
      {"expect Probe position < (1, 2, 3)", "vectors compare only"},
      {"expect enabled Probe NoSuchClass true", "no class named 'NoSuchClass'"},
      {"expect enabled Probe ScriptProbe", "usage: expect enabled"},
      {"set Probe ScriptProbe.doubled 3", "is read-only"},
      {"start script_empty_scene seed 1 controls gamepad", "no controls 'gamepad'"},
      {"start script_empty_scene seed 1 ads fast", "no advert network mode 'fast'"},
      {"start script_empty_scene seed 1 autoplay plan sleepwalk", "no bot plan 'sleepwalk'"},
      // A plan without the bot, and options out of their order, are not a replay's line.
      {"start script_empty_scene seed 1 plan win", "usage: start"},
      {"start script_empty_scene seed 1 ads offline mousetouch", "usage: start"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The good first line must not run: the whole file is checked first.
    ScriptRun r = run(std::string("set ScriptProbe.total 7\n# a comment\n\n") + c.line + "\n");
    EXPECT_EQ(r.code, 2);
    // The bad line is the fourth: the set, the comment and the empty line come before it, so
    // skipped lines still count towards the number.
    EXPECT_NE(r.err.find("test.zvs:4: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // The good first line would have left 7 here.
    EXPECT_EQ(ScriptProbe::total, 0);
  }
}

TEST_F(ScriptTest, EveryMalformedLineIsListed) {
  ScriptRun r = run("frames x\nframes 1\nfly\n");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("test.zvs:1:"), std::string::npos);
  EXPECT_NE(r.err.find("test.zvs:3:"), std::string::npos);
  EXPECT_NE(r.err.find("2 malformed lines"), std::string::npos);
  EXPECT_EQ(probe().updates, 0);
}

TEST_F(ScriptTest, FilesFromOtherEditorsReadTheSame) {
  // Starts with a UTF-8 byte order mark and ends its lines in CR LF. The literal is split after
  // the mark because the f of "frames" is a hex digit and would otherwise be read as part of the
  // last escape.
  ScriptRun r = run("\xEF\xBB\xBF" "frames 2\r\n  set Probe ScriptProbe.count 3\t\r\n\r\nexpect Probe ScriptProbe.count == 3\r\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(probe().updates, 2);
  // Lines of nothing but a vertical tab, a form feed or a mix are blank too.
  r = run("\v\n\f\n \v\f\t\r\n\vframes 1\f\n");
  EXPECT_EQ(r.code, 0) << r.err;
  // Two frames from the first script and one from the second, as both ran on the same engine.
  EXPECT_EQ(probe().updates, 3);
}

TEST_F(ScriptTest, PositionsRotationsEnabledFlagsAndComputedFieldsCanBeChecked) {
  zv::GameObject& p = *engine->world().findAny("Probe");
  // 1.004 is chosen to lie within a tolerance of 0.01 from 1 but outside 0.001, so the same
  // position passes below and fails in the second table.
  p.transform().setPosition({1.004f, 2.0f, -3.0f});
  // The script compares this 0.002 degrees with 360. That holds only if angles are compared around
  // the circle, where they are 0.002 apart and not 359.998.
  p.transform().setEulerAngles({0.0f, 0.002f, 90.0f});
  ScriptRun r = run("get Probe position\nget Probe rotation\n"
                    "expect Probe position ~= (1, 2, -3) 0.01\n"
                    "expect Probe rotation ~= (0, 360, 90) 0.01\n"
                    "expect Probe ScriptProbe.where ~= (1, 2, 3.005) 0.01\n"
                    "expect Probe ScriptProbe.speed ~= 1.49 0.02\n"
                    "expect enabled Probe ScriptProbe true\n"
                    "set Probe ScriptProbe.count 4\nexpect Probe ScriptProbe.doubled == 8\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("Probe position = (1.004, 2, -3)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Probe rotation = ("), std::string::npos) << r.out;

  struct Case {
    const char* line;
    const char* actual;
  };
  // These lines are well formed, so they pass the check of the file and fail only when run, with
  // code 1. That includes a missing object or component, which cannot be known before the scene is
  // there.
  const Case failing[] = {
      {"expect Probe position ~= (1, 2, -3) 0.001", "actual: (1.004, 2, -3)"},
      {"expect Probe ScriptProbe.speed ~= 1.4 0.05", "actual: 1.5"},
      {"expect enabled Probe ScriptProbe false", "actual: true"},
      {"expect enabled Sleeper AudioSource true", "object Sleeper has no AudioSource"},
      {"expect enabled Nobody ScriptProbe true", "no object Nobody"},
  };
  for (const Case& c : failing) {
    SCOPED_TRACE(c.line);
    ScriptRun f = run(c.line);
    EXPECT_EQ(f.code, 1) << f.err;
    EXPECT_NE(f.err.find(c.actual), std::string::npos) << f.err;
  }
  // Switches off the component alone; the object stays active, so this tells "enabled" apart from
  // "active".
  probe().setEnabled(false);
  EXPECT_EQ(run("expect enabled Probe ScriptProbe false").code, 0);
}

TEST_F(ScriptTest, LimitedFieldsRefuseValuesOutsideTheirRange) {
  ASSERT_EQ(run("set Probe ScriptProbe.limited 10\nexpect Probe ScriptProbe.limited == 10").code, 0);
  // Goes past the script parser to the field itself: the range is enforced by set(), so other
  // callers are refused as well.
  const zv::FieldInfo* f = ScriptProbe::staticClass().findField("limited");
  ASSERT_TRUE(f && f->range);
  EXPECT_FALSE(f->set(probe(), zv::Value{-1}));
  EXPECT_TRUE(f->set(probe(), zv::Value{0}));
  // The script left 10 here, so 0 shows that the accepted value was really written.
  EXPECT_EQ(probe().limited, 0);
}

TEST_F(ScriptTest, ComparisonsHoldOrFailAsNumbersOrText) {
  probe().count = 3;
  // 0.1f is slightly above the double 0.1. Compared as doubles, "== 0.1" would fail and "> 0.1"
  // would hold, so the script's number has to be brought to float first.
  probe().speed = 0.1f;
  probe().flag = true;
  probe().label = "beta";
  struct Case {
    const char* line;
    int code;
  };
  // Code 1 means the comparison was understood and found false; a line that could not be
  // understood would give 2. As text, "3" and "3.0" would differ and so would "true" and "1". The
  // vector with 3.00001 passes because == on vectors allows a small difference.
  const Case cases[] = {
      {"expect Probe ScriptProbe.count == 3", 0},
      {"expect Probe ScriptProbe.count == 3.0", 0},
      {"expect Probe ScriptProbe.count != 3", 1},
      {"expect Probe ScriptProbe.count < 3", 1},
      {"expect Probe ScriptProbe.count <= 3", 0},
      {"expect Probe ScriptProbe.count > 2.5", 0},
      {"expect Probe ScriptProbe.count >= 4", 1},
      {"expect Probe ScriptProbe.count > 10", 1},  // as numbers, not as text ("3" > "10")
      {"expect Probe ScriptProbe.speed == 0.1", 0},  // the float nearest 0.1
      {"expect Probe ScriptProbe.speed < 0.1", 1},
      {"expect Probe ScriptProbe.speed > 0.0999", 0},
      {"expect Probe ScriptProbe.flag == true", 0},
      {"expect Probe ScriptProbe.flag == 1", 0},
      {"expect Probe ScriptProbe.flag == false", 1},
      {"expect Probe ScriptProbe.label == beta", 0},
      {"expect Probe ScriptProbe.label != beta", 1},
      {"expect Probe ScriptProbe.label > alpha", 0},
      {"expect Probe ScriptProbe.where == (1, 2, 3)", 0},
      {"expect Probe ScriptProbe.where == \"(1,2,3.00001)\"", 0},
      {"expect Probe ScriptProbe.where != (1, 2, 4)", 0},
      {"expect ScriptProbe.total == 0", 0},
      {"expect ScriptProbe.total >= 1", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ScriptRun r = run(c.line);
    EXPECT_EQ(r.code, c.code) << r.err;
  }
}

TEST_F(ScriptTest, AFailedExpectStopsTheRunAndShowsTheActualValue) {
  ScriptRun r = run(
      "set Probe ScriptProbe.count 4\n"
      "expect Probe ScriptProbe.count == 4\n"
      "expect Probe ScriptProbe.count == 5\n"
      "set Probe ScriptProbe.count 9\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("test.zvs:3: expect failed: expect Probe ScriptProbe.count == 5"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("actual: 4"), std::string::npos) << r.err;
  // The first set wrote 4 and the line after the failed expect would have written 9.
  EXPECT_EQ(probe().count, 4) << "nothing after the failed line runs";
}

TEST_F(ScriptTest, ObjectsAreFoundByNameTagClassOrPathActiveOrNot) {
  struct Case {
    const char* object;
    const char* label;
  };
  // A bare word is a name, # a tag, @ a class and / a path from the root. Three probes exist when
  // @ScriptProbe is looked up, and the answer must be the one on Probe.
  const Case cases[] = {
      {"Probe", "start"},
      {"Sleeper", "sleeper"},  // inactive, found all the same
      {"#asleep", "sleeper"},
      {"#probe", "start"},
      {"@ScriptProbe", "start"},
      {"/Probe/Child", "child"},
      {"Child", "child"},
      {"/Later/Made", "made"},  // made when the script looks for it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object);
    ScriptRun r = run(std::string("expect ") + c.object + " ScriptProbe.label == " + c.label);
    EXPECT_EQ(r.code, 0) << r.err;
  }
  // The path is well formed, so this is a failed expect (1) and not a malformed script (2).
  ScriptRun missing = run("expect /Probe/Nobody ScriptProbe.label == x");
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.err.find("no object /Probe/Nobody in scene 'script_probe_scene'"), std::string::npos) << missing.err;

  EXPECT_EQ(run("expect active Sleeper false\nexpect active Probe true\nexpect active /Probe/Child true").code, 0);
  // Unlike "active", "exists" has an answer for a missing object, so expecting false passes here.
  EXPECT_EQ(run("expect exists Sleeper true\nexpect exists Nobody false\nexpect exists #nothing false").code, 0);
  EXPECT_EQ(run("expect active Nobody false").code, 1) << "a missing object is neither active nor inactive";
}

TEST_F(ScriptTest, GetPrintsSetWritesCallRuns) {
  ScriptRun r = run(
      "set Probe ScriptProbe.label \"two words\"\n"
      "set Probe ScriptProbe.speed 2.25\n"
      "set Probe ScriptProbe.where (4, 5, 6)\n"
      "set ScriptProbe.total 11\n"
      "call Probe ScriptProbe.bump\n"
      "call Probe ScriptProbe.add 5\n"
      "call /Probe/Child ScriptProbe.rename renamed\n"
      "get Probe ScriptProbe.label\n"
      "get Probe ScriptProbe.count\n"
      "get Probe ScriptProbe.where\n"
      "get ScriptProbe.total\n"
      "get Child ScriptProbe.label\n");
  ASSERT_EQ(r.code, 0) << r.err;
  // The whole output is compared, so this also shows that set and call print nothing. The count of
  // 6 is 0 + 1 from bump + 5 from add.
  EXPECT_EQ(r.out,
            "Probe ScriptProbe.label = two words\n"
            "Probe ScriptProbe.count = 6\n"
            "Probe ScriptProbe.where = (4, 5, 6)\n"
            "ScriptProbe.total = 11\n"
            "Child ScriptProbe.label = renamed\n");
  EXPECT_EQ(probe().speed, 2.25f);

  // The first line reaches the probe on an inactive object and passes. The load has taken effect
  // by the third line, which then finds no Probe and names the new scene in its error.
  ScriptRun noComponent = run("call #asleep ScriptProbe.bump\nload script_empty_scene\ncall Probe ScriptProbe.bump");
  EXPECT_EQ(noComponent.code, 1);
  EXPECT_NE(noComponent.err.find("test.zvs:3: no object Probe in scene 'script_empty_scene'"), std::string::npos)
      << noComponent.err;
}

TEST_F(ScriptTest, FramesAndSecondsStepTheFixedFrameTimeEvenWhenFrozen) {
  struct Case {
    const char* line;
    int frames;
  };
  // A part of a frame counts as a whole one. At 60 frames a second, 0.01 s is 0.6 of a frame and
  // steps 1, and 0.02 s is 1.2 frames and steps 2.
  const Case cases[] = {
      {"frames 0", 0}, {"frames 7", 7}, {"seconds 0.5", 30}, {"seconds 1", 60}, {"seconds 0.01", 1}, {"seconds 0.02", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    int before = probe().updates;
    ASSERT_EQ(run(c.line).code, 0);
    EXPECT_EQ(probe().updates - before, c.frames);
  }
  // "seconds" is turned into frames by the fixed frame time, 2 x 60 = 120. Waiting for game time
  // to pass would never end with the time scale at 0.
  engine->time().setTimeScale(0.0f);
  int before = probe().updates;
  double gameTime = engine->time().time();
  ASSERT_EQ(run("seconds 2").code, 0);
  EXPECT_EQ(probe().updates - before, 120);
  EXPECT_EQ(engine->time().time(), gameTime) << "a frozen game stays frozen";
}

// Rounding up alone is not enough: 7 / 0.7f comes to about 10.0000002, which would become 11
// frames. A real fraction must still round up, as 0.07 / 0.02 = 3.5 gives 4. The frame time is set
// through the engine's options, so each case makes its own engine.
TEST(ScriptFrameTime, SecondsCountFramesOfTheRunsOwnFrameTime) {
  struct Case {
    float frameTime;
    const char* line;
    int frames;
  };
  // 0.02f lies just below 0.02 and 0.7f just below 0.7: neither may add a frame.
  const Case cases[] = {{0.02f, "seconds 1", 50}, {0.02f, "seconds 0.07", 4}, {0.7f, "seconds 7", 10},
                        {0.1f, "seconds 0.3", 3}, {1.0f / 30.0f, "seconds 2", 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    zv::Engine e(zvtest::quietOptions({.frameTime = c.frameTime}));
    e.scenes().loadNow("script_probe_scene");
    ASSERT_EQ(zv::runScriptText(e, c.line, "t.zvs", nullptr), 0);
    EXPECT_EQ(e.world().findAny("Probe")->getComponent<ScriptProbe>()->updates, c.frames);
  }
}

TEST_F(ScriptTest, AKeyIsDownForExactlyOneFrameHoldKeepsItDown) {
  ASSERT_EQ(run("key Space\nframes 3").code, 0);
  EXPECT_EQ(probe().spaceDowns, 1);
  // A key left down would have counted 3 over these frames.
  EXPECT_EQ(probe().spaceHeld, 1);
  EXPECT_EQ(probe().spaceUps, 1);

  ASSERT_EQ(run("hold Space\nframes 4\nrelease Space\nframes 2").code, 0);
  // The counts go on from the first script: 1 + 1 presses, 1 + 4 frames held, 1 + 1 releases.
  EXPECT_EQ(probe().spaceDowns, 2);
  EXPECT_EQ(probe().spaceHeld, 1 + 4);
  EXPECT_EQ(probe().spaceUps, 2);

  // Each expect has a frame before it, because the probe copies the axis in its update and would
  // otherwise still show the old value.
  ASSERT_EQ(run("axis Horizontal 0.25\nframes 2\nexpect Probe ScriptProbe.axis == 0.25\n"
                "axis Horizontal off\nframes 1\nexpect Probe ScriptProbe.axis == 0").code, 0);
  ASSERT_EQ(run("mouse 320 200\nmousebutton 0 down\nframes 1\nexpect Probe ScriptProbe.mouseX == 320\n"
                "expect Probe ScriptProbe.mouseHeld == true\nmousebutton 0 up\nframes 1\n"
                "expect Probe ScriptProbe.mouseHeld == false").code, 0);
}

TEST_F(ScriptTest, TouchPhasesFollowTheScript) {
  ScriptRun r = run(
      "touch 0 begin 100 50\n"
      "frames 1\n"
      "touch 0 move 140 60\n"
      "frames 1\n"
      "frames 1\n"                      // a finger that does not move is stationary
      "touch 0 stationary 140 60\n"
      "frames 1\n"
      "touch 0 end 150 60\n"
      "frames 2\n"                      // ended once, then gone
      "touch 1 begin 10 10\n"
      "touch 1 end 10 10\n"             // down and up before one frame
      "frames 3\n"
      "touch 2 begin 5 5\n"
      "frames 1\n"
      "touch 2 cancel 5 5\n"
      "frames 2\n");
  ASSERT_EQ(r.code, 0) << r.err;
  // Of the two stationary entries, the first comes from a frame without a touch command and the
  // second from the explicit one. The end at a new position is reported as ended, with no moved
  // entry before it. Touch 1 begins and ends with no frame between, yet neither phase is lost.
  EXPECT_EQ(probe().touches,
            "began@100,50;moved@140,60;stationary@140,60;stationary@140,60;ended@150,60;"
            "began@10,10;ended@10,10;"
            "began@5,5;cancelled@5,5;");
}

TEST_F(ScriptTest, PrefsCommandsReachTheStore) {
  ScriptRun r = run(
      "prefs set int Coins 5\n"
      "prefs set float Vol 0.75\n"
      "prefs set string Name \"Rook One\"\n"
      "expect prefs Coins == 5\n"
      "expect prefs Coins > 4\n"
      "expect prefs Vol == 0.75\n"
      "expect prefs Name == \"Rook One\"\n"
      "expect prefs Missing != 0\n"
      "prefs get Coins\n"
      "prefs get Missing\n"
      "prefs delete Coins\n"
      "prefs get Coins\n"
      "prefs save\n");
  ASSERT_EQ(r.code, 0) << r.err;
  // Asking for a missing key prints "(no key)" and does not fail the script.
  EXPECT_EQ(r.out, "prefs Coins = 5\nprefs Missing = (no key)\nprefs Coins = (no key)\n");
  EXPECT_FALSE(engine->prefs().hasKey("Coins"));
  EXPECT_EQ(engine->prefs().getString("Name"), "Rook One");
  EXPECT_EQ(run("expect prefs Missing == 0").code, 1) << "a missing key is not its default";
  // With the key gone, != holds for any value, so this passes because of the clear.
  EXPECT_EQ(run("prefs clear\nexpect prefs Vol != 0.75").code, 0);
  EXPECT_TRUE(engine->prefs().all().empty());
}

TEST_F(ScriptTest, ClockCommandsMoveTheWallClockOnly) {
  double gameTime = engine->time().time();
  ASSERT_EQ(run("clock set 2026-03-01T23:59:30\nclock advance 45").code, 0);
  // 23:59:30 plus 45 seconds passes midnight, so the date has to move on as well as the time.
  EXPECT_EQ(zv::DeviceClock::format(engine->clock().localNow()), "2026-03-02T00:00:15");
  EXPECT_EQ(engine->time().time(), gameTime);
}

TEST_F(ScriptTest, AdsCommandsSetTheNetworkAndPressTheAdvertsButton) {
  zv::HouseAds& ads = engine->service<zv::HouseAds>();
  ASSERT_EQ(run("ads offline").code, 0);
  EXPECT_EQ(ads.settings().readiness, zv::AdReadiness::Offline);
  ASSERT_EQ(run("ads online").code, 0);
  ads.initialize("game", false);
  // Steps 66 frames between initialize and show, so the advert network gets time to run before an
  // advert is asked for.
  ASSERT_EQ(run("seconds 1.1").code, 0);
  ads.show();
  // The failed close ends the script but not the advert, which stays up on the same engine. The
  // next run lets five more seconds pass, and then the same command succeeds.
  ScriptRun early = run("frames 1\nads close");
  EXPECT_EQ(early.code, 1) << "no skip button yet";
  EXPECT_NE(early.err.find("on screen: video"), std::string::npos) << early.err;
  EXPECT_EQ(run("seconds 5\nads close").code, 0);
  EXPECT_EQ(ads.onTop(), zv::HouseAds::OnTop::None);
}

TEST_F(ScriptTest, ExpectLogLooksOnlyAfterThePreviousMatch) {
  engine->log().info("door opened");
  engine->log().info("door closed");
  // The three texts are expected in the order they were logged, the scene's own line first, so
  // each search starts behind the last match and still finds its line.
  EXPECT_EQ(run("expect log \"probe scene built\"\nexpect log \"door opened\"\nexpect log closed").code, 0);
  // "door closed" was already matched by the run before and is found again, so the search position
  // belongs to one run and not to the log.
  ScriptRun r = run("expect log \"door closed\"\nexpect log \"door opened\"");
  EXPECT_EQ(r.code, 1) << "the opening line came before the closing one";
  EXPECT_NE(r.err.find("test.zvs:2:"), std::string::npos);
}

TEST_F(ScriptTest, ClickNeedsTheUiHook) {
  zv::scriptHooks().click = nullptr;  // a build without a UI
  ScriptRun r = run("click Probe");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("click is not available yet (no UI)"), std::string::npos) << r.err;

  std::string clicked;
  // The hook returns whether the click was taken and gives its reason in "why", which the script's
  // error then quotes. This one refers to a local variable, so it must not be called after the
  // test body; the fixture's destructor replaces it.
  zv::scriptHooks().click = [&](zv::GameObject& g, std::string& why) {
    if (g.name() == "Sleeper") {
      why = "no button on it";
      return false;
    }
    clicked += g.name() + ";";
    return true;
  };
  EXPECT_EQ(run("click Probe\nclick /Probe/Child").code, 0);
  EXPECT_EQ(clicked, "Probe;Child;");
  ScriptRun refused = run("click Sleeper");
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.err.find("cannot click Sleeper: no button on it"), std::string::npos) << refused.err;
}

TEST_F(ScriptTest, AGameThatQuitsLeavesItsRemainingExpectsUnchecked) {
  engine->requestQuit();
  // The total is 0, so this expect would hold if it were reached. Code 1 comes from leaving it
  // unchecked.
  EXPECT_EQ(run("frames 1\nexpect ScriptProbe.total == 0").code, 1);
  EXPECT_EQ(run("frames 1\nprefs save").code, 0) << "nothing left to check";
}

TEST(ScriptWords, QuotedWordsKeepSpacesAndEscapes) {
  std::string why;
  // Five words are expected. Inside quotes \" stands for a quote mark, outside them a backslash is
  // kept as it is, and "" is a word of its own although empty.
  auto w = zv::splitScriptLine(R"(set  "a b"  "say \"hi\"" c\d "")", why);
  ASSERT_TRUE(w.has_value()) << why;
  ASSERT_EQ(w->size(), 5u);
  EXPECT_EQ((*w)[1], "a b");
  EXPECT_EQ((*w)[2], "say \"hi\"");
  EXPECT_EQ((*w)[3], "c\\d");
  EXPECT_EQ((*w)[4], "");
  // A closing quote must end the word, so a letter straight after it is an error.
  EXPECT_FALSE(zv::splitScriptLine(R"(get "x"y)", why).has_value());
  auto v = zv::splitScriptLine("set P C.where (1, 2.5, -3) done", why);
  ASSERT_TRUE(v.has_value());
  ASSERT_EQ(v->size(), 5u);
  // Parentheses hold a vector together as one word, spaces included, so it needs no quotes in a
  // script.
  EXPECT_EQ((*v)[3], "(1, 2.5, -3)");
  EXPECT_FALSE(zv::splitScriptLine("set P C.where (1, 2", why).has_value());
}

// ---- the real binary --------------------------------------------------------------

struct ProcessRun {
  int code;
  std::string output;
};

// Writes the script into dir, runs the program on it through the shell and returns its exit code
// with stdout and stderr together. ZV_BINARY must be set, as a null pointer cannot be joined to a
// string; the caller checks that first. The data folder in dir is used again by later calls with
// the same dir.
ProcessRun runBinary(const std::string& script, const std::filesystem::path& dir) {
  const char* bin = std::getenv("ZV_BINARY");
  auto file = dir / "run.zvs";
  zvtest::writeFile(file, script);
  std::string cmd = std::string("'") + bin + "' --headless --data-dir '" + (dir / "data").string() + "' --script '" +
                    file.string() + "' > '" + (dir / "out.txt").string() + "' 2>&1";
  int status = std::system(cmd.c_str());
  // system() returns a wait status and not the exit code, so it has to be unpacked. -1 stands for
  // a process that did not exit by itself, and matches none of the expected codes.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, zvtest::readFile(dir / "out.txt")};
}

TEST(ScriptBinary, ExitCodesTellPassFromFailedExpectFromMalformed) {
  if (!std::getenv("ZV_BINARY")) GTEST_SKIP() << "ZV_BINARY is set when run through ctest";
  auto dir = zvtest::freshDir();
  struct Case {
    const char* script;
    int code;
    const char* output;
  };
  // Every case shares one data folder, so each that checks Coins sets it first. The empty output
  // in the passing case is found in any text, which leaves only its exit code checked.
  const Case cases[] = {
      {"prefs set int Coins 5\nexpect prefs Coins == 5\nframes 2\n", 0, ""},
      {"prefs set int Coins 5\nframes 1\nexpect prefs Coins == 6\n", 1, "run.zvs:3: expect failed"},
      {"frames 1\nframes many\n", 2, "run.zvs:2:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    ProcessRun r = runBinary(c.script, dir);
    EXPECT_EQ(r.code, c.code) << r.output;
    EXPECT_NE(r.output.find(c.output), std::string::npos) << r.output;
  }
  ProcessRun empty = runBinary("", dir);
  EXPECT_EQ(empty.code, 0) << "an empty script is a run that checks nothing";

  // The command is put together by hand because runBinary() always writes the script file, and
  // here it must not exist. An unreadable script ends with 2, like a malformed one.
  std::string cmd = std::string("'") + std::getenv("ZV_BINARY") + "' --headless --data-dir '" + (dir / "data").string() +
                    "' --script '" + (dir / "nowhere.zvs").string() + "' > '" + (dir / "out.txt").string() + "' 2>&1";
  int status = std::system(cmd.c_str());
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_NE(zvtest::readFile(dir / "out.txt").find("cannot read the script"), std::string::npos);
}

TEST(ScriptBinary, InAWindowScreenshotsAreWrittenAfterTheFramesTheyFollow) {
  const char* bin = std::getenv("ZV_BINARY");
  if (!bin) GTEST_SKIP() << "ZV_BINARY is set when run through ctest";
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
  auto dir = zvtest::freshDir();
  auto script = dir / "shots.zvs";
  // Two screenshots follow each other with no frame command between them, and both files must
  // appear. The last expect holds because a missing key differs from any value.
  zvtest::writeFile(script, "frames 3\nscreenshot " + (dir / "a.png").string() + "\nscreenshot " +
                                (dir / "b.png").string() + "\nexpect prefs Nothing != 1\n");
  // Runs without --headless, since screenshots need a window, and gives it a virtual X display.
  // The -a lets xvfb-run pick a free display number, so runs side by side do not collide.
  std::string cmd = "xvfb-run -a -s '-screen 0 640x360x24' '" + std::string(bin) + "' --data-dir '" +
                    (dir / "data").string() + "' --script '" + script.string() + "' > '" + (dir / "out.txt").string() +
                    "' 2>&1";
  int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  // Code 3 is taken as "no display could be opened", a matter of the machine, so the test is
  // skipped and not failed.
  if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "no display could be opened: " << zvtest::readFile(dir / "out.txt");
  EXPECT_EQ(WEXITSTATUS(status), 0) << zvtest::readFile(dir / "out.txt");
  for (const char* png : {"a.png", "b.png"}) {
    std::string bytes = zvtest::readFile(dir / png);
    // More than the 8 bytes of the PNG signature must be there; stopping here also keeps substr()
    // below from throwing on an empty file.
    ASSERT_GT(bytes.size(), 8u) << png;
    // The signature's first byte is not a letter, so the readable "PNG" begins at index 1.
    EXPECT_EQ(bytes.substr(1, 3), "PNG") << png;
  }
}

}  // namespace
