/*
 * Registers the component with no operations or fields.
 */
#include "core/instructions_panel.hpp"

#include "platform/object/register.hpp"

ZV_REGISTER(InstructionsPanel) {}
