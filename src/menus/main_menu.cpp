#include "menus/main_menu.hpp"

#include "platform/object/register.hpp"
#include "platform/object/statics.hpp"

zv::Ref<MainMenu> MainMenu::instance;
bool MainMenu::addcoins = false;
bool MainMenu::addenergy = false;

ZV_REGISTER(MainMenu) {
  b.staticField("instance", &MainMenu::instance);
  b.staticField("addcoins", &MainMenu::addcoins);
  b.staticField("addenergy", &MainMenu::addenergy);
}

ZV_STATIC_RESET {
  MainMenu::instance = nullptr;
  MainMenu::addcoins = false;
  MainMenu::addenergy = false;
}
