#include "platform/services/screen_sleep.hpp"

#include <SDL.h>

namespace zv {

namespace {
SleepTimeout g_timeout = SleepTimeout::SystemSetting;
}

void setSleepTimeout(SleepTimeout t) {
  g_timeout = t;
  // Without a video subsystem (headless) there is no screen saver to switch.
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
  if (t == SleepTimeout::NeverSleep) SDL_DisableScreenSaver();
  else SDL_EnableScreenSaver();
}

SleepTimeout sleepTimeout() { return g_timeout; }

}  // namespace zv
