/*
 * Looks an operation up by name on each live component and calls it, adding up the receivers while
 * walking up or down the object tree.
 */
#include "platform/schedule/messages.hpp"

#include "platform/object/game_object.hpp"

namespace zv {

int sendMessage(GameObject& obj, std::string_view op, const Value& arg) {
  if (!obj.activeInHierarchy() || obj.destroyed()) return 0;
  int n = 0;
  // Index loop: a receiver may add components.
  for (size_t i = 0; i < obj.components().size(); ++i) {
    Component* c = obj.components()[i].get();
    if (!c->alive()) continue;
    if (const OpInfo* info = c->classInfo().findOp(op)) {
      info->call(*c, arg);
      ++n;
    }
  }
  return n;
}

int sendMessageUpwards(GameObject& obj, std::string_view op, const Value& arg) {
  int n = 0;
  Ref<GameObject> cur(&obj);
  while (GameObject* g = cur.get()) {
    n += sendMessage(*g, op, arg);
    // The climb ends here if a receiver has left this object no longer alive.
    cur.reset(g->alive() ? g->parent() : nullptr);
  }
  return n;
}

int broadcastMessage(GameObject& obj, std::string_view op, const Value& arg) {
  int n = sendMessage(obj, op, arg);
  // Copied into Refs, because a receiver may add or destroy children during the walk.
  std::vector<Ref<GameObject>> kids(obj.children().begin(), obj.children().end());
  for (auto& k : kids)
    if (GameObject* g = k.get()) n += broadcastMessage(*g, op, arg);
  return n;
}

}  // namespace zv
