// The sounds of the streets: a crowd crying out in panic (a loop), a car
// blowing up with its falling debris, and the city's ambience below the
// rifle (a loop of far traffic, wind, passing cars, a horn and birds).
#pragma once

#include "platform/audio/synth.hpp"

namespace zv::sounds {

synth::Samples crowdCrying(synth::Noise& n);
synth::Samples carExplosion(synth::Noise& n);
synth::Samples cityAmbience(synth::Noise& n);

}  // namespace zv::sounds
