// Placeholder until the automation language lands.
#include "platform/app/script_runner.hpp"

#include "platform/app/engine.hpp"

namespace zv {

int runScriptFile(Engine& engine, const std::string& path, Window*) {
  engine.log().error("scripts are not available yet: " + path);
  return 2;
}
int runScriptText(Engine& engine, const std::string&, const std::string& name, Window*) {
  engine.log().error("scripts are not available yet: " + name);
  return 2;
}

}  // namespace zv
