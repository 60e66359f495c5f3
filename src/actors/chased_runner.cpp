/*
 * Flashes an image by starting two fades that share fadeImageAlpha and differ only in their start
 * and end alpha.
 */
#include "actors/chased_runner.hpp"

#include "core/image_fade.hpp"
#include "platform/engine/engine.hpp"
#include "platform/object/register.hpp"
#include "platform/ui/image.hpp"

zv::Task chasedrunner::FadeTextToFullAlpha(float t, zv::Ref<zv::Image> i) {
  return fadeImageAlpha(zv::gameTime(), i, t, 0.0f, 1.0f);
}

zv::Task chasedrunner::FadeTextToZeroAlpha(float t, zv::Ref<zv::Image> i) {
  return fadeImageAlpha(zv::gameTime(), i, t, 1.0f, 0.0f);
}

void chasedrunner::start() {
  // A repeated start skips showing the image and the short fade out, and goes straight to the one
  // second fade in.
  if (!once) {
    if (zv::Image* img = showoff.get()) img->gameObject().setActive(true);
    startCoroutine(FadeTextToZeroAlpha(0.1f, showoff));
    once = true;
  }
  startCoroutine(FadeTextToFullAlpha(1.0f, showoff));
}

ZV_REGISTER(chasedrunner) {
  b.field("showoff", &chasedrunner::showoff);
  b.field("once", &chasedrunner::once);
}
