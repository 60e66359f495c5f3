/*
 * Registers the TriggerLog component under its name, in one source file.
 */
#include "physics_fixture.hpp"

ZV_REGISTER_AS(phystest::TriggerLog, "TriggerLog") {}
