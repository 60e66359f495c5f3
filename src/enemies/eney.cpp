/*
 * Stores, registers and resets the count of gunmen shot.
 */
#include "enemies/eney.hpp"

#include "platform/object/register.hpp"
#include "platform/object/statics.hpp"

int eney::shot = 0;

ZV_REGISTER(eney) { b.staticField("shot", &eney::shot); }

ZV_STATIC_RESET { eney::shot = 0; }
