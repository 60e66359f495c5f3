// The game's one way into the engine. main.cpp calls installGame before it
// runs the app; tests that need the game's scenes or hooks call it too.
#pragma once

namespace zv {
struct AppHooks;
class SceneRegistry;
}

// Adds the game's scenes to `scenes` and fills the app's hooks: the mission
// the command line asks for, "--controls", the bot and the first scene.
// Installing twice changes nothing.
void installGame(zv::SceneRegistry& scenes, zv::AppHooks& hooks);
