/*
 * Fades an image with two coroutines that set the starting alpha, then change it a little each
 * frame until it reaches its limit or the image is gone.
 */
#include "actors/chasedrunner.hpp"

#include "platform/engine/engine.hpp"
#include "platform/object/register.hpp"
#include "platform/ui/image.hpp"

zv::Task chasedrunner::FadeTextToFullAlpha(float t, zv::Ref<zv::Image> i) {
  if (zv::Image* img = i.get()) img->setAlpha(0.0f);
  for (;;) {
    // The image is looked up again after every wait, since it may have gone in between.
    zv::Image* img = i.get();
    if (!img || img->alpha() >= 1.0f) co_return;
    img->setAlpha(img->alpha() + zv::gameTime().deltaTime() / t);
    co_await zv::nextFrame();
  }
}

zv::Task chasedrunner::FadeTextToZeroAlpha(float t, zv::Ref<zv::Image> i) {
  if (zv::Image* img = i.get()) img->setAlpha(1.0f);
  for (;;) {
    zv::Image* img = i.get();
    if (!img || img->alpha() <= 0.0f) co_return;
    // With t = 0.1 and a frame of 0.02 seconds, each step takes off 0.2, so the fade lasts about
    // five frames.
    img->setAlpha(img->alpha() - zv::gameTime().deltaTime() / t);
    co_await zv::nextFrame();
  }
}

void chasedrunner::start() {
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
