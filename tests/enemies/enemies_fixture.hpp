// A small headless stage for the gunmen: the mission controller with the
// player's health slider, the shared gunfire sound, a rig to face, and
// gunmen built from the game's humanoid on two cover points.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "assets/game_sounds.hpp"
#include "assets/humanoid.hpp"
#include "core/game_keys.hpp"
#include "core/save_score.hpp"
#include "enemies/gunman.hpp"
#include "platform/anim/animation.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/collider.hpp"
#include "platform/ui/slider.hpp"
#include "support/headless_fixture.hpp"

class EnemiesFixture : public zvtest::HeadlessFixture {
 public:
  EnemiesFixture() { stage(); }

  void stage() {
    zv::World::BuildScope scope(world());
    zv::GameObject& c = world().create("MissionController");
    ctl = &c.addComponent<SaveScore>();
    health = &world().create("Health").addComponent<zv::Slider>();
    health->value = 1.0f;
    ctl->playerhealthslider = health;
    zv::GameObject& sound = world().create("Gunfire");
    sound.setTag(std::string(tags::shootclip));
    gunfire = &sound.addComponent<zv::AudioSource>();
    gunfire->clip = zv::SynthClips::get("EnemyGunfire");
    player = &world().create("Player");
    player->transform().setPosition({0.0f, 0.0f, -60.0f});
  }

  zv::GameObject& point(const std::string& name, const zv::Vec3& at) {
    zv::GameObject& p = world().create(name);
    p.transform().setPosition(at);
    return p;
  }

  // A gunman at `first` with both shooters on him; `active` picks the one
  // switched on (the other is off), as the enemy archive would leave them.
  template <class Active>
  zv::GameObject& gunman(const zv::Vec3& first, const zv::Vec3& second, float hide = 0.5f,
                         const std::string& name = "Gunman") {
    zv::World::BuildScope scope(world());
    zv::HumanoidLook look;
    look.rifle = true;
    zv::GameObject& g = zv::buildHumanoid(world(), look, zv::HumanoidPlayer::ClipPlayer);
    g.setName(name);
    g.setTag(std::string(tags::Enemy));
    g.transform().setPosition(first);
    zv::GameObject& p1 = point(name + "_1", first);
    zv::GameObject& p2 = point(name + "_2", second);
    auto wire = [&](ShooterCharacter& s) {
      s.Player = player;
      s.Enemy = &g;
      s.EnemyTargetPoint1 = &p1;
      s.EnemyTargetPoint2 = &p2;
      s.hideDistance = hide;
    };
    eney& calm = g.addComponent<eney>();
    wire(calm);
    EnemyAI& attack = g.addComponent<EnemyAI>();
    wire(attack);
    calm.setEnabled(std::is_same_v<Active, eney>);
    attack.setEnabled(std::is_same_v<Active, EnemyAI>);
    return g;
  }

  zv::BoxCollider& wall(const zv::Vec3& at, const zv::Vec3& size) {
    zv::GameObject& w = world().create("Wall");
    w.transform().setPosition(at);
    auto& b = w.addComponent<zv::BoxCollider>();
    b.setSize(size);
    return b;
  }

  std::string clipOf(zv::GameObject& g) {
    auto* a = g.getComponent<zv::Animation>();
    return a ? a->currentClip() : std::string();
  }
  size_t logCount(const char* text) { return engine->log().count(text); }
  size_t pending() { return engine->scheduler().pendingCalls(); }

  SaveScore* ctl = nullptr;
  zv::Slider* health = nullptr;
  zv::AudioSource* gunfire = nullptr;
  zv::GameObject* player = nullptr;
};
