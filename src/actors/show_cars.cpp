/*
 * Shows the cars of a list in turn on one spot, using game time for the changes. start hides them
 * all and shows the selected one, and update moves the selection on and turns the camera rig.
 */
#include "actors/show_cars.hpp"

#include "platform/engine/engine.hpp"
#include "platform/object/register.hpp"

void ShowCars::HideCars() {
  for (const zv::Ref<zv::GameObject>& car : myCars)
    if (zv::GameObject* g = car.get()) {
      // All cars are gathered at this object's position, so each one later appears in the same
      // place.
      g->transform().setPosition(transform().position());
      g->setActive(false);
    }
}

void ShowCars::show(int index, bool shown) {
  if (index < 0 || index >= static_cast<int>(myCars.size())) return;
  if (zv::GameObject* g = myCars[static_cast<size_t>(index)].get()) g->setActive(shown);
}

void ShowCars::start() {
  HideCars();
  show(mySelectedCar, true);
  // Replaces the field's initial 5, so the first car also gets its full time.
  myTimer = static_cast<float>(zv::gameTime().time()) + kShowSeconds;
}

void ShowCars::update() {
  const float now = static_cast<float>(zv::gameTime().time());
  if (now > myTimer) {
    show(mySelectedCar, false);
    ++mySelectedCar;
    // With an empty list the index returns to 0, which show ignores.
    if (mySelectedCar >= static_cast<int>(myCars.size())) mySelectedCar = 0;
    show(mySelectedCar, true);
    myTimer = now + kShowSeconds;
  }
  if (zv::GameObject* rig = myCamera.get())
    rig->transform().rotate(zv::Vec3(0.0f, kTurnDegreesPerSecond * zv::gameTime().deltaTime(), 0.0f), false);
}

ZV_REGISTER(ShowCars) {
  b.op("HideCars", &ShowCars::HideCars);
  b.field("mySelectedCar", &ShowCars::mySelectedCar);
  b.field("myTimer", &ShowCars::myTimer);
  b.field("myCamera", &ShowCars::myCamera);
}
