/*
 * Turns the text of an automation script into a list of checked commands and a list of errors with
 * their line numbers. Each line is trimmed, split into words and handed to the parser that a table
 * gives for its first word, which fills in one command. Classes, fields, operations, scenes and
 * keys are looked up at this stage, so a misspelt one is reported without running anything; game
 * objects are checked only for how they are written. A parser gives up on a line by throwing, and
 * the main loop catches that, records it and goes on with the next line.
 */
#include "platform/app/script/script_parser.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string_view>
#include <utility>

#include "platform/app/app.hpp"
#include "platform/app/number_text.hpp"
#include "platform/object/class_info.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/services/house_ads.hpp"

namespace zv {

const char* compareName(Compare c) {
  switch (c) {
    case Compare::Eq: return "==";
    case Compare::Ne: return "!=";
    case Compare::Lt: return "<";
    case Compare::Le: return "<=";
    case Compare::Gt: return ">";
    case Compare::Ge: return ">=";
    case Compare::Near: return "~=";
  }
  return "?";
}

// Splits a line at white space into plain words, quoted words and bracketed vectors. On failure it
// returns nullopt and puts the reason in why; a blank line gives an empty list, which is not an
// error.
std::optional<std::vector<std::string>> splitScriptLine(const std::string& line, std::string& why) {
  std::vector<std::string> words;
  size_t i = 0, n = line.size();
  while (i < n) {
    while (i < n && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i >= n) break;
    std::string w;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < n) {
        char c = line[i++];
        // A backslash escapes only a quote or another backslash; before any other character it
        // stays in the word. So "C:\dir" keeps its backslash, and the quoting the replay recorder
        // does reads back unchanged.
        if (c == '\\' && i < n && (line[i] == '"' || line[i] == '\\')) w += line[i++];
        else if (c == '"') { closed = true; break; }
        else w += c;
      }
      if (!closed) {
        why = "a quoted word is not closed";
        return std::nullopt;
      }
      // Without this check "a"b would quietly become two words, a and b.
      if (i < n && !std::isspace(static_cast<unsigned char>(line[i]))) {
        why = "a quoted word must be followed by a space";
        return std::nullopt;
      }
    } else if (line[i] == '(') {
      // A vector as the game prints it, "(1, 2, 3)", is one word.
      size_t close = line.find(')', i);
      if (close == std::string::npos) {
        why = "a '(' is not closed";
        return std::nullopt;
      }
      // Text that touches the closing bracket is joined to the word by the loop below, so "(1,
      // 2)x" stays one word and fails later as a vector instead of passing as two words.
      w = line.substr(i, close + 1 - i);
      i = close + 1;
      while (i < n && !std::isspace(static_cast<unsigned char>(line[i]))) w += line[i++];
    } else {
      while (i < n && !std::isspace(static_cast<unsigned char>(line[i]))) w += line[i++];
    }
    // An empty pair of quotes arrives here as an empty word and is kept, because it may be a real
    // value, such as an empty string preference.
    words.push_back(std::move(w));
  }
  return words;
}

namespace {

// Thrown inside one line's parse; becomes that line's error.
struct Bad {
  std::string message;
};

// Does not return, so callers can use a looked-up value right after the check, and functions with
// a result need no return after the call.
[[noreturn]] void bad(std::string m) { throw Bad{std::move(m)}; }

// Bounds of the numbers a script writes. Beyond them a value is a typo, and
// would overflow where it lands (a float position, the clock's microseconds).
constexpr double kMaxScreenPixels = 1e6;   // touch and pointer positions
constexpr double kMaxAxisValue = 1e6;      // axis overrides
constexpr double kMaxClockStep = 1e9;      // [s] one clock advance, about 31 years

// Ten significant digits let the larger limits print in full: 1e9 appears as 1000000000 and not as
// 1e+09.
std::string numberText(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

// Reads a whole number within lo and hi, both included, or ends the line with a message that names
// the limits. The result came from inside a range of longs, so the cast back to long loses
// nothing.
long wholeNumber(const std::string& s, const char* what, long lo, long hi) {
  auto v = readWhole(s, lo, hi);
  if (!v)
    bad(std::string(what) + " must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
        ", not '" + s + "'");
  return static_cast<long>(*v);
}

double realNumber(const std::string& s, const char* what, double lo, double hi) {
  auto v = readReal(s, lo, hi);
  if (!v) bad(std::string(what) + " must be a number from " + numberText(lo) + " to " + numberText(hi) + ", not '" + s + "'");
  return *v;
}

// A looser test than readReal(): strtod also takes a leading '+' and hex digits. The whole text
// must be used up, and "1e999" is refused because it becomes infinite. Empty text needs its own
// test, since strtod would stop at its end at once.
bool isNumber(const std::string& s) {
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  return !s.empty() && !*end && std::isfinite(v);
}

// "~=" is missing from the table on purpose of the grammar: it takes a tolerance as an extra word,
// so expectedValue() deals with it before coming here. Forms that call this directly accept only
// the six listed comparisons.
Compare compareOp(const std::string& s) {
  static const std::pair<const char*, Compare> ops[] = {{"==", Compare::Eq}, {"!=", Compare::Ne}, {"<", Compare::Lt},
                                                         {"<=", Compare::Le}, {">", Compare::Gt}, {">=", Compare::Ge}};
  for (auto& [name, c] : ops)
    if (s == name) return c;
  bad("'" + s + "' is not a comparison (== != < <= > >=)");
}

bool truth(const std::string& s, const char* what) {
  if (s == "true") return true;
  if (s == "false") return false;
  bad(std::string(what) + " must be true or false, not '" + s + "'");
}

// The reference points into the class registry, and commands keep its address, so registered
// classes must stay in place for as long as the commands are used.
const ClassInfo& classNamed(const std::string& name) {
  const ClassInfo* c = ClassRegistry::get().find(name);
  if (!c) bad("no class named '" + name + "'");
  return *c;
}

// Works out from the first character how an object is to be found: '#' for a tag, '@' for a class,
// '/' for a path, and anything else is the plain key with the default way of looking. The object
// itself need not exist yet; only a class name is looked up here.
ScriptObject objectRef(const std::string& w) {
  ScriptObject o;
  o.written = w;
  if (w.empty()) bad("an object name is empty");
  if (w[0] == '#') {
    o.by = ScriptObject::By::Tag;
    o.key = w.substr(1);
    if (o.key.empty()) bad("'#' needs a tag after it");
  } else if (w[0] == '@') {
    o.by = ScriptObject::By::Class;
    o.key = w.substr(1);
    classNamed(o.key);
  } else if (w[0] == '/') {
    o.by = ScriptObject::By::Path;
    o.key = w;
    // "/" alone, "/Root/" and "/Root//Child" are refused, since each has an empty name in it.
    if (w.size() < 2 || w.back() == '/' || w.find("//") != std::string::npos)
      bad("'" + w + "' is not a path like /Root/Child");
  } else {
    o.key = w;
  }
  return o;
}

// "Class.member" -> class and member name.
void classMember(ScriptCommand& c, const std::string& w) {
  // Splits at the first dot, so in "A.b.c" the class is "A" and the member "b.c". A dot at either
  // end leaves one half empty and is refused.
  size_t dot = w.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 >= w.size())
    bad("'" + w + "' should be Class.member");
  c.className = w.substr(0, dot);
  c.member = w.substr(dot + 1);
  c.cls = &classNamed(c.className);
}

// Needs c.cls, so classMember() has to run first. The field found is kept in the command, and with
// forWriting set a read-only one is refused.
void needField(ScriptCommand& c, bool forWriting) {
  c.field = c.cls->findField(c.member);
  if (!c.field) bad("class " + c.className + " has no field '" + c.member + "'");
  if (forWriting && c.field->readOnly) bad(c.className + "." + c.member + " is read-only");
}

void needStatic(ScriptCommand& c, bool forWriting) {
  c.stat = c.cls->findStatic(c.member);
  if (!c.stat) bad("class " + c.className + " has no static '" + c.member + "'");
  if (forWriting && c.stat->readOnly) bad(c.className + "." + c.member + " is read-only");
}

// Converts text to the given kind or ends the line with an error, so the caller gets a value that
// needs no further test of its type.
Value valueOf(ValueKind kind, const std::string& text) {
  auto v = parseValue(kind, text);
  if (!v) {
    // Digits past an int's range get the message that names the limits.
    const size_t digitsFrom = !text.empty() && text[0] == '-' ? 1 : 0;
    // For an int, "3000000000" is made of digits only and goes to wholeNumber(), which throws and
    // names the limits. "12.5" has a dot, so it falls through to the general message.
    if (kind == ValueKind::Int && text.size() > digitsFrom &&
        text.find_first_not_of("0123456789", digitsFrom) == std::string::npos)
      wholeNumber(text, "an int value", INT_MIN, INT_MAX);
    bad("'" + text + "' is not a " + kindName(kind) + " value");
  }
  return *v;
}

// The right-hand side of an expect on a value of known kind.
void checkExpected(ValueKind kind, Compare cmp, const std::string& text) {
  bool ordering = cmp != Compare::Eq && cmp != Compare::Ne;
  switch (kind) {
    case ValueKind::Bool:
      if (text != "true" && text != "false" && !isNumber(text)) bad("'" + text + "' is not a bool value");
      break;
    case ValueKind::Int:
    case ValueKind::Float:
      if (!isNumber(text)) bad("'" + text + "' is not a number");
      break;
    case ValueKind::Vec2:
    case ValueKind::Vec3:
      if (ordering) bad("vectors compare only with == and !=");
      // Called for its error alone; the parsed vector is thrown away.
      valueOf(kind, text);
      break;
    default: break;
  }
}

Vec2 screenPoint(const std::string& x, const std::string& y) {
  return {static_cast<float>(realNumber(x, "x", -kMaxScreenPixels, kMaxScreenPixels)),
          static_cast<float>(realNumber(y, "y", -kMaxScreenPixels, kMaxScreenPixels))};
}

// Values that size something (a count of line points, bullets per shot) carry
// their limits on the class; past them the game would spend all its memory.
void checkRange(const std::optional<ValueRange>& range, const std::string& what, const std::string& text) {
  if (!range) return;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (v < range->lo || v > range->hi)
    bad(what + " takes " + numberText(range->lo) + " to " + numberText(range->hi) + ", not '" + text + "'");
}

// The limits count the command word too: "load Main" is two words, so load passes 2 and 2.
void argCount(const std::vector<std::string>& w, size_t lo, size_t hi, const char* usage) {
  if (w.size() < lo || w.size() > hi) bad(std::string("usage: ") + usage);
}

std::string joinFrom(const std::vector<std::string>& w, size_t from) {
  std::string s;
  for (size_t i = from; i < w.size(); ++i) {
    if (i > from) s += ' ';
    s += w[i];
  }
  return s;
}

// Makes sure the scene exists but stores only the word as written, not the entry it found.
void parseLoad(ScriptCommand& c, const std::vector<std::string>& w, const ParseContext&) {
  argCount(w, 2, 2, "load <index|name>");
  c.op = ScriptOp::Load;
  c.word = w[1];
  // As the scene manager resolves it: a name first, then a build index.
  bool digits = !w[1].empty() && w[1].find_first_not_of("0123456789") == std::string::npos;
  const SceneEntry* e = SceneRegistry::get().byName(w[1]);
  // The index is tried only when no scene has that name, so a scene called "2" wins over build
  // index 2. Asking for digits first keeps an unknown name out of wholeNumber(), which would
  // complain about a number instead of a missing scene.
  if (!e && digits) e = SceneRegistry::get().byIndex(static_cast<int>(wholeNumber(w[1], "a scene index", 0, 1000000)));
  if (!e) bad("no scene '" + w[1] + "'");
}

void parseFrames(ScriptCommand& c, const std::vector<std::string>& w, const ParseContext&) {
  argCount(w, 2, 2, "frames <n>");
  c.op = ScriptOp::Frames;
  c.count = wholeNumber(w[1], "a frame count", 0, kMaxFrames);
}

void parseSeconds(ScriptCommand& c, const std::vector<std::string>& w, const ParseContext&) {
  argCount(w, 2, 2, "seconds <s>");
  c.op = ScriptOp::Seconds;
  c.number = realNumber(w[1], "seconds", 0.0, kMaxSeconds);
}

void parseKeyHoldRelease(ScriptCommand& c, const std::vector<std::string>& w, const ParseContext&) {
  argCount(w, 2, 2, "key|hold|release <KeyName>");
  // The table sends only these three words here, so whatever is neither key nor hold must be
  // release.
  c.op = w[0] == "key" ? ScriptOp::Key : w[0] == "hold" ? ScriptOp::Hold : ScriptOp::Release;
  auto k = keyFromName(w[1]);
  if (!k) bad("no key named '" + w[1] + "'");
  c.key = *k;
  c.word = w[1];
}

void parseAxis(ScriptCommand& c, const std::vector<std::string>& w, const ParseContext&) {
  argCount(w, 3, 3, "axis <Name> <value|off>");
  c.op = ScriptOp::Axis;
  c.word = w[1];
  // "off" is tested before the number is read. It sets a flag and leaves c.number alone, because 0
  // is itself a valid axis value and could not stand for letting go.
  if (w[2] == "off") c.releaseAxis = true;
  else c.number = realNumber(w[2], "an axis value", -kMaxAxisValue, kMaxAxisValue);
}

void parseTouch(ScriptCommand& c, const std::vector<std::string>& w, const ParseContext&) {
  argCount(w, 5, 5, "touch <id> begin|move|stationary|end|cancel <x> <y>");
  c.op = ScriptOp::Touch;
  c.id = static_cast<int>(wholeNumber(w[1], "a touch id", 0, 1000));
  static const std::pair<const char*, TouchAction> actions[] = {
      {"begin", TouchAction::Begin}, {"move", TouchAction::Move}, {"stationary", TouchAction::Stationary},
      {"end", TouchAction::End}, {"cancel", TouchAction::Cancel}};
  bool found = false;
  for (auto& [name, a] : actions)
    if (w[2] == name) { c.touch = a; found = true; }
  if (!found) bad("'" + w[2] + "' is not a touch phase (begin, move, stationary, end, cancel)");
  c.pos = screenPoint(w[3], w[4]);
}

void parseMouse(ScriptCommand& c, const std::vector<std::string>& w, const ParseContext&) {
  argCount(w, 3, 3, "mouse <x> <y>");
  c.op = ScriptOp::Mouse;
  c.pos = screenPoint(w[1], w[2]);
}

void parseMouseButton(ScriptCommand& c, const std::vector<std::string>& w, const ParseContext&) {
  argCount(w, 3, 3, "mousebutton <0|1|2> down|up");
  c.op = ScriptOp::MouseButton;
  c.id = static_cast<int>(wholeNumber(w[1], "a mouse button", 0, 2));
  if (w[2] != "down" && w[2] != "up") bad("a mouse button goes down or up, not '" + w[2] + "'");
  c.down = w[2] == "down";
}

void parseClick(ScriptCommand& c, const std::vector<std::string>& w, const ParseContext&) {
  argCount(w, 2, 2, "click <object>");
  c.op = ScriptOp::Click;
  c.object = objectRef(w[1]);
}

// The steps build on each other: the class gives the operation, the operation's argument kind
// decides how many words are right, and only then can the argument be converted and checked
// against its range.
void parseCall(ScriptCommand& c, const std::vector<std::string>& w, const ParseContext&) {
  argCount(w, 3, 4, "call <object> <Class>.<operation> [argument]");
  c.op = ScriptOp::Call;
  c.object = objectRef(w[1]);
  classMember(c, w[2]);
  c.operation = c.cls->findOp(c.member);
  if (!c.operation) bad("class " + c.className + " has no operation '" + c.member + "'");
  if (c.operation->arg == ValueKind::None && w.size() == 4) bad(c.className + "." + c.member + " takes no argument");
  if (c.operation->arg != ValueKind::None) {
    if (w.size() != 4) bad(c.className + "." + c.member + " takes a " + kindName(c.operation->arg) + " argument");
    c.value = valueOf(c.operation->arg, w[3]);
    checkRange(c.operation->range, c.className + "." + c.member, w[3]);
  }
}

std::optional<TransformPart> transformPart(const std::string& w) {
  if (w == "position") return TransformPart::Position;
  if (w == "rotation") return TransformPart::Rotation;
  return std::nullopt;
}

// The number of words picks the form: three name an object and what to read from it, two name a
// static.
void parseGet(ScriptCommand& c, const std::vector<std::string>& w, const ParseContext&) {
  argCount(w, 2, 3, "get <object> <Class>.<field>  or  get <object> position|rotation  or  get <Class>.<static>");
  c.op = ScriptOp::Get;
  c.subject = joinFrom(w, 1);
  if (w.size() == 3) {
    c.object = objectRef(w[1]);
    // Assigns and tests at once. For position or rotation the command is complete here and its
    // class and field stay unset; otherwise c.transform is empty and the word must be Class.field.
    if ((c.transform = transformPart(w[2]))) return;
    classMember(c, w[2]);
    needField(c, false);
  } else {
    classMember(c, w[1]);
    needStatic(c, false);
  }
}

// Four words set a field on an object, three set a static of a class. The value is converted to
// the member's own kind here, so a wrong type is an error of the script line and not of the run.
void parseSet(ScriptCommand& c, const std::vector<std::string>& w, const ParseContext&) {
  argCount(w, 3, 4, "set <object> <Class>.<field> <value>  or  set <Class>.<static> <value>");
  c.op = ScriptOp::Set;
  if (w.size() == 4) {
    c.object = objectRef(w[1]);
    classMember(c, w[2]);
    needField(c, true);
    c.value = valueOf(c.field->kind, w[3]);
    checkRange(c.field->range, c.className + "." + c.member, w[3]);
  } else {
    classMember(c, w[1]);
    needStatic(c, true);
    c.value = valueOf(c.stat->kind, w[2]);
  }
}

// "<op> <value>" or "~= <value> <tolerance>" after what an expect reads.
void expectedValue(ScriptCommand& c, const std::vector<std::string>& w, size_t at, ValueKind kind) {
  if (w[at] == "~=") {
    if (w.size() != at + 3) bad("usage: expect ... ~= <value> <tolerance>");
    if (kind != ValueKind::Int && kind != ValueKind::Float && kind != ValueKind::Vec2 && kind != ValueKind::Vec3)
      bad("~= compares numbers and vectors, not " + std::string(kindName(kind)) + " values");
    c.compare = Compare::Near;
    c.expected = w[at + 1];
    c.tolerance = realNumber(w[at + 2], "a tolerance", 0.0, 1e9);
    // Vectors are parsed as a whole, other kinds as one number kept within about the range of a
    // float. The text is stored either way.
    if (kind == ValueKind::Vec2 || kind == ValueKind::Vec3) valueOf(kind, c.expected);
    else if (!readReal(c.expected, -3.4e38, 3.4e38)) bad("'" + c.expected + "' is not a number");
    return;
  }
  if (w.size() != at + 2) bad("usage: expect ... <op> <value>");
  c.compare = compareOp(w[at]);
  c.expected = w[at + 1];
  checkExpected(kind, c.compare, c.expected);
}

// Tries the forms in a fixed order. The words log, active, exists, enabled and prefs come first,
// so an object with one of these names has to be written another way, for instance as a path.
void parseExpect(ScriptCommand& c, const std::vector<std::string>& w, const ParseContext&) {
  if (w.size() < 2) bad("usage: expect ...");
  c.op = ScriptOp::Expect;
  const std::string& on = w[1];
  if (on == "log") {
    argCount(w, 3, 3, "expect log \"<text>\"");
    c.expect = ExpectOn::Log;
    c.word = w[2];
    if (c.word.empty()) bad("expect log needs a text");
  } else if (on == "active" || on == "exists") {
    argCount(w, 4, 4, "expect active|exists <object> true|false");
    c.expect = on == "active" ? ExpectOn::Active : ExpectOn::Exists;
    c.object = objectRef(w[2]);
    c.flag = truth(w[3], "the expected state");
  } else if (on == "enabled") {
    argCount(w, 5, 5, "expect enabled <object> <Class> true|false");
    c.expect = ExpectOn::Enabled;
    c.object = objectRef(w[2]);
    c.className = w[3];
    c.cls = &classNamed(w[3]);
    c.flag = truth(w[4], "the expected state");
  } else if (on == "prefs") {
    argCount(w, 5, 5, "expect prefs <key> <op> <value>");
    c.expect = ExpectOn::Prefs;
    c.word = w[2];
    c.compare = compareOp(w[3]);
    // The type of a stored preference is not known from the line, so the expected value is kept as
    // text without a check.
    c.expected = w[4];
  } else if (w.size() >= 5 && transformPart(w[2])) {
    c.expect = ExpectOn::Transform;
    c.object = objectRef(w[1]);
    c.transform = transformPart(w[2]);
    expectedValue(c, w, 3, ValueKind::Vec3);
  } else if (w.size() == 5 || (w.size() == 6 && w[3] == "~=")) {
    c.expect = ExpectOn::Field;
    c.object = objectRef(w[1]);
    classMember(c, w[2]);
    needField(c, false);
    expectedValue(c, w, 3, c.field->kind);
  } else if (w.size() == 4) {
    c.expect = ExpectOn::Static;
    classMember(c, w[1]);
    needStatic(c, false);
    c.compare = compareOp(w[2]);
    c.expected = w[3];
    checkExpected(c.stat->kind, c.compare, c.expected);
  } else {
    bad("usage: expect <object> <Class>.<field> <op> <value>, expect <object> position|rotation <op> <value>, "
        "expect <Class>.<static> <op> <value>, expect prefs|active|exists|enabled|log ...");
  }
}

void parsePrefs(ScriptCommand& c, const std::vector<std::string>& w, const ParseContext&) {
  if (w.size() < 2) bad("usage: prefs set|get|delete|clear|save ...");
  const std::string& sub = w[1];
  if (sub == "set") {
    argCount(w, 5, 5, "prefs set int|float|string <key> <value>");
    c.op = ScriptOp::PrefsSet;
    c.word = w[3];
    if (w[2] == "int") { c.prefsType = PrefsType::Int; c.value = valueOf(ValueKind::Int, w[4]); }
    else if (w[2] == "float") { c.prefsType = PrefsType::Float; c.value = valueOf(ValueKind::Float, w[4]); }
    else if (w[2] == "string") { c.prefsType = PrefsType::String; c.value = Value{w[4]}; }
    else bad("a preference is int, float or string, not '" + w[2] + "'");
  } else if (sub == "get" || sub == "delete") {
    argCount(w, 3, 3, "prefs get|delete <key>");
    c.op = sub == "get" ? ScriptOp::PrefsGet : ScriptOp::PrefsDelete;
    c.word = w[2];
    c.subject = "prefs " + w[2];
  } else if (sub == "clear" || sub == "save") {
    argCount(w, 2, 2, "prefs clear|save");
    c.op = sub == "clear" ? ScriptOp::PrefsClear : ScriptOp::PrefsSave;
  } else {
    bad("usage: prefs set|get|delete|clear|save ...");
  }
}

// Both forms have three words, so a wrong count and an unknown second word get the same usage
// message. An advance may be negative, which moves the clock back.
void parseClock(ScriptCommand& c, const std::vector<std::string>& w, const ParseContext&) {
  if (w.size() == 3 && w[1] == "set") {
    c.op = ScriptOp::ClockSet;
    auto d = DeviceClock::parse(w[2]);
    if (!d) bad("'" + w[2] + "' is not a local time like 2026-01-31T18:30:00");
    c.date = *d;
  } else if (w.size() == 3 && w[1] == "advance") {
    c.op = ScriptOp::ClockAdvance;
    c.number = realNumber(w[2], "seconds", -kMaxClockStep, kMaxClockStep);
  } else {
    bad("usage: clock set <YYYY-MM-DDTHH:MM:SS>  or  clock advance <seconds>");
  }
}

void parseAds(ScriptCommand& c, const std::vector<std::string>& w, const ParseContext&) {
  argCount(w, 2, 2, "ads online|offline|slow|close");
  // "close" is an action, not a network mode, so it is picked out before the word is tried as a
  // mode.
  if (w[1] == "close") {
    c.op = ScriptOp::AdsClose;
  } else if (parseAdReadiness(w[1])) {
    c.op = ScriptOp::AdsReadiness;
    c.word = w[1];
  } else {
    bad("usage: ads online|offline|slow|close");
  }
}

// What a window's minimise / restore and focus changes tell the game.
void parseApp(ScriptCommand& c, const std::vector<std::string>& w, const ParseContext&) {
  if (w.size() == 2 && (w[1] == "pause" || w[1] == "resume" || w[1] == "focus" || w[1] == "unfocus")) {
    c.op = ScriptOp::App;
    c.word = w[1];
  } else {
    bad("usage: app pause|resume|focus|unfocus");
  }
}

void parseScreenshot(ScriptCommand& c, const std::vector<std::string>& w, const ParseContext& ctx) {
  argCount(w, 2, 2, "screenshot <file.png>");
  c.op = ScriptOp::Screenshot;
  c.word = w[1];
  // Refused while parsing, so a headless run gets the error with the line number along with the
  // script's other mistakes.
  if (!ctx.hasWindow) bad("screenshot needs a window; this run is headless");
}

// The replay lines (docs/automation.md, "Replays").
void parseStart(ScriptCommand& c, const std::vector<std::string>& w, const ParseContext&) {
  const char* usage =
      "start <scene> seed <n> [mission <n>] [autoplay [plan <name>]] [mousetouch] [controls <name>] [ads <mode>] "
      "[gameclock]";
  argCount(w, 4, 16, usage);
  c.op = ScriptOp::Start;
  c.word = w[1];
  if (!SceneRegistry::get().byName(w[1])) bad("no scene '" + w[1] + "'");
  if (w[2] != "seed") bad(std::string("usage: ") + usage);
  // Signed, because the replay recorder writes its unsigned seed as a signed number, so a very
  // large seed comes in with a minus sign.
  c.count = wholeNumber(w[3], "a seed", LONG_MIN, LONG_MAX);
  size_t i = 4;
  // Looking one word ahead keeps w[i + 1] inside the list. A last word "mission" without its
  // number is not taken, and the check at the end reports it.
  if (i + 1 < w.size() && w[i] == "mission") {
    c.id = static_cast<int>(wholeNumber(w[i + 1], "a mission number", 1, 10));
    i += 2;
  }
  if (i < w.size() && w[i] == "autoplay") {
    c.flag = true;
    ++i;
  }
  // A plan counts only after autoplay; without it the word stays unread and the line fails.
  if (c.flag && i + 1 < w.size() && w[i] == "plan") {
    const auto& plans = appHooks().autoplayPlans;
    if (std::find(plans.begin(), plans.end(), w[i + 1]) == plans.end()) bad("no bot plan '" + w[i + 1] + "'");
    c.plan = w[i + 1];
    i += 2;
  }
  if (i < w.size() && w[i] == "mousetouch") {
    c.down = true;
    ++i;
  }
  if (i + 1 < w.size() && w[i] == "controls") {
    if (w[i + 1] != "desktop" && w[i + 1] != "touch" && w[i + 1] != "default") bad("no controls '" + w[i + 1] + "'");
    c.controls = w[i + 1];
    i += 2;
  }
  if (i + 1 < w.size() && w[i] == "ads") {
    if (!parseAdReadiness(w[i + 1])) bad("no advert network mode '" + w[i + 1] + "'");
    c.ads = w[i + 1];
    i += 2;
  }
  if (i < w.size() && w[i] == "gameclock") {
    c.gameClock = true;
    ++i;
  }
  // Catches everything the steps above left over: unknown words, missing values and wrong order.
  // In "start Main seed 5 mousetouch autoplay" i stops at 5 of 6 words, because autoplay was
  // looked for before mousetouch.
  if (i != w.size()) bad(std::string("usage: ") + usage);
}

void parseStep(ScriptCommand& c, const std::vector<std::string>& w, const ParseContext&) {
  argCount(w, 2, 2, "step <seconds>");
  c.op = ScriptOp::Step;
  // The range here includes 0, and the test after it turns that away: a step of no time is not a
  // frame.
  c.number = realNumber(w[1], "seconds", 0.0, 60.0);
  // A window's first frame can take a while (the navigation mesh is built in it).
  if (!(c.number > 0 && c.number <= 60)) bad("a frame lasts more than 0 and at most 60 seconds");
}

void parseScroll(ScriptCommand& c, const std::vector<std::string>& w, const ParseContext&) {
  argCount(w, 2, 2, "scroll <steps>");
  c.op = ScriptOp::Scroll;
  c.number = realNumber(w[1], "wheel steps", -kMaxAxisValue, kMaxAxisValue);
}

void parseCheckpoint(ScriptCommand& c, const std::vector<std::string>& w, const ParseContext&) {
  argCount(w, 3, 3, "checkpoint <frame> <16 hex digits>");
  c.op = ScriptOp::Checkpoint;
  c.count = wholeNumber(w[1], "a frame number", 0, LONG_MAX);
  c.word = w[2];
  // Matches what digestText() writes: always 16 characters, padded with zeros, in lower case.
  // Capital letters are refused.
  if (w[2].size() != 16 || w[2].find_first_not_of("0123456789abcdef") != std::string::npos)
    bad("'" + w[2] + "' is not a state of 16 hex digits");
}

using LineParser = void (*)(ScriptCommand&, const std::vector<std::string>&, const ParseContext&);

// Every command by its first word.
constexpr std::pair<std::string_view, LineParser> kCommands[] = {
    {"load", parseLoad},
    {"frames", parseFrames},
    {"seconds", parseSeconds},
    {"key", parseKeyHoldRelease},
    {"hold", parseKeyHoldRelease},
    {"release", parseKeyHoldRelease},
    {"axis", parseAxis},
    {"touch", parseTouch},
    {"mouse", parseMouse},
    {"mousebutton", parseMouseButton},
    {"click", parseClick},
    {"call", parseCall},
    {"get", parseGet},
    {"set", parseSet},
    {"expect", parseExpect},
    {"prefs", parsePrefs},
    {"clock", parseClock},
    {"ads", parseAds},
    {"app", parseApp},
    {"screenshot", parseScreenshot},
    {"start", parseStart},
    {"step", parseStep},
    {"scroll", parseScroll},
    {"checkpoint", parseCheckpoint},
};

// Looks the first word up in the table and runs its parser. The list must not be empty, since w[0]
// is read without a test; parseScript() skips such lines.
void parseLine(ScriptCommand& c, const std::vector<std::string>& w, const ParseContext& ctx) {
  for (const auto& [name, parse] : kCommands)
    if (w[0] == name) return parse(c, w, ctx);
  bad("unknown command '" + w[0] + "'");
}

// Also takes off the '\r' that getline leaves on lines ending in "\r\n". Text of nothing but white
// space gives an empty string.
std::string trim(const std::string& s) {
  auto space = [](char ch) { return std::isspace(static_cast<unsigned char>(ch)) != 0; };
  size_t a = 0, b = s.size();
  while (a < b && space(s[a])) ++a;
  while (b > a && space(s[b - 1])) --b;
  return s.substr(a, b - a);
}

}  // namespace

// Reads the whole script even when lines fail, so one pass reports every bad line. Commands from
// the good lines are returned as well, so a caller has to look at errors before it runs them.
ParsedScript parseScript(const std::string& text, const ParseContext& ctx) {
  ParsedScript out;
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    // Counts every line, blank ones and comments too, so the numbers match those an editor shows.
    ++lineNo;
    // Editors on some systems start a file with a byte-order mark.
    if (lineNo == 1 && raw.rfind("\xEF\xBB\xBF", 0) == 0) raw.erase(0, 3);
    std::string line = trim(raw);
    // '#' starts a comment only at the front of a line: "#tag" names objects.
    if (line.empty() || line[0] == '#') continue;
    ScriptCommand c;
    c.line = lineNo;
    c.text = line;
    std::string why;
    auto words = splitScriptLine(line, why);
    if (!words) {
      out.errors.push_back({lineNo, line, why});
      continue;
    }
    if (words->empty()) continue;
    try {
      parseLine(c, *words, ctx);
      // Reached only when the parser did not throw, so a half-filled command never gets into the
      // list.
      out.commands.push_back(std::move(c));
    } catch (const Bad& b) {
      out.errors.push_back({lineNo, line, b.message});
    }
  }
  return out;
}

}  // namespace zv
