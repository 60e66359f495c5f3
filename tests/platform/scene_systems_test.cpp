// Scene systems run at each point of the frame in their order; one made while
// the others step joins from the next walk, in its place.
#include <gtest/gtest.h>

#include <string>

#include "platform/object/world.hpp"
#include "support/headless_fixture.hpp"

namespace {

std::string& trace() {
  static std::string t;
  return t;
}

template <int Order, char Mark>
class Marker : public zv::SceneSystem {
 public:
  explicit Marker(zv::World&) {}
  void earlyUpdate() override { trace() += Mark; }
  void lateUpdate(float) override { trace() += static_cast<char>(Mark - 'a' + 'A'); }
  int order() const override { return Order; }
};

using Late = Marker<50, 'c'>;
using Early = Marker<-50, 'a'>;
using Middle = Marker<0, 'b'>;

// Makes the middle system the first time it steps.
class Maker : public zv::SceneSystem {
 public:
  explicit Maker(zv::World& w) : w_(w) {}
  void earlyUpdate() override {
    trace() += 'm';
    w_.system<Middle>();
  }
  int order() const override { return 10; }

 private:
  zv::World& w_;
};

using SceneSystems = zvtest::HeadlessFixture;

TEST_F(SceneSystems, RunInTheirOrderAndOneMadeMidWalkJoinsFromTheNext) {
  trace().clear();
  world().system<Late>();
  world().system<Maker>();
  world().system<Early>();
  frames(1);
  // The middle one came during the early walk: it sits out that walk only.
  EXPECT_EQ(trace(), "amcABC");
  trace().clear();
  frames(1);
  EXPECT_EQ(trace(), "abmcABC");
}

}  // namespace
