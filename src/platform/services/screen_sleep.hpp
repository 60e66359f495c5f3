// Whether the screen may dim and sleep while the game runs. In a window this
// is the desktop's screen saver; headless only the setting is kept.
#pragma once

namespace zv {

enum class SleepTimeout { SystemSetting, NeverSleep };

void setSleepTimeout(SleepTimeout t);
SleepTimeout sleepTimeout();

}  // namespace zv
