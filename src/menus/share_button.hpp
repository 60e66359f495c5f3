// The share button: hands the game's name and a line with its store link to
// the device's share service. On the desktop that puts both on the clipboard,
// and a short "Copied to share" notice says so.
#pragma once

#include <string>

#include "menus/store_links.hpp"
#include "platform/object/component.hpp"

class Share : public zv::Component {
  ZV_COMPONENT(Share)
 public:
  static constexpr const char* kNotice = "Copied to share";
  static constexpr float kNoticeSeconds = 2.0f;

  std::string subject = "Zarvenko";
  std::string body = std::string("Here is the best Zarvenko game!\nGet it on Google Play:\n") + links::kStorePage;
  zv::Ref<zv::GameObject> notice;  // shown for a moment after a share

  void ShareIt();
  void HideNotice();
};
