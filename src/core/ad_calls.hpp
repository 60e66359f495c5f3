// Fire-and-forget calls from the mission screens to the ad manager. The call
// goes by operation name to the run's ad manager; with no ad manager in the
// run, or one that does not offer the operation, nothing happens.
#pragma once

#include <string_view>

namespace zv {
class GameObject;
}

void askAdManager(std::string_view op);
// Calls an operation by name on the object a last-instance static names;
// an empty static (never set, or its object gone) does nothing.
void callOn(zv::GameObject* target, std::string_view op);
