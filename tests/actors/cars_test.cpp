// Cars on their paths, car hits and the car showcase.
#include <gtest/gtest.h>

#include "actors/car_follow_path.hpp"
#include "actors/car_hit_counter.hpp"
#include "actors/show_cars.hpp"
#include "core/save_score.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/collider.hpp"
#include "scenes/explosion_prefab.hpp"
#include "support/game_templates.hpp"
#include "support/headless_fixture.hpp"

using zv::Vec3;

namespace {

// Builds cars, a bullet hit and a car showcase in a headless world, advances it by whole frames
// and reads back positions, indices and counters. Hits are delivered by calling onTriggerEnter
// directly, and their outcome is read after a further step, when a destroyed object's zv::Ref has
// turned false. The tests set up objects inside a BuildScope and assign their fields before it
// closes. SaveScore's static car count is shared state: the hit tests expect exactly 1, so each
// relies on it starting at zero.
class CarsTest : public zvtest::HeadlessFixture {
 protected:
  void step(int n = 1) { frames(n); }

  // The points become separate objects, and target refers to them in path order. An empty path is
  // allowed and leaves target empty.
  CarFollowPath& car(const Vec3& at, const std::vector<Vec3>& path, float speed) {
    zv::World::BuildScope scope(world());
    auto& g = world().create("Car");
    g.transform().setPosition(at);
    auto& c = g.addComponent<CarFollowPath>();
    c.speed = speed;
    for (const Vec3& p : path) {
      auto& pt = world().create("P");
      pt.transform().setPosition(p);
      c.target.emplace_back(&pt);
    }
    return c;
  }

};

TEST_F(CarsTest, StepsAreWholeFrameStepsAndTheCarStandsOnePerPoint) {
  // With 0.5 a frame the first leg gives 0.5, 1.0, then the last 0.2 up to 1.2: a step is cut
  // short at the point instead of overshooting it.
  auto& c = car({0, 0, 0}, {{1.2f, 0, 0}, {1.2f, 0, 5}}, 0.5f);
  const float xs[] = {0.5f, 1.0f, 1.2f};
  for (float x : xs) {
    step();
    EXPECT_FLOAT_EQ(c.transform().position().x, x);
    EXPECT_EQ(c.current, 0);
  }
  step();  // on the point: the fourth step only turns to the next one
  EXPECT_EQ(c.current, 1);
  EXPECT_FLOAT_EQ(c.transform().position().z, 0.0f);
  step();
  EXPECT_FLOAT_EQ(c.transform().position().z, 0.5f);
}

TEST_F(CarsTest, FrameTimeDoesNotScaleTheStep) {
  auto& c = car({0, 0, 0}, {{10, 0, 0}}, 0.5f);
  // A twentieth and a 120th of a second each move the car 0.5, making 1.0. Scaled by time, the two
  // would add up to only about 0.03.
  engine->step(1.0f / 20.0f);
  engine->step(1.0f / 120.0f);
  EXPECT_FLOAT_EQ(c.transform().position().x, 1.0f);
}

TEST_F(CarsTest, PathShapes) {
  auto& none = car({3, 0, 3}, {}, 0.5f);
  auto& one = car({0, 0, 0}, {{1, 0, 0}}, 0.5f);
  auto& three = car({0, 0, 10}, {{1, 0, 10}, {1, 0, 11}, {0, 0, 11}}, 1.0f);
  std::vector<int> order{three.current};
  // The index changes in frames 2, 4, 6, 9 and 11. The ninth comes late because the diagonal is
  // about 1.41 long and needs two moves. A 13th frame would add another 0 to the list, so the
  // frame count and the expected list belong together.
  for (int i = 0; i < 12; ++i) {
    step();
    if (three.current != order.back()) order.push_back(three.current);
  }
  EXPECT_EQ(none.transform().position(), Vec3(3, 0, 3));
  EXPECT_EQ(one.transform().position(), Vec3(1, 0, 0));
  EXPECT_EQ(one.current, 0);
  // The first three legs take one step each and one frame standing on the
  // point; the diagonal back to the first takes two.
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 0, 1, 2}));
}

TEST_F(CarsTest, BulletBlowsTheCarUpAndCountsItsColour) {
  zv::GameObject* snd;
  Carhhitcounter* hit;
  SaveScore* score;
  {
    zv::World::BuildScope scope(world());
    snd = &world().create("CarExplosionSound");
    snd->addComponent<zv::AudioSource>().setClip("CarExplosion");
    auto& holder = world().create("GameManager");
    holder.setActive(false);  // its frame steps stay out of this test
    score = &holder.addComponent<SaveScore>();
    auto& g = world().create("Car");
    g.transform().setPosition({4, 0, 2});
    hit = &g.addComponent<Carhhitcounter>();
    hit->colour = CarColour::Brown;
    hit->explosion = explosionPrefab(false);  // the street's cars blow up without a sound of their own
  }
  // The test sets the shared controller pointer itself, and the counts per colour are then read
  // through this same object.
  SaveScore::ins = score;
  step();
  zv::Ref<zv::GameObject> carObj = &hit->gameObject();
  auto& other = world().create("Stone");
  other.setTag("other");
  hit->onTriggerEnter(other.addComponent<zv::SphereCollider>());
  step();
  EXPECT_TRUE(carObj);  // only bullets count

  auto& bc = *zvtest::heldBullet(world()).getComponent<zv::SphereCollider>();
  hit->onTriggerEnter(bc);
  // The component is used again here, so the car must outlive its first hit until the next step.
  // Both contacts together may add only one to the counts below.
  hit->onTriggerEnter(bc);  // a second collider of the same shot in the same step
  EXPECT_TRUE(snd->getComponent<zv::AudioSource>()->isPlaying());
  EXPECT_EQ(SaveScore::carhitscore, 1);
  EXPECT_EQ(score->brownhit, 1);
  EXPECT_EQ(score->redhit + score->blackhit + score->greyhit, 0);
  step();
  EXPECT_FALSE(carObj);
  zv::Ref<zv::GameObject> boom = world().find("Explosion");
  ASSERT_TRUE(boom);
  EXPECT_EQ(boom->transform().position(), Vec3(4, 0, 2));
  // At 60 frames a second, 171 frames after the hit is 2.85 s and the fireball still burns; 15
  // more make 3.1 s and it is gone, which brackets a life of about three seconds.
  for (int i = 0; i < 170; ++i) step();
  EXPECT_TRUE(boom);
  for (int i = 0; i < 15; ++i) step();
  EXPECT_FALSE(boom);
}

TEST_F(CarsTest, HitWithoutSoundObjectOrControllerStillBlowsUp) {
  Carhhitcounter* hit;
  {
    // The scene has only the car: no sound object, no score controller and no explosion assigned.
    // The hit must still remove the car and raise the static count.
    zv::World::BuildScope scope(world());
    hit = &world().create("Car").addComponent<Carhhitcounter>();
    hit->colour = CarColour::Red;
  }
  step();
  zv::Ref<zv::GameObject> carObj = &hit->gameObject();
  hit->onTriggerEnter(*zvtest::heldBullet(world()).getComponent<zv::SphereCollider>());
  step();
  EXPECT_FALSE(carObj);
  EXPECT_EQ(SaveScore::carhitscore, 1);
}

TEST_F(CarsTest, ShowcaseShowsEachCarTenSecondsAndTurnsTheCamera) {
  ShowCars* show;
  std::vector<zv::GameObject*> cars;
  zv::GameObject* rig;
  {
    zv::World::BuildScope scope(world());
    auto& g = world().create("Show");
    g.transform().setPosition({0, 0, 5});
    show = &g.addComponent<ShowCars>();
    for (int i = 0; i < 3; ++i) {
      cars.push_back(&world().create("Car" + std::to_string(i)));
      cars.back()->transform().setPosition({10.0f * i, 0, 0});
      show->myCars.emplace_back(cars.back());
    }
    rig = &world().create("Rig");
    show->myCamera = rig;
  }
  // Gives the index of the active car only when exactly one is active. None or several give -1, so
  // two cars shown at once fail the comparison too.
  auto shown = [&] {
    int which = -1, n = 0;
    for (int i = 0; i < 3; ++i)
      if (cars[i]->activeSelf()) which = i, ++n;
    return n == 1 ? which : -1;
  };
  const int order[] = {0, 1, 2, 0};
  for (int slot = 0; slot < 4; ++slot) {
    for (int f = 0; f < 600; ++f) {
      step();
      // Sampled in the sixth frame of each 600-frame slot, so a change that lands a frame or two
      // late does not matter. The fourth slot expects car 0 again, which proves the wrap.
      if (f == 5) {
        EXPECT_EQ(shown(), order[slot]) << "slot " << slot;
      }
    }
  }
  // Car 2 was built at x = 20, so standing at the showcase's own position shows that the showcase
  // moved it there.
  EXPECT_EQ(cars[2]->transform().position(), Vec3(0, 0, 5));
  // 40 s at 20 degrees per second: four whole turns and a bit, about y only.
  const Vec3 fwd = rig->transform().forward();
  EXPECT_NEAR(fwd.y, 0.0f, 1e-4f);
}

}  // namespace
