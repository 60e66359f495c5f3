#include "actors/audience.hpp"

#include "platform/object/register.hpp"
#include "platform/object/statics.hpp"

zv::Ref<Audience> Audience::instance;

ZV_REGISTER(Audience) { b.staticField("instance", &Audience::instance); }

ZV_STATIC_RESET { Audience::instance = nullptr; }
