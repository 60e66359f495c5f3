// The sounds of the rifles in the game: our rifle's shot with the city's
// echoes, the bolt and the magazine, the scope coming up, the gunmen's far
// bursts, and a bullet striking a body or a wall. Made from the synthesis primitives,
// each from the seeded noise it is given.
#pragma once

#include "platform/audio/synth.hpp"

namespace zv::sounds {

synth::Samples rifleShot(synth::Noise& n);
synth::Samples enemyGunfire(synth::Noise& n);
synth::Samples boltStart(synth::Noise& n);
synth::Samples boltEnd(synth::Noise& n);
synth::Samples reloadStart(synth::Noise& n);
synth::Samples reloadEnd(synth::Noise& n);
synth::Samples aim(synth::Noise& n);
synth::Samples bulletHit(synth::Noise& n);
synth::Samples bulletImpact(synth::Noise& n);

}  // namespace zv::sounds
