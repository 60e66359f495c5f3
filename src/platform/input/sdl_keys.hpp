// SDL scancodes to our keys (window builds only).
#pragma once

#include <SDL_scancode.h>

#include "platform/input/keys.hpp"

namespace zv {
Key keyFromSdl(SDL_Scancode sc);
}
