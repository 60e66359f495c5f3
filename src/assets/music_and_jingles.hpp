// The interface's sounds: the button tick, the bright jingle of a mission
// won, the falling phrase of a mission lost, and the menu's music loop.
#pragma once

#include "platform/audio/synth.hpp"

namespace zv::sounds {

synth::Samples buttonClick(synth::Noise& n);
synth::Samples missionComplete(synth::Noise& n);
synth::Samples missionFailed(synth::Noise& n);
synth::Samples menuMusic(synth::Noise& n);

}  // namespace zv::sounds
