/*
 * Runs the rifle shop as a few numbers that update turns into visible objects each frame.
 * Gunselectinput puts the page into gunscnt, from which update picks the picture, model and unlock
 * button. The buy methods write the ownership keys, charging coins for rifles 2 and 3, and set
 * gunselect, which picks the play mark. GunEquiption stores the equipped rifle, and start reads it
 * back on the next visit. gunscnt and equipcnt are static, so they outlive one shop object until
 * the static reset.
 */
#include "menus/guns_selection.hpp"

#include <string>

#include "core/game_keys.hpp"
#include "core/screen_helpers.hpp"
#include "platform/engine/engine.hpp"
#include "platform/object/register.hpp"
#include "platform/object/statics.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"

int GunsSelection::gunscnt = 0;
int GunsSelection::equipcnt = 0;

namespace {

// The label text is looked up on child 0. A missing button, image or text is skipped, so a partly
// wired scene still works.
void label(zv::GameObject* button, const char* text, const zv::Sprite& art) {
  if (!button) return;
  if (zv::Image* img = button->getComponent<zv::Image>()) img->sprite = art;
  if (zv::GameObject* l = button->child(0))
    if (zv::Text* t = l->getComponent<zv::Text>()) t->text = text;
}

}  // namespace

// Redraws all three buttons so that the rifle equipped before loses its mark: with rifle 2,
// buttons 1 and 3 read "Equip". Nothing is stored here; GunEquiption does that.
void GunsSelection::markEquipped(int rifle) {
  zv::GameObject* buttons[3] = {equipgun1.get(), equipgun2.get(), equipgun3.get()};
  for (int i = 0; i < 3; ++i)
    label(buttons[i], i + 1 == rifle ? kEquipped : kEquip, i + 1 == rifle ? equippedimg : equipimg);
}

// The index is zero-based, one below the page number. Every model is set, so the one shown before
// is hidden in the same pass.
void GunsSelection::showModel(int index) {
  for (size_t i = 0; i < gunmodels.size(); ++i) show(gunmodels[i], static_cast<int>(i) == index);
}

void GunsSelection::start() {
  const int chosen = keys::GunSelected.get();
  // A stored value outside 1 to 3, such as the 4 that GunEquiption accepts, leaves the buttons as
  // the scene has them.
  if (chosen >= 1 && chosen <= 3) markEquipped(chosen);
  if (chosen == 2) show(unlockgun2btn, false);
  if (chosen == 3) show(unlockgunbtn3, false);

  // The later test wins: with both keys set gunselect ends as 3, with only the first it ends as 2.
  gunselect = 0;
  if (keys::gunone.get() >= 1) {
    show(lockone, false);
    show(play1, true);
    gunselect = 2;
  }
  if (keys::guntwo.get() >= 2) {
    show(locktwo, false);
    show(play2, true);
    gunselect = 3;
  }
}

void GunsSelection::update() {
  // The picture object is off while either result panel is open and returns once OnCancel has
  // closed them.
  const bool panelOpen = (errorpanel && errorpanel->activeSelf()) || (successpanel && successpanel->activeSelf());
  if (zv::Image* img = gunimg.get()) img->gameObject().setActive(!panelOpen);

  setText(savescoreqq, std::to_string(keys::Score.get()));
  setText(totalcoinstxt, std::to_string(keys::Coins.get()));

  // 0, 1 and 2 show play1, play2 and play3 alone; any other value, such as the 3 set by start and
  // buygun3, leaves the marks untouched.
  switch (gunselect) {
    case 0: show(play1, true); show(play2, false); show(play3, false); break;
    case 1: show(play1, false); show(play2, true); show(play3, false); break;
    case 2: show(play1, false); show(play2, false); show(play3, true); break;
    default: break;
  }

  // An index past the end of gunsprites is ignored and the old picture stays.
  auto picture = [&](size_t i) {
    if (zv::Image* img = gunimg.get())
      if (i < gunsprites.size()) img->sprite = gunsprites[i];
  };
  switch (gunscnt) {
    case 1:
      picture(0);
      show(unlockgun2btn, false);
      show(unlockgunbtn3, false);
      showModel(0);
      break;
    case 2:
      picture(1);
      showModel(1);
      // A bought rifle's key holds the rifle's own number, so the test is for 2 here and for 3 on
      // the next page. Reading the store each frame makes the page follow any change of the key.
      if (keys::guntwo.get() == 2) {
        show(unlockgun2btn, false);
        show(equipgun2, true);
      } else {
        show(unlockgun2btn, true);
      }
      show(unlockgunbtn3, false);
      break;
    case 3:
      picture(2);
      showModel(2);
      if (keys::gunthree.get() == 3) {
        show(unlockgunbtn3, false);
        show(equipgun3, true);
      } else {
        show(unlockgunbtn3, true);
      }
      show(unlockgun2btn, false);
      break;
    default: break;  // no page chosen yet: the shop stays as it is
  }
}

void GunsSelection::Gunselectinput(int guns) {
  if (guns < 1 || guns > 4) return;
  playSound(btnsnd);
  gunscnt = guns;
  zv::log().info(std::to_string(gunscnt));
  // Pages 2 and 3 only hide the other equip buttons. Their own is turned on by update, and only
  // when the rifle is owned.
  switch (guns) {
    case 1: show(equipgun1, true); show(equipgun2, false); show(equipgun3, false); break;
    case 2: show(equipgun1, false); show(equipgun3, false); break;
    case 3: show(equipgun1, false); show(equipgun2, false); break;
    default: break;
  }
}

// Takes no coins; the purchase is refused only when the stored count is negative.
void GunsSelection::buygun1() {
  playSound(btnsnd);
  if (keys::Coins.get() < 0) {
    zv::log().info("fffff");
    return;
  }
  keys::gunone.set(1);
  show(lockone, false);
  show(play1, true);
  gunselect = 2;
}

void GunsSelection::buygun2() {
  playSound(btnsnd);
  const int coins = keys::Coins.get();
  // Checked before any write, so a refused purchase changes no key. Exactly 1500 coins are enough
  // and leave 0.
  if (coins < kRifle2Price) {
    zv::log().info("2222222222");
    show(errorpanel, true);
    return;
  }
  keys::Coins.set(coins - kRifle2Price);
  keys::guntwo.set(2);
  show(locktwo, false);
  show(play2, true);
  gunselect = 2;
  show(equipgun2, true);
  show(unlockgun2btn, false);
  show(successpanel, true);
  unlock2 = true;
}

void GunsSelection::buygun3() {
  playSound(btnsnd);
  const int coins = keys::Coins.get();
  if (coins < kRifle3Price) {
    zv::log().info("333");
    show(errorpanel, true);
    return;
  }
  keys::Coins.set(coins - kRifle3Price);
  keys::gunthree.set(3);
  // With 3 here update leaves the play marks as they are, whereas buygun2 sets 2 and gets play3.
  gunselect = 3;
  show(equipgun3, true);
  show(unlockgunbtn3, false);
  show(successpanel, true);
  unlock3 = true;
}

void GunsSelection::GunEquiption(int guns) {
  if (guns < 1 || guns > 4) return;
  playSound(btnsnd);
  equipcnt = guns;
  // 4 is stored and logged like the others but changes no button.
  if (guns <= 3) markEquipped(guns);
  zv::log().info("Equipped: " + std::to_string(equipcnt));
  keys::GunSelected.set(equipcnt);
}

void GunsSelection::OnCancel() {
  playSound(btnsnd);
  show(errorpanel, false);
  show(successpanel, false);
}

void GunsSelection::OnArsenalbtn() {
  show(btnmainpanel, false);
  show(arsenalpanel, true);
}

void GunsSelection::Onbackarsenal() {
  show(arsenalpanel, false);
  show(btnmainpanel, true);
}

ZV_REGISTER(GunsSelection) {
  b.op("Gunselectinput", &GunsSelection::Gunselectinput);
  b.op("buygun1", &GunsSelection::buygun1);
  b.op("buygun2", &GunsSelection::buygun2);
  b.op("buygun3", &GunsSelection::buygun3);
  b.op("GunEquiption", &GunsSelection::GunEquiption);
  b.op("OnCancel", &GunsSelection::OnCancel);
  b.op("OnArsenalbtn", &GunsSelection::OnArsenalbtn);
  b.op("Onbackarsenal", &GunsSelection::Onbackarsenal);
  b.field("gunselect", &GunsSelection::gunselect);
  b.field("unlock2", &GunsSelection::unlock2);
  b.field("unlock3", &GunsSelection::unlock3);
  b.field("successpanel", &GunsSelection::successpanel);
  b.field("errorpanel", &GunsSelection::errorpanel);
  b.staticField("gunscnt", &GunsSelection::gunscnt);
  b.staticField("equipcnt", &GunsSelection::equipcnt);
}

ZV_STATIC_RESET {
  GunsSelection::gunscnt = 0;
  GunsSelection::equipcnt = 0;
}
