#include <string>
#include <vector>

#include "platform/app/app.hpp"
#include "platform/scene/scene_manager.hpp"
#include "scenes/install_game.hpp"

#ifdef ZV_SDL_MAIN_ENTRY
// Built as the shared library a phone's SDL activity loads: it looks this
// symbol up by its C name and calls it on the game's thread.
extern "C" __attribute__((visibility("default"))) int SDL_main(int argc, char** argv);
#define ZV_ENTRY SDL_main
#else
#define ZV_ENTRY main
#endif

int ZV_ENTRY(int argc, char** argv) {
  installGame(zv::SceneRegistry::get(), zv::appHooks());
  std::vector<std::string> args(argv + 1, argv + argc);
  return zv::runApp(zv::parseCommandLine(args));
}
