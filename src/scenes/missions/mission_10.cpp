// Mission 10, "VIP My Foot": the VIP stands on the palace square talking on
// his phone, among people who came to see him. Two bodyguards walk their
// rounds close to him and two gunmen watch the square from the roofs on
// either side.
//
// The count of five that wins the mission, together with the VIP himself:
//   - each of the four guards (two bodyguards, two rooftop gunmen) counts
//     once when he goes down: every part of him counts and any rifle's hit
//     kills him at once, so he cannot count twice;
//   - the first bullet that flies into the crowd's alarm volume counts once
//     more, and the volume is gone after it.
// The VIP stands inside that volume, so the shot that takes him down always
// passes into it: a careful player who hits the four guards and the VIP, and
// no one in the crowd, always stands at exactly five with the VIP hit, in
// whatever order he shoots. Nothing else counts, so five is also the most
// the count can reach.
#include "enemies/enemies_archive.hpp"
#include "enemies/gunman.hpp"
#include "actors/audience.hpp"
#include "core/game_keys.hpp"
#include "platform/anim/animator.hpp"
#include "platform/nav/path_follower.hpp"
#include "platform/object/world.hpp"
#include "scenes/gunman_prefab.hpp"
#include "scenes/missions/mission_kit.hpp"

namespace {

// The crowd's alarm volume, centred on the VIP.
constexpr float kAlarmRadius = 22.0f;

zv::HumanoidLook vipLook() {
  zv::HumanoidLook l;
  l.name = "VIP";
  l.shirt = {0.92f, 0.92f, 0.9f};
  l.trousers = {0.12f, 0.12f, 0.14f};
  l.hair = {0.55f, 0.55f, 0.55f};
  l.height = 1.85f;
  return l;
}

}  // namespace

void buildMission10(MissionKit& kit) {
  const MissionSite& s = kit.site;
  kit.escape(s.escape);
  const zv::Vec3 vipAt = s.anchor("a");

  // The VIP, on the phone: he stays on his spot, so he never runs for the
  // escape point when the crowd panics.
  zv::GameObject& vip = kit.person(vipLook(), tags::target(10), vipAt, 180.0f, 1.0f);
  vip.setName("VIP");
  vip.addComponent<zv::PathFollower>().speed = 0.0f;
  A4_L2& talk = vip.addComponent<A4_L2>();
  talk.istalk = true;
  if (auto* a = vip.getComponent<zv::Animator>()) a->setTrigger("talk");

  // Two admirers clapping at the front; they stand, so the follower the
  // applause speeds up has nowhere to go.
  for (int k = 0; k < 2; ++k) {
    const zv::Vec3 at = vipAt + zv::Vec3(k == 0 ? -3.0f : 3.5f, 0.0f, -4.0f);
    zv::GameObject& fan =
        kit.person(looks::bystander(kit.rng), std::string(tags::other), at, k == 0 ? 20.0f : -20.0f, 1.0f);
    fan.setName("Admirer" + std::to_string(k));
    fan.addComponent<zv::PathFollower>();
    fan.addComponent<a3_L5>();
  }

  EnemiesActive& list = kit.group.addComponent<EnemiesActive>();
  for (int k = 0; k < 2; ++k) {
    BodyguardSettings b;
    b.name = "Bodyguard" + std::to_string(k + 1);
    b.position = vipAt + zv::Vec3(k == 0 ? -5.0f : 5.0f, 0.0f, -6.0f);
    // His rounds are in front of the VIP, between him and the crowd.
    b.post = vipAt + zv::Vec3(0.0f, 0.0f, -7.0f);
    b.range = 7;
    list.enemies.emplace_back(&kit.adopt(buildBodyguard(kit.world, b, &kit.group)));
  }
  list.enemies.emplace_back(&kit.rooftopGunman(0, 1.0f));
  list.enemies.emplace_back(&kit.rooftopGunman(1, -1.0f));

  std::vector<zv::Ref<zv::GameObject>> people = kit.bystanders(8, 8);
  kit.crowd(vipAt + zv::Vec3(0.0f, 0.0f, -8.0f), kAlarmRadius, std::move(people));
  kit.traffic(2);
  kit.flight(vipAt + zv::Vec3(0.0f, 1.2f, 0.0f));
}
