#include <string>
#include <vector>

#include "platform/app/app.hpp"
#include "platform/scene/scene_manager.hpp"
#include "scenes/install_game.hpp"

int main(int argc, char** argv) {
  installGame(zv::SceneRegistry::get(), zv::appHooks());
  std::vector<std::string> args(argv + 1, argv + argc);
  return zv::runApp(zv::parseCommandLine(args));
}
