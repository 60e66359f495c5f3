#include "platform/object/component.hpp"

#include "platform/app/engine.hpp"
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
  enabled_ = on;
  owner_->world().componentEnabledChanged(*this, on);
}

bool Component::invoke(std::string_view op, float delay) {
  return engine().scheduler().invoke(*this, op, engine().time().time(), delay);
}
bool Component::invokeAnother(std::string_view op, float delay) {
  return engine().scheduler().invokeAnother(*this, op, engine().time().time(), delay);
}
bool Component::invokeRepeating(std::string_view op, float firstDelay, float rate) {
  return engine().scheduler().invokeRepeating(*this, op, engine().time().time(), firstDelay, rate);
}
void Component::cancelInvoke() { engine().scheduler().cancel(*this); }
void Component::cancelInvoke(std::string_view op) { engine().scheduler().cancel(*this, op); }
bool Component::isInvoking(std::string_view op) const { return engine().scheduler().isInvoking(*this, op); }

void Component::startCoroutine(Task task) {
  if (!owner_->activeInHierarchy()) {
    engine().log().warning("Coroutine couldn't be started because the game object '" + owner_->name() +
                           "' is inactive!");
    return;
  }
  engine().scheduler().start(*this, std::move(task), engine().time().time(), engine().time().unscaledTime());
}
void Component::stopAllCoroutines() { engine().scheduler().stopAll(*this); }

}  // namespace zv
