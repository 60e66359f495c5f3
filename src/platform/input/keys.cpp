/*
 * Translates between keys and their names through one table indexed by the enum's value. The
 * recorder in Input writes keyName's text, and keyFromName accepts each of those names except
 * "None".
 */
#include "platform/input/keys.hpp"

#include <cctype>

#include "platform/base/assert.hpp"

namespace zv {

static const char* kNames[] = {
    "None", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T",
    "U", "V", "W", "X", "Y", "Z", "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7",
    "Alpha8", "Alpha9", "Space", "Return", "Escape", "Backspace", "Tab", "LeftShift", "RightShift", "LeftControl",
    "RightControl", "LeftAlt", "RightAlt", "UpArrow", "DownArrow", "LeftArrow", "RightArrow", "F1", "F2", "F3",
    "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
// Catches a missing or extra name, but not a wrong order: a key added to the enum needs its name
// at the same place here.
static_assert(sizeof(kNames) / sizeof(kNames[0]) == static_cast<size_t>(Key::Count));

const char* keyName(Key k) {
  ZV_ASSERT(static_cast<int>(k) >= 0 && k < Key::Count, "a key outside the key table");
  return kNames[static_cast<int>(k)];
}

std::optional<Key> keyFromName(std::string_view name) {
  // Starts at 1, so "None" is no key and gives nullopt.
  for (int i = 1; i < static_cast<int>(Key::Count); ++i)
    if (name == kNames[i]) return static_cast<Key>(i);
  // Only lower-case letters get this far, since "D" matched the table: "d" is 'D' - 'A' = 3 past
  // A. The unsigned char cast keeps isalpha defined for negative chars.
  if (name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0])))
    return static_cast<Key>(static_cast<int>(Key::A) + (std::toupper(static_cast<unsigned char>(name[0])) - 'A'));
  if (name.size() == 1 && std::isdigit(static_cast<unsigned char>(name[0])))
    return static_cast<Key>(static_cast<int>(Key::Alpha0) + (name[0] - '0'));
  if (name == "Enter") return Key::Return;
  return std::nullopt;
}

}  // namespace zv
