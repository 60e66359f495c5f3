/*
 * Runs the fade as a coroutine that resumes once a frame and reads its progress back from the
 * image's own alpha.
 */
#include "core/image_fade.hpp"

#include "platform/time/time.hpp"
#include "platform/ui/image.hpp"

zv::Task fadeImageAlpha(const zv::Time& time, zv::Ref<zv::Image> image, float seconds, float from, float to,
                        std::function<void()> reached) {
  const float direction = to >= from ? 1.0f : -1.0f;
  if (zv::Image* img = image.get()) img->setAlpha(from);
  for (;;) {
    // Looked up again after each wait, since the image may go between frames.
    zv::Image* img = image.get();
    if (!img) co_return;
    const float a = img->alpha();
    if (direction > 0.0f ? a >= to : a <= to) break;
    img->setAlpha(a + direction * (time.deltaTime() / seconds));
    co_await zv::nextFrame();
  }
  if (reached) reached();
}
