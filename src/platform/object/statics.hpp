// Run-wide statics of the game live for the whole run and survive scene
// loads. Each owner registers a reset here so tests can start from a fresh
// run with one call.
#pragma once

#include <functional>

namespace zv {

void registerStaticReset(std::function<void()> reset);
void resetAllStatics();

// At namespace scope in a .cpp:  ZV_STATIC_RESET { SaveScore::gameover = false; ... }
#define ZV_STATIC_RESET_IMPL(ID)                                                      \
  static void ZV_CAT(zvReset_, ID)();                                                 \
  [[maybe_unused]] static const bool ZV_CAT(zvResetReg_, ID) =                        \
      (::zv::registerStaticReset(&ZV_CAT(zvReset_, ID)), true);                       \
  static void ZV_CAT(zvReset_, ID)()
#define ZV_STATIC_RESET ZV_STATIC_RESET_IMPL(__COUNTER__)

}  // namespace zv

#ifndef ZV_CAT
#define ZV_CAT_(a, b) a##b
#define ZV_CAT(a, b) ZV_CAT_(a, b)
#endif
