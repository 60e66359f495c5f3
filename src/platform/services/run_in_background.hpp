// Whether the app asked to keep running while it is in the background. The
// desktop loop never stops for a minimised window, so on the desktop this is
// a record of the request; a phone build would hand it to its platform.
#pragma once

#include "platform/engine/engine.hpp"

namespace zv {

class RunInBackground : public EngineService {
 public:
  explicit RunInBackground(Engine&) {}
  bool requested = false;
};

inline void setRunInBackground(Engine& engine, bool on) { engine.service<RunInBackground>().requested = on; }

}  // namespace zv
