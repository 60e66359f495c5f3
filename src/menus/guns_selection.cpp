#include "menus/guns_selection.hpp"

#include "platform/object/register.hpp"
#include "platform/object/statics.hpp"

int GunsSelection::gunscnt = 0;
int GunsSelection::equipcnt = 0;

ZV_REGISTER(GunsSelection) {
  b.staticField("gunscnt", &GunsSelection::gunscnt);
  b.staticField("equipcnt", &GunsSelection::equipcnt);
}

ZV_STATIC_RESET {
  GunsSelection::gunscnt = 0;
  GunsSelection::equipcnt = 0;
}
