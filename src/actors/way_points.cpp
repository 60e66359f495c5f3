/*
 * Registers the debug radius under its name with the object system.
 */
#include "actors/way_points.hpp"

#include "platform/object/register.hpp"

ZV_REGISTER(WayPoints) { b.field("debugdrawradius", &WayPoints::debugdrawradius); }
