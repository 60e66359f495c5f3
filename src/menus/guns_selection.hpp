// The gun shop: three rifle pages with each rifle's picture and turning
// model, buying rifles 2 (1500 coins) and 3 (2500), and equipping one; the
// equipped rifle is stored under "GunSelected" for the mission's rifle holder.
#pragma once

#include <vector>

#include "platform/object/component.hpp"
#include "platform/ui/ui_types.hpp"

namespace zv {
class AudioSource;
class Image;
class Text;
}  // namespace zv

class GunsSelection : public zv::Component {
  ZV_COMPONENT(GunsSelection)
 public:
  static constexpr int kRifle2Price = 1500;
  static constexpr int kRifle3Price = 2500;
  static constexpr const char* kEquip = "Equip";
  static constexpr const char* kEquipped = "Equipped";

  static int gunscnt;   // rifle page shown: 1-3 (4 shows nothing)
  static int equipcnt;  // rifle equipped, stored as "GunSelected"

  zv::Ref<zv::Image> gunimg;
  std::vector<zv::Sprite> gunsprites;  // pictures of rifles 1-3
  zv::Ref<zv::GameObject> lockone, locktwo, lockthree;
  zv::Ref<zv::GameObject> play1, play2, play3;
  int gunselect = 0;  // which of the play marks shows
  zv::Ref<zv::Text> savescoreqq;
  zv::Ref<zv::Text> totalcoinstxt;
  zv::Ref<zv::GameObject> unlockgun2btn, unlockgunbtn3;
  zv::Ref<zv::GameObject> equipgun1, equipgun2, equipgun3;  // each: an image, and its label as child 0
  zv::Sprite equipimg, equippedimg;
  bool unlock2 = false, unlock3 = false;
  zv::Ref<zv::GameObject> successpanel;
  zv::Ref<zv::GameObject> errorpanel;
  zv::Ref<zv::AudioSource> btnsnd;
  std::vector<zv::Ref<zv::GameObject>> gunmodels;  // 3D models of rifles 1-3
  zv::Ref<zv::GameObject> btnmainpanel, arsenalpanel;

  void start() override;
  void update() override;

  void Gunselectinput(int guns);
  void buygun1();
  void buygun2();
  void buygun3();
  void GunEquiption(int guns);
  void OnCancel();
  void OnArsenalbtn();
  void Onbackarsenal();

 private:
  // The chosen rifle's equip button reads "Equipped", the other two "Equip".
  void markEquipped(int rifle);
  void showModel(int index);
};
