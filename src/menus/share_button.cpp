/*
 * Shares the text and, only when the service reports success, shows a notice that a delayed call
 * to HideNotice takes down again.
 */
#include "menus/share_button.hpp"

#include "core/screen_helpers.hpp"
#include "platform/object/register.hpp"
#include "platform/services/device_services.hpp"

void Share::ShareIt() {
  if (!engine().service<zv::DeviceServices>().shareText(subject, body)) return;
  show(notice, true);
  // A second share keeps the notice up for its full time.
  cancelInvoke("HideNotice");
  // Shares at 0 and 1.5 seconds hide the notice at 3.5; the first timer, left running, would have
  // hidden it at 2.
  invoke("HideNotice", kNoticeSeconds);
}

void Share::HideNotice() { show(notice, false); }

ZV_REGISTER(Share) {
  b.op("ShareIt", &Share::ShareIt);
  b.op("HideNotice", &Share::HideNotice);
  b.field("subject", &Share::subject);
  b.field("body", &Share::body);
  b.field("notice", &Share::notice);
}
