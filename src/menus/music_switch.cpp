/*
 * Keeps the sounding music, the stored switch and the visible button in step. Start brings sound
 * and buttons into line with the stored value; the two button operations then change all three
 * together, so the next start finds the state the player left.
 */
#include "menus/music_switch.hpp"

#include <string>

#include "core/game_keys.hpp"
#include "core/screen_helpers.hpp"
#include "platform/engine/engine.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/object/register.hpp"

void MusicHandler::start() {
  // A snapshot only: MusicOn and MusicOff write the key and leave this field as it was read here.
  music = keys::Music.get();
  zv::log().info(std::to_string(music));
  if (music == 1) {
    playSound(mainmusic);
    show(musicbtnon, false);
    show(musicbtnoff, true);
  } else if (music == 0) {
    stopSound(mainmusic.get());
    show(musicbtnoff, false);
    show(musicbtnon, true);
  }
  // Any other stored value leaves the buttons as the scene placed them.
}

void MusicHandler::MusicOn() {
  playSound(mainmusic);
  keys::Music.set(1);
  show(musicbtnon, false);
  show(musicbtnoff, true);
}

void MusicHandler::MusicOff() {
  stopSound(mainmusic.get());
  keys::Music.set(0);
  show(musicbtnoff, false);
  show(musicbtnon, true);
}

ZV_REGISTER(MusicHandler) {
  b.op("MusicOn", &MusicHandler::MusicOn);
  b.op("MusicOff", &MusicHandler::MusicOff);
  b.field("music", &MusicHandler::music);
  b.field("musicbtnon", &MusicHandler::musicbtnon);
  b.field("musicbtnoff", &MusicHandler::musicbtnoff);
}
