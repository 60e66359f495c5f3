/*
 * Raises the crowd alarm when a bullet or the mission 7 target enters the sphere volume, and
 * answers it by turning the listed bystanders into runners. The contact handler only sets ishit;
 * update does the turning. Patrol walkers read the same flag through the static instance.
 */
#include "actors/audiences_archive.hpp"

#include "actors/audience.hpp"
#include "actors/npc_move.hpp"
#include "core/game_keys.hpp"
#include "enemies/eney.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/object/register.hpp"
#include "platform/object/statics.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/collider.hpp"

zv::Ref<AudiencesArchive> AudiencesArchive::instance;

void AudiencesArchive::start() {
  instance = this;
  ishit = false;
  audcrysnd = getComponent<zv::AudioSource>();
  volume_ = getComponent<zv::SphereCollider>();
}

void AudiencesArchive::onTriggerEnter(zv::Collider& other) {
  // Contacts reach us only through the volume; once it is off, later
  // arrivals queued in the same physics step find no volume either.
  zv::SphereCollider* volume = volume_.get();
  if (!volume || !volume->enabled()) return;
  const std::string& tag = other.gameObject().tag();
  if (tag == tags::Bullet) {
    ishit = true;
    eney::shot += 1;
    // Switching the volume off makes the guard above turn away further contacts at once, whenever
    // the destroy takes effect.
    volume->setEnabled(false);
    world().destroy(*volume);
    if (zv::AudioSource* cry = audcrysnd.get()) cry->play();
  } else if (tag == tags::target(7)) {  // the bomber reached the gathering
    ishit = true;
    volume->setEnabled(false);
  }
}

void AudiencesArchive::update() {
  // The alarm stays raised for the walkers that keep reading it, so once is what prevents a second
  // NPCMove per person.
  if (!ishit || once) return;
  for (const zv::Ref<zv::GameObject>& entry : audiencearchive) {
    zv::GameObject* person = entry.get();
    if (!person) continue;
    // The patrol is disabled rather than removed because NPCMove still passes contacts on to it.
    if (Audience* walker = person->getComponent<Audience>()) walker->setEnabled(false);
    person->addComponent<NPCMove>();
  }
  once = true;
}

ZV_REGISTER(AudiencesArchive) {
  b.field("ishit", &AudiencesArchive::ishit);
  b.field("once", &AudiencesArchive::once);
  b.field("audcrysnd", &AudiencesArchive::audcrysnd);
  b.staticField("instance", &AudiencesArchive::instance);
}

ZV_STATIC_RESET { AudiencesArchive::instance = nullptr; }
