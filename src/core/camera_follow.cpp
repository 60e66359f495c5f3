#include "core/camera_follow.hpp"

#include "platform/object/register.hpp"
#include "platform/object/statics.hpp"

zv::Ref<CameraFollow> CameraFollow::instance;

ZV_REGISTER(CameraFollow) { b.staticField("instance", &CameraFollow::instance); }

ZV_STATIC_RESET { CameraFollow::instance = nullptr; }
