// The watcher of a mission's gunmen. Once the first gunman has been shot it
// switches every object tagged "Enemy" from its calm patrol (eney) to attack
// mode (EnemyAI), and stops the attacks for good when the player's health is
// gone. With one gunman left in the shooting missions it arms the action
// camera for the last shot and hides the scope-zoom panel.
#pragma once

#include <vector>

#include "platform/object/component.hpp"

namespace zv {
class ActionCamera;
}

class EnemiesArchive : public zv::Component {
  ZV_COMPONENT(EnemiesArchive)
 public:
  static constexpr float kActionFieldOfView = 100.0f;  // degrees

  std::vector<zv::Ref<zv::GameObject>> enemyarchive;  // the gunmen found
  zv::Ref<zv::GameObject> scopezoom;                   // hidden when the last gunman remains

  // True when `shot` gunmen shot leaves one to go in a mission with gunmen
  // to shoot (3 of 4 in mission 3, 4 of 5 in missions 6 and 10).
  static bool lastGunmanLeft(int mission, int shot);

  void update() override;

 private:
  void switchToAttack();
  void armActionCamera();

  bool found_ = false;
  zv::Ref<zv::ActionCamera> camera_;
};

// Holds a list of enemy objects for the level author; nothing reads it.
class EnemiesActive : public zv::Component {
  ZV_COMPONENT(EnemiesActive)
 public:
  std::vector<zv::Ref<zv::GameObject>> enemies;
};
