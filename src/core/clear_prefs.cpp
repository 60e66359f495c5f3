/*
 * The clear operation wipes all stored preferences at once, without asking.
 */
#include "core/clear_prefs.hpp"

#include "platform/engine/engine.hpp"
#include "platform/object/register.hpp"

void ClearPrefs::clear() { zv::prefs().deleteAll(); }

ZV_REGISTER(ClearPrefs) { b.op("clear", &ClearPrefs::clear); }
