// Automation scripts (docs/automation.md): one command per line that drives
// the game from outside, headless or in a window. Returns the process exit
// code: 0 when every expect held, 1 at the first that did not, 2 for a
// malformed script.
#pragma once

#include <string>

namespace zv {

class Engine;
class Window;

int runScriptFile(Engine& engine, const std::string& path, Window* window);
// True when the script's first command after its `prefs` lines is a replay's `start`: the game then
// opens no scene of its own, so the run begins as the recorded one did.
bool scriptOpensItsScene(const std::string& path);
int runScriptText(Engine& engine, const std::string& text, const std::string& sourceName, Window* window);

}  // namespace zv
