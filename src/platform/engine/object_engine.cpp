// The members of Component and World that reach the engine context (the
// scheduler, the clock and the log). They are defined here, beside the Engine,
// so that the object model's folder never includes it.
#include "platform/engine/engine.hpp"
#include "platform/object/component.hpp"
#include "platform/object/game_object.hpp"
#include "platform/object/world.hpp"

namespace zv {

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

void World::stopSequencesOn(GameObject& obj) { engine_.scheduler().stopAllOn(obj); }
void World::stopSequencesOn(Component& c) {
  engine_.scheduler().cancel(c);
  engine_.scheduler().stopAll(c);
}
double World::gameTimeNow() const { return engine_.time().time(); }
void World::logError(const std::string& text) const { engine_.log().error(text); }

}  // namespace zv
