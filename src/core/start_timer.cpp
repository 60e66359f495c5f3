/*
 * Raises a static flag in awake; destroying the object leaves it up, and the static reset lowers
 * it.
 */
#include "core/start_timer.hpp"

#include "platform/object/register.hpp"
#include "platform/object/statics.hpp"

bool StartTimer::starttime = false;

void StartTimer::awake() { starttime = true; }

ZV_REGISTER(StartTimer) { b.staticField("starttime", &StartTimer::starttime); }

ZV_STATIC_RESET { StartTimer::starttime = false; }
