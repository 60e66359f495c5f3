/*
 * Loads the menu scene kSeconds after start, through a delayed call that names the MainMenu
 * operation.
 */
#include "menus/splash_screen.hpp"

#include "core/game_keys.hpp"
#include "platform/engine/engine.hpp"
#include "platform/object/register.hpp"

void SplashScreen::start() { invoke("MainMenu", kSeconds); }

void SplashScreen::MainMenu() { engine().scenes().load(scenes::Menu); }

ZV_REGISTER(SplashScreen) { b.op("MainMenu", &SplashScreen::MainMenu); }
