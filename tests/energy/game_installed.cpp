// This suite loads the game's own scenes.
#include "support/game_installed.hpp"

ZV_SUITE_INSTALLS_GAME();
