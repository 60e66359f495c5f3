/*
 * Builds the coin amount and the track of energy slots for any box it is given, leaving the values
 * to the caller.
 */
#include "scenes/ui_wallet.hpp"

namespace ui = zv::ui;
namespace anchor = zv::ui::anchor;
using zv::ui::Layout;

zv::Text& coinsAmount(zv::GameObject& box, const CoinsStyle& s) {
  ui::image(box, "Coin", Layout::at(anchor::left, {s.left, 0.0f}, {s.coin, s.coin}), zv::Sprite::of(zv::SpriteShape::Coin),
            zv::palette::gold);
  // Leaves a quarter of the coin's side as a gap: with the defaults, 16 + 40 * 1.25 = 66, 10 past
  // the coin's end at 56.
  return ui::text(box, "Coins", Layout::at(anchor::left, {s.left + s.coin * 1.25f, 0.0f}, {s.textWidth, s.textHeight}),
                  "0", s.fontSize, zv::TextAnchor::MiddleLeft, zv::palette::gold, true);
}

zv::GameObject& energySlots(zv::GameObject& parent, const Layout& layout) {
  zv::GameObject& track = ui::group(parent, "EnergyTrack", layout);
  for (int i = 0; i < 10; ++i) {
    const float a = i / 10.0f, b = (i + 1) / 10.0f;
    ui::image(track, "Slot" + std::to_string(i), Layout{{a, 0.0f}, {b, 1.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {-6.0f, 0.0f}},
              zv::Sprite::of(zv::SpriteShape::EnergyBar), zv::palette::panelLight);
  }
  return track;
}
