// The device services the menus reach: opening a web link, the share sheet,
// the display-size request and quitting. With a window they go to the
// desktop (its URL opener, the clipboard); headless they only log, so tests
// and bots read what a player would have seen happen. A phone build puts its
// own backend (the store app, the share intent) behind the same calls.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/engine/engine.hpp"

namespace zv {

class DeviceServices : public EngineService {
 public:
  explicit DeviceServices(Engine& engine) : engine_(engine) {}

  // Opens an http:// or https:// link in the desktop's browser. The link is
  // handed to the opener as one argument, never through a shell; any other
  // scheme is refused with a warning. Headless: logs "Open link: <url>".
  // False when refused or when the desktop could not open it.
  bool openUrl(std::string_view url);
  // Only web links may leave the game.
  static bool isWebLink(std::string_view url);

  // Shares a short text. On the desktop the subject and body go to the
  // clipboard as "subject\nbody" (headless: kept in clipboard() and logged).
  bool shareText(std::string_view subject, std::string_view body);
  const std::string& clipboard() const { return clipboard_; }

  // A scene asks for a display size. The desktop window keeps the size and
  // the full-screen choice the player made (F11); the request is only noted.
  void requestResolution(int width, int height, bool fullScreen);
  struct Resolution {
    int width = 0, height = 0;
    bool fullScreen = false;
  };
  const Resolution& lastResolutionRequest() const { return resolution_; }

  // The desktop window filling the screen or not: the player's setting asks,
  // the window answers through its hook (F11 flips it too and says so with
  // noteFullScreen). Headless, and on a phone, it is only kept.
  void setFullScreen(bool on);
  bool fullScreen() const { return fullScreen_; }
  void noteFullScreen(bool on) { fullScreen_ = on; }
  // True once the game or F11 chose in this run: a stored choice is applied
  // at the first scene only, never over the player's F11 later.
  bool fullScreenChosen() const { return chosen_; }
  void noteFullScreenChosen() { chosen_ = true; }
  std::function<void(bool)> fullScreenHook;  // set by the window

  // Ends the app at the end of this frame (the store is saved on the way out).
  void quit();

 private:
  Engine& engine_;
  std::string clipboard_;
  Resolution resolution_;
  bool fullScreen_ = false;
  bool chosen_ = false;
};

}  // namespace zv
