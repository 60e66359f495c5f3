// The rig's walking follows whichever CharacterController its object has now:
// none, one that went, one added later.
#include <gtest/gtest.h>

#include "platform/physics/character_controller.hpp"
#include "rifle/character_motor.hpp"
#include "support/headless_fixture.hpp"

namespace {

using CharacterMotorTest = zvtest::HeadlessFixture;

// One motor lives through three phases: with a controller, after its removal, and with a new one.
// A pointer kept from the start would fail the last two.
TEST_F(CharacterMotorTest, WalksOnlyWhileItsObjectHasAController) {
  zv::GameObject& g = world().create("Player");
  g.transform().setPosition({0, 5, 0});
  auto& motor = g.addComponent<CharacterMotor>();
  motor.inputMoveDirection = {1, 0, 0};
  auto* cc = &g.addComponent<zv::CharacterController>();
  frames(3);
  const float walked = g.transform().position().x;
  EXPECT_GT(walked, 0.1f);
  EXPECT_GT(motor.speed(), 0.0f);

  // Removed at once, so the next frame already runs without it. The position must then stay
  // exactly equal, not merely close.
  world().destroyImmediate(*cc);
  frames(3);
  EXPECT_EQ(g.transform().position().x, walked) << "its controller went: it stands";
  EXPECT_EQ(motor.speed(), 0.0f);

  // The motor and its input direction are left untouched; adding the component must be enough.
  g.addComponent<zv::CharacterController>();
  frames(3);
  EXPECT_GT(g.transform().position().x, walked + 0.1f) << "a new controller walks it again";
}

}  // namespace
