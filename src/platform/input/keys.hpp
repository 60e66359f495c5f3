// Keyboard keys by the names scripts and the game use ("Space", "A", "F12").
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zv {

enum class Key {
  None,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  Space, Return, Escape, Backspace, Tab,
  LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
  UpArrow, DownArrow, LeftArrow, RightArrow,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Count
};

const char* keyName(Key k);
std::optional<Key> keyFromName(std::string_view name);  // case-sensitive names, "a" also accepted

}  // namespace zv
