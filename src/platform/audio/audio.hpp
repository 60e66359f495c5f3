// Sound: clips, sources on scene objects, the listener, one-shots at a point,
// the music manager with its stored settings, clips by name, and the
// synthesis primitives sounds are made with, all mixed by one engine-wide
// device (SDL in a window run; a silent device with the same timing
// headless). Game code includes this header.
//
//   auto& speaker = obj.addComponent<zv::AudioSource>();
//   speaker.clip = zv::clipByName("Chime");
//   speaker.play();                    // isPlaying() for the clip's length / pitch
//   zv::playClipAtPoint(zv::clipByName("Thud"), hitPoint);
#pragma once

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_device.hpp"
#include "platform/audio/audio_manager.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/audio/named_clips.hpp"
#include "platform/audio/synth.hpp"
