/*
 * Moves the slider on by 1 each frame and writes its rounded value as text. The text comes before
 * the step, so it shows the value the frame began with; without a slider nothing happens.
 */
#include "menus/loading_bar.hpp"

#include <cmath>
#include <string>

#include "platform/object/register.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/text.hpp"

void Loadingssssss::update() {
  zv::Slider* s = slidee.get();
  if (!s) return;
  if (zv::Text* t = istext.get()) t->text = std::to_string(static_cast<int>(std::lround(s->value)));
  // The slider's own range stops the bar at its end.
  if (s->value <= 100.0f) s->setValue(s->value + 1.0f);
}

ZV_REGISTER(Loadingssssss) {
  b.field("slidee", &Loadingssssss::slidee);
  b.field("istext", &Loadingssssss::istext);
}
