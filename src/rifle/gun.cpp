#include "rifle/gun.hpp"

#include "platform/object/register.hpp"
#include "platform/object/statics.hpp"

zv::Ref<Gun> Gun::instance;

ZV_REGISTER(Gun) { b.staticField("instance", &Gun::instance); }

ZV_STATIC_RESET { Gun::instance = nullptr; }
