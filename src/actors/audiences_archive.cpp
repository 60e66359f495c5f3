#include "actors/audiences_archive.hpp"

#include "platform/object/register.hpp"
#include "platform/object/statics.hpp"

zv::Ref<AudiencesArchive> AudiencesArchive::instance;

ZV_REGISTER(AudiencesArchive) { b.staticField("instance", &AudiencesArchive::instance); }

ZV_STATIC_RESET { AudiencesArchive::instance = nullptr; }
