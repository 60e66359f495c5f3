/*
 * Carries out a few desktop requests from the game and logs each outcome. Links and shared text go
 * to SDL only when the engine has a window; headless, the same checks and logging run and the call
 * reports success. Display requests are only recorded, and a full-screen change reaches the window
 * through its hook.
 */
#include "platform/services/device_services.hpp"

#include <SDL.h>

namespace zv {

bool DeviceServices::isWebLink(std::string_view url) {
  auto starts = [&](std::string_view p) { return url.size() > p.size() && url.substr(0, p.size()) == p; };
  if (!starts("https://") && !starts("http://")) return false;
  // Control characters and spaces have no business in a link we hand out.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  return true;
}

bool DeviceServices::openUrl(std::string_view url) {
  if (!isWebLink(url)) {
    engine_.log().warning("Not opening '" + std::string(url) + "': only http and https links open");
    return false;
  }
  // SDL needs a terminated string, which a string_view does not promise.
  const std::string link(url);
  if (engine_.headless()) {
    engine_.log().info("Open link: " + link);
    return true;
  }
  if (SDL_OpenURL(link.c_str()) != 0) {
    engine_.log().warning("Could not open " + link + ": " + SDL_GetError());
    return false;
  }
  engine_.log().info("Open link: " + link);
  return true;
}

bool DeviceServices::shareText(std::string_view subject, std::string_view body) {
  clipboard_ = std::string(subject) + "\n" + std::string(body);
  engine_.log().info("Share: " + std::string(subject));
  if (engine_.headless()) return true;
  if (SDL_SetClipboardText(clipboard_.c_str()) != 0) {
    engine_.log().warning(std::string("Could not copy the share text: ") + SDL_GetError());
    return false;
  }
  return true;
}

void DeviceServices::requestResolution(int width, int height, bool fullScreen) {
  resolution_ = {width, height, fullScreen};
  engine_.log().info("Display request " + std::to_string(width) + " x " + std::to_string(height) +
                     (fullScreen ? ", full screen" : "") + ": the window keeps the player's own size and F11 choice");
}

void DeviceServices::setFullScreen(bool on) {
  // Set before the early return: choosing the mode already in use still counts as a choice.
  chosen_ = true;
  if (on == fullScreen_) return;
  fullScreen_ = on;
  engine_.log().info(on ? "Full screen" : "Windowed");
  if (fullScreenHook) fullScreenHook(on);
}

void DeviceServices::quit() {
  engine_.log().info("Quit");
  engine_.requestQuit(0);
}

}  // namespace zv
