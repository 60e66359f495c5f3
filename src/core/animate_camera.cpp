#include "core/animate_camera.hpp"

#include "platform/object/register.hpp"
#include "platform/object/statics.hpp"

zv::Ref<AnimateCamera> AnimateCamera::instance;

ZV_REGISTER(AnimateCamera) {
  b.field("movespeed", &AnimateCamera::movespeed);
  b.field("lerpspeed", &AnimateCamera::lerpspeed);
  b.field("smoothSpeed", &AnimateCamera::smoothSpeed);
  b.staticField("instance", &AnimateCamera::instance);
}

ZV_STATIC_RESET { AnimateCamera::instance = nullptr; }
