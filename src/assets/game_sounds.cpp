/*
 * Turns a clip name into audio through one table of names, lengths and generator functions.
 * Lookups go through a cache: the first request for a name stores a clip that knows its length but
 * defers its samples, and later requests share that clip. A lookup hook installed during static
 * initialisation sends the engine's own name lookups along the same path.
 */
#include "assets/game_sounds.hpp"

#include <cstdint>
#include <functional>
#include <map>

#include "assets/city_sounds.hpp"
#include "assets/music_and_jingles.hpp"
#include "assets/rifle_sounds.hpp"
#include "platform/engine/engine.hpp"
#include "platform/audio/named_clips.hpp"
#include "platform/audio/synth.hpp"

namespace zv {

namespace {

using namespace synth;
using namespace sounds;

struct Recipe {
  const char* name;
  double seconds;
  Samples (*make)(Noise&);
};

const Recipe kRecipes[] = {
    {"RifleShot", 1.40, rifleShot},
    {"BoltStart", 0.35, boltStart},
    {"BoltEnd", 0.30, boltEnd},
    {"ReloadStart", 0.60, reloadStart},
    {"ReloadEnd", 0.50, reloadEnd},
    {"Aim", 0.40, aim},
    {"EnemyGunfire", 2.00, enemyGunfire},
    {"ButtonClick", 0.08, buttonClick},
    {"BulletHit", 0.25, bulletHit},
    {"BulletImpact", 0.40, bulletImpact},
    {"CrowdCrying", 4.00, crowdCrying},
    {"CarExplosion", 3.00, carExplosion},
    {"MissionComplete", 2.40, missionComplete},
    {"MissionFailed", 2.20, missionFailed},
    {"MenuMusic", 8.00, menuMusic},
    {"CityAmbience", 10.00, cityAmbience},
};

const Recipe* recipe(std::string_view name) {
  for (const Recipe& r : kRecipes)
    if (name == r.name) return &r;
  return nullptr;
}

uint64_t seedFor(std::string_view name) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a: a fixed seed per clip name
  // The cast keeps bytes above 127 from being sign-extended into the upper bits of the hash where
  // `char` is signed.
  for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return h;
}

std::map<std::string, AudioClipRef, std::less<>>& cache() {
  // Being local to the function, the map is built on first use, so a lookup made during static
  // initialisation still finds it ready.
  static std::map<std::string, AudioClipRef, std::less<>> c;
  return c;
}

// Sources, the music manager and scripts that name a clip get it from here.
const bool kInstalled = [] {
  setClipLookup(&SynthClips::get);
  return true;
}();


Samples synthesise(const Recipe& r) {
  // Each synthesis starts its own noise from the name's seed, so the order in which clips are
  // first heard cannot change their samples.
  Noise noise(seedFor(r.name));
  Samples s = r.make(noise);
  // Cuts or pads with silence to the table's length, which a deferred clip has already announced:
  // 2.20 s at 48 kHz is 105600 frames.
  s.resize(framesFor(r.seconds), 0.0f);
  return s;
}

}  // namespace

// Synthesises at once and bypasses the cache; an unknown name gives null without a warning.
AudioClipRef SynthClips::make(std::string_view name) {
  const Recipe* r = recipe(name);
  if (!r) return nullptr;
  return makeClip(std::string(name), synthesise(*r), kSampleRate);
}

AudioClipRef SynthClips::get(std::string_view name) {
  auto& c = cache();
  if (auto it = c.find(name); it != c.end()) return it->second;
  const Recipe* r = recipe(name);
  // The length is the table's; the samples are synthesised when first heard.
  AudioClipRef clip =
      r ? makeClipFromRecipe(std::string(name), framesFor(r->seconds), kSampleRate, [r] { return synthesise(*r); })
        : nullptr;
  // A failed name is not cached, so each further request for it searches the table and warns
  // again; without a running engine it just returns null.
  if (!clip) {
    if (Engine* e = Engine::currentOrNull()) e->log().warning("No sound named '" + std::string(name) + "'.");
    return nullptr;
  }
  c.emplace(std::string(name), clip);
  return clip;
}

const std::vector<std::string>& SynthClips::names() {
  static const std::vector<std::string> all = [] {
    std::vector<std::string> v;
    for (const Recipe& r : kRecipes) v.emplace_back(r.name);
    return v;
  }();
  return all;
}

double SynthClips::documentedLength(std::string_view name) {
  const Recipe* r = recipe(name);
  return r ? r->seconds : 0.0;
}

void SynthClips::warmUp() {
  // Getting a clip only registers it; asking for its samples is what forces the synthesis.
  for (const std::string& n : names())
    if (AudioClipRef c = get(n)) c->samples();
}

}  // namespace zv
