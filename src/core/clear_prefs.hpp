// The clear-all button: returns the game to its fresh-install state.
#pragma once

#include "platform/object/component.hpp"

class ClearPrefs : public zv::Component {
  ZV_COMPONENT(ClearPrefs)
 public:
  void clear();
};
