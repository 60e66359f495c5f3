/*
 * Registers the marker components by type; only TargetPatrols also exposes a static reference,
 * which the static reset clears.
 */
#include "actors/crowd_markers.hpp"

#include "platform/object/register.hpp"
#include "platform/object/statics.hpp"

zv::Ref<TargetPatrols> TargetPatrols::instance;

ZV_REGISTER(ChasingAud_L4) {}
ZV_REGISTER(BlastPoint) {}
ZV_REGISTER(A_1) {}
ZV_REGISTER(alert) {}
ZV_REGISTER(TargetPatrols) { b.staticField("instance", &TargetPatrols::instance); }

ZV_STATIC_RESET { TargetPatrols::instance = nullptr; }
