#include "menus/main_menu.hpp"

#include "platform/object/register.hpp"
#include "platform/object/statics.hpp"

zv::Ref<MainMenu> MainMenu::instance;

ZV_REGISTER(MainMenu) { b.staticField("instance", &MainMenu::instance); }

ZV_STATIC_RESET { MainMenu::instance = nullptr; }
