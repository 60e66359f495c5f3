/*
 * Blows a car up on its first bullet contact, with a sound and an explosion, then counts the hit
 * and destroys the car. The total is a static of SaveScore, while the colour counters belong to
 * its current instance.
 */
#include "actors/car_hit_counter.hpp"

#include "core/game_keys.hpp"
#include "core/save_score.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/object/register.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/collider.hpp"

void Carhhitcounter::start() {
  if (zv::GameObject* g = world().find(names::CarExplosionSound)) carexplosnsnd = g->getComponent<zv::AudioSource>();
}

void Carhhitcounter::countHit(CarColour colour) {
  SaveScore::carhitscore += 1;
  SaveScore* score = SaveScore::ins.get();
  // Without an instance the total has still gone up; only the colour counter is skipped.
  if (!score) return;
  switch (colour) {
    case CarColour::Black: ++score->blackhit; break;
    case CarColour::Red: ++score->redhit; break;
    case CarColour::Yellow: ++score->yellowhit; break;
    case CarColour::Blue: ++score->bluehit; break;
    case CarColour::White: ++score->whitehit; break;
    case CarColour::Brown: ++score->brownhit; break;
    case CarColour::Grey: ++score->greyhit; break;
    // A car with no colour set counts towards the total alone.
    case CarColour::None: break;
  }
}

void Carhhitcounter::onTriggerEnter(zv::Collider& other) {
  if (other.gameObject().tag() != tags::Bullet) return;
  // A second collider of the same bullet in the same step finds the car gone.
  if (blown_) return;
  blown_ = true;
  if (zv::AudioSource* snd = carexplosnsnd.get()) snd->play();
  // The explosion is an object of its own with a 3 second life, so it stays when the car is
  // destroyed below.
  if (explosion)
    if (zv::GameObject* copy = world().instantiate(explosion, transform().position(), zv::kIdentity))
      world().destroy(*copy, 3.0f);
  countHit(colour);
  world().destroy(gameObject());
}

ZV_REGISTER(Carhhitcounter) {
  b.field("carexplosnsnd", &Carhhitcounter::carexplosnsnd);
  b.field("colour", &Carhhitcounter::colour);
}
