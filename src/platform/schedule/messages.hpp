// Messages by operation name: every component of an active object whose class
// registers the operation gets the call. No receiver is required.
#pragma once

#include <string_view>

#include "platform/object/value.hpp"

namespace zv {

class GameObject;

// Returns the number of components that received it.
int sendMessage(GameObject& obj, std::string_view op, const Value& arg = {});
// The object, then each of its parents in turn.
int sendMessageUpwards(GameObject& obj, std::string_view op, const Value& arg = {});
// The object and all of its active descendants.
int broadcastMessage(GameObject& obj, std::string_view op, const Value& arg = {});

}  // namespace zv
