// The automation language's lines, read and checked before anything runs:
// every class, field, operation, key, scene and value in a script is resolved
// here, so a typo is a parse error with its line number and not a surprise
// halfway through a long run. docs/automation.md describes every command.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/input/keys.hpp"
#include "platform/math/math.hpp"
#include "platform/object/value.hpp"
#include "platform/engine/device_clock.hpp"

namespace zv {

struct ClassInfo;
struct FieldInfo;
struct StaticInfo;
struct OpInfo;

// How a script names a scene object.
struct ScriptObject {
  enum class By { Name, Tag, Class, Path };
  By by = By::Name;
  std::string key;      // the name, tag, class name or path (without '#' / '@')
  std::string written;  // as the script spelled it, for messages
};

enum class ScriptOp {
  Load, Frames, Seconds,
  Key, Hold, Release, Axis, Touch, Mouse, MouseButton, Click,
  Call, Get, Set, Expect,
  PrefsSet, PrefsGet, PrefsDelete, PrefsClear, PrefsSave,
  ClockSet, ClockAdvance,
  AdsReadiness, AdsClose,
  App,
  Screenshot,
  Start, Step, Scroll, Checkpoint,
};

enum class ExpectOn { Field, Static, Prefs, Active, Exists, Log, Enabled, Transform };
// Near: "~=", within `tolerance` (each component of a vector).
enum class Compare { Eq, Ne, Lt, Le, Gt, Ge, Near };
// What of an object's transform a get or expect reads: world position, or
// world rotation as Euler angles in degrees.
enum class TransformPart { Position, Rotation };
enum class TouchAction { Begin, Move, Stationary, End, Cancel };
enum class PrefsType { Int, Float, String };

struct ScriptCommand {
  int line = 0;
  std::string text;  // the line as written, trimmed
  ScriptOp op = ScriptOp::Frames;

  std::string word;          // scene, key/axis name, prefs key, file, log text
  int64_t count = 0;         // frames [0 .. kMaxFrames]
  double number = 0.0;       // seconds, axis value, clock advance
  bool releaseAxis = false;  // "axis NAME off"
  Key key = Key::None;
  int id = 0;                // touch id, mouse button
  TouchAction touch = TouchAction::Begin;
  bool down = false;         // mouse button
  Vec2 pos{0.0f};
  DateTime date;

  std::optional<ScriptObject> object;
  const ClassInfo* cls = nullptr;
  std::string className, member;
  const FieldInfo* field = nullptr;
  const StaticInfo* stat = nullptr;
  const OpInfo* operation = nullptr;
  Value value;               // set / call argument, prefs set value
  PrefsType prefsType = PrefsType::Int;

  ExpectOn expect = ExpectOn::Field;
  Compare compare = Compare::Eq;
  std::string expected;      // the right-hand side as written
  bool flag = false;         // expect active / exists

  std::string subject;       // what a get prints before " = "
  std::optional<TransformPart> transform;  // get/expect of an object's position or rotation
  double tolerance = 0.0;    // Compare::Near
  // start: the run options a replay carries besides its seed and mission.
  std::string plan, controls, ads;
  bool gameClock = false;
};

struct ScriptError {
  int line = 0;
  std::string text;
  std::string message;
};

struct ParsedScript {
  std::vector<ScriptCommand> commands;
  std::vector<ScriptError> errors;
};

struct ParseContext {
  bool hasWindow = false;  // screenshots need one
};

// Splits a line into words; "double quoted" words may hold spaces, \" and \\;
// a vector written as the game prints it, "(x, y, z)", is one word.
// nullopt (and `why`) for an unterminated quote.
std::optional<std::vector<std::string>> splitScriptLine(const std::string& line, std::string& why);

ParsedScript parseScript(const std::string& text, const ParseContext& ctx);

const char* compareName(Compare c);

}  // namespace zv
