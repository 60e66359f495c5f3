// Small show/hide and label helpers shared by the mission core's classes.
// Every helper skips an empty reference, so a screen without that element
// simply goes without it.
#pragma once

#include <string>
#include <string_view>

#include "platform/object/game_object.hpp"
#include "platform/object/ref.hpp"

namespace zv {
class AudioSource;
class Button;
class Text;
}  // namespace zv

void show(const zv::Ref<zv::GameObject>& obj, bool on);
void showButton(const zv::Ref<zv::Button>& b, bool on);
void setText(const zv::Ref<zv::Text>& label, std::string_view text);
// Shows or hides a UI layer (the Canvas on the object) without hiding the object.
void setUiLayer(zv::GameObject* obj, bool on);
// Hides the images of children 0 to `last` (inclusive) of a row such as the
// energy bars or the ammunition icons; a negative `last` hides none. The
// children stay active, so a refill only has to enable an image again.
void hideRowImages(zv::GameObject* row, int last);
void playSound(const zv::Ref<zv::AudioSource>& s);
void stopSound(zv::AudioSource* s);
// Sets the volume of the sound source on `obj`, if it has one.
void setVolume(zv::GameObject& obj, float volume);
