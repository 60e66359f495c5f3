// Marks the briefing panel's object; it has no behaviour of its own.
#pragma once

#include "platform/object/component.hpp"

class InstructionsPanel : public zv::Component {
  ZV_COMPONENT(InstructionsPanel)
};
