// The table of rifles: rows a shop can list, and the player's rig giving
// each rifle and its bullet the numbers of its own row.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "assets/rifles.hpp"
#include "platform/object/world.hpp"
#include "rifle/as_bullet.hpp"
#include "rifle/gun.hpp"
#include "rifle/rifle_holder.hpp"
#include "scenes/player_rig.hpp"
#include "support/headless_fixture.hpp"

namespace {

TEST(RifleTable, EveryRowIsNamedOnceAndZoomsInLevelByLevel) {
  std::set<std::string> names;
  for (const zv::Rifle& r : zv::rifles()) {
    SCOPED_TRACE(std::string(r.name));
    EXPECT_FALSE(r.name.empty());
    // Inserting into a set reports false in .second when the name is already there, which is how a
    // duplicate row shows up.
    EXPECT_TRUE(names.insert(std::string(r.name)).second) << "two rows share a name";
    ASSERT_FALSE(r.zoomFov.empty());
    // A smaller field of view magnifies more, so each level must be strictly below the one before
    // it. Starting at 1 keeps i - 1 in range, and a rifle with one level passes.
    for (size_t i = 1; i < r.zoomFov.size(); ++i) EXPECT_LT(r.zoomFov[i], r.zoomFov[i - 1]) << "level " << i;
    EXPECT_GT(r.fireRate, 0.0f);
    EXPECT_GT(r.damage, 0);
    EXPECT_GT(r.muzzleVelocity, 0.0f);
  }
}

class RifleRowsOnTheRig : public zvtest::HeadlessFixture {};

TEST_F(RifleRowsOnTheRig, EachRifleAndItsBulletCarryTheirRow) {
  RigSettings s;
  s.controls = false;
  zv::GameObject& rig = buildPlayerRig(world(), s);
  GunHanddle* holder = rig.getComponent<GunHanddle>();
  ASSERT_NE(holder, nullptr);
  // Has to stop the test on a mismatch, because the loop indexes Guns up to kRifleCount.
  ASSERT_EQ(holder->Guns.size(), static_cast<size_t>(zv::kRifleCount));
  for (int i = 0; i < zv::kRifleCount; ++i) {
    const zv::Rifle& row = zv::rifle(i);
    SCOPED_TRACE(std::string(row.name));
    Gun* g = holder->Guns[static_cast<size_t>(i)].get();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->ZoomFOVLists, row.zoomFov);
    EXPECT_FLOAT_EQ(g->FireRate, row.fireRate);
    EXPECT_FLOAT_EQ(g->KickPower, row.kick);
    EXPECT_FLOAT_EQ(g->CooldownTime, row.cooldown);
    EXPECT_EQ(g->Spread, row.spread);

    // The gun and the bullet get their numbers separately, so the bullet made from the prefab with
    // the same index is checked against the same row.
    zv::GameObject* bullet = world().instantiate(bulletPrefab(i), zv::Vec3(0.0f), zv::kIdentity);
    ASSERT_NE(bullet, nullptr);
    const AS_Bullet* b = bullet->getComponent<AS_Bullet>();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Damage, row.damage);
    EXPECT_FLOAT_EQ(b->MuzzleVelocity, row.muzzleVelocity);
  }
}

}  // namespace
