/*
 * Forwards a component's questions to its owning object and that object's world; owner_ must be
 * set first, as nothing here checks it.
 */
#include "platform/object/component.hpp"

#include "platform/object/game_object.hpp"
#include "platform/object/world.hpp"

namespace zv {

Transform& Component::transform() const { return owner_->transform(); }
World& Component::world() const { return owner_->world(); }
Engine& Component::engine() const { return owner_->world().engine(); }
const std::string& Component::name() const { return owner_->name(); }
const std::string& Component::tag() const { return owner_->tag(); }
bool Component::compareTag(std::string_view t) const { return owner_->compareTag(t); }

bool Component::isActiveAndEnabled() const { return enabled_ && !destroyed_ && owner_->activeInHierarchy(); }

void Component::setEnabled(bool on) {
  if (enabled_ == on || destroyed_) return;
  // Stored before the world is told, so isActiveAndEnabled() already reflects the new flag during
  // that call.
  enabled_ = on;
  owner_->world().componentEnabledChanged(*this, on);
}

}  // namespace zv
