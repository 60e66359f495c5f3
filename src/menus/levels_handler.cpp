#include "menus/levels_handler.hpp"

#include "platform/object/register.hpp"
#include "platform/object/statics.hpp"

int LevelsHandler::lvl = 0;
int LevelsHandler::energycnt = 0;
int LevelsHandler::levelcnt = 0;
zv::Ref<LevelsHandler> LevelsHandler::instance;

ZV_REGISTER(LevelsHandler) {
  b.staticField("lvl", &LevelsHandler::lvl);
  b.staticField("energycnt", &LevelsHandler::energycnt);
  b.staticField("levelcnt", &LevelsHandler::levelcnt);
  b.staticField("instance", &LevelsHandler::instance);
}

ZV_STATIC_RESET {
  LevelsHandler::lvl = 0;
  LevelsHandler::energycnt = 0;
  LevelsHandler::levelcnt = 0;
  LevelsHandler::instance = nullptr;
}
