// A template of a scene object tree. `build` makes a fresh copy in a world;
// World::instantiate places it at a position and rotation and then wakes it,
// so the builder can set every field before the copy's creation calls run.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace zv {

class GameObject;
class World;

struct Prefab {
  std::string name;
  std::function<GameObject&(World&)> build;
};
using PrefabRef = std::shared_ptr<const Prefab>;

inline PrefabRef makePrefab(std::string name, std::function<GameObject&(World&)> build) {
  return std::make_shared<const Prefab>(Prefab{std::move(name), std::move(build)});
}

}  // namespace zv
