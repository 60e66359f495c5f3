#include <string>
#include <vector>

#include "platform/app/app.hpp"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return zv::runApp(zv::parseCommandLine(args));
}
