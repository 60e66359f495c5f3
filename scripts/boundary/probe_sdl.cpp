// A game file that reaches for SDL directly: it must not compile.
#include <SDL.h>

int probeSdl() { return SDL_GetTicks() > 0; }
