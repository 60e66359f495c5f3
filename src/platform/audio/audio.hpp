// Sound: clips, sources on scene objects, the listener, one-shots at a point,
// the music manager with its stored settings, and the game's synthesised
// clips, all mixed by one engine-wide device (SDL in a window run; a silent
// device with the same timing headless). Game code includes this header.
//
//   auto& shot = obj.addComponent<zv::AudioSource>();
//   shot.clip = zv::SynthClips::get("RifleShot");
//   shot.play();                       // isPlaying() for 1.4 s / pitch
//   zv::playClipAtPoint(zv::SynthClips::get("BulletHit"), hitPoint);
#pragma once

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_device.hpp"
#include "platform/audio/audio_manager.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/audio/synth_clips.hpp"
