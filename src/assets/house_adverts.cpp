/*
 * Supplies the game's own adverts: text cards, an interstitial and a video drawn frame by frame
 * from vector shapes. Each frame depends only on the time, the video's length and the painter's
 * width, with hashes in place of random numbers, so frames can be drawn in any order. Painting
 * runs from back to front: sky, towers, target roof, scope and caption. Heights assume a canvas
 * 720 units high.
 */
#include "assets/house_adverts.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "assets/rifles.hpp"
#include "core/missions.hpp"

namespace {

using zv::Color;
using zv::Rect;
using zv::Vec2;

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// Eases between 0 and 1 with a flat start and finish: 0.25 gives about 0.16 and 0.5 gives 0.5.
// Input is clamped first, so callers may pass values that overshoot.
float smooth(float v) {
  v = clamp01(v);
  return v * v * (3.0f - 2.0f * v);
}

// A stable pseudo-random value in [0, 1) for building `i` of a layer.
float hash01(int i, int layer) {
  // The conversion to unsigned makes negative indices valid too; the leftmost slot is -1 while the
  // camera is at its start.
  uint32_t h = static_cast<uint32_t>(i) * 0x9E3779B1u ^ static_cast<uint32_t>(layer) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  // Keeps 24 bits, which a float holds exactly, and divides by 2 to the 24th, so the result stays
  // below 1.
  return static_cast<float>(h & 0xFFFFFF) / 16777216.0f;
}

// One row of towers. A smaller `parallax` makes the row slide more slowly and so look farther
// away.
struct Layer {
  float parallax;    // share of the camera's travel this layer moves
  float baseY;       // ground line, in 720-high units
  float minH, maxH;  // building heights
  float minW, maxW;
  Color colour;
  bool windows;
};

// How far the camera has flown: fast at first, easing to a stop over the
// target's roof at 60 % of the video.
float cameraTravel(float t, float length) {
  // The clamp holds the camera still after 60 % of the length. In a 15 s video the flight ends at
  // 9 s; at 4.5 s `u` is 0.5 and the camera has already covered 1950 of its 2600 units.
  float u = clamp01(t / (0.6f * length));
  return 2600.0f * (1.0f - (1.0f - u) * (1.0f - u));
}

void paintLayer(zv::AdPainter& p, const Layer& l, int layer, float cam, float width) {
  float offset = cam * l.parallax;
  // Buildings sit on a grid of slots; each slot's width and height come from its hash.
  const float slot = l.maxW;
  // One spare slot on either side covers towers cut by the screen edge. With an offset of 1950,
  // slots of 210 and a width of 1280, slots 8 to 17 are drawn.
  int first = static_cast<int>(std::floor(offset / slot)) - 1;
  int last = static_cast<int>(std::ceil((offset + width) / slot)) + 1;
  for (int i = first; i <= last; ++i) {
    float w = l.minW + (l.maxW - l.minW) * hash01(i, layer);
    // Adding a different constant to the layer number gives height, rooftop box and windows hashes
    // of their own, so a wide tower is not always a tall one.
    float h = l.minH + (l.maxH - l.minH) * hash01(i, layer + 17);
    // A slot is as wide as the widest tower, so neighbours never overlap; a narrower one is
    // centred, a width of 150 in a slot of 210 leaving 30 on each side.
    float x = i * slot - offset + (slot - w) * 0.5f;
    Rect b{x, l.baseY - h, w, h};
    p.rect(b, l.colour);
    // A rooftop box on some.
    if (hash01(i, layer + 31) > 0.6f) p.rect({x + w * 0.2f, b.y - 14.0f, w * 0.25f, 14.0f}, l.colour);
    if (!l.windows) continue;
    // The limits keep the 9 by 13 panes at least 7 units clear of the right wall and the ground
    // line.
    for (float wy = b.y + 16.0f; wy < l.baseY - 20.0f; wy += 26.0f)
      for (float wx = x + 10.0f; wx < x + w - 16.0f; wx += 22.0f) {
        int cell = static_cast<int>(wx * 0.37f + wy * 1.3f) + i * 97;
        if (hash01(cell, layer + 5) > 0.55f) p.rect({wx, wy, 9.0f, 13.0f}, Color::rgb(0xffd27a, 0.85f));
      }
  }
}

void paintCaption(zv::AdPainter& p, float width, float t, float length) {
  struct Caption {
    const char* big;
    const char* small;
  };
  static const Caption kCaptions[] = {
      {"Ten missions. One city.", "Snipers on the roofs, a bomber in the crowd, a runner on the loose"},
      {"One shot is all you get.", "Steady your breath, set the zoom, mind the wind of the street"},
      {"ZARVENKO", "Play the next mission now"},
  };
  float share = t / std::max(length, 0.01f);
  // Each caption has a third of the video. At the very end `share * 3` reaches 3, and the minimum
  // keeps the index on the last entry.
  int i = std::min(2, static_cast<int>(share * 3.0f));
  float local = share * 3.0f - static_cast<float>(i);
  // Fades take a sixth of a caption's time, about 0.8 s in a 15 s video. The last caption has no
  // fade-out, so the advert ends with the game's name showing.
  float alpha = smooth(local * 6.0f) * (i == 2 ? 1.0f : smooth((1.0f - local) * 6.0f));
  p.rect({0.0f, 560.0f, width, 160.0f}, Color{0.0f, 0.0f, 0.0f, 0.45f * alpha});
  p.text({40.0f, 572.0f, width - 80.0f, 70.0f}, kCaptions[i].big, i == 2 ? 56.0f : 44.0f,
         zv::palette::text.withAlpha(alpha), zv::TextAnchor::MiddleCenter, true);
  p.text({40.0f, 640.0f, width - 80.0f, 40.0f}, kCaptions[i].small, 22.0f, zv::palette::gold.withAlpha(alpha),
         zv::TextAnchor::MiddleCenter, false);
}

}  // namespace

void paintCityFlight(zv::AdPainter& p, float t, float length) {
  Vec2 size = p.size();
  float w = size.x;
  float cam = cameraTravel(t, length);
  // A slow sway of up to 6 units; the farther rows take a smaller share of it, which adds to the
  // depth.
  float bob = std::sin(t * 1.7f) * 6.0f;

  // Dusk sky, the sun low behind the towers, clouds drifting.
  p.gradient({0.0f, 0.0f, w, 470.0f}, Color::rgb(0x1b2a4a), Color::rgb(0xf0944a));
  p.circle({w * 0.72f - cam * 0.02f, 360.0f + bob}, 70.0f, Color::rgb(0xffd08a, 0.9f));
  for (int c = 0; c < 5; ++c) {
    float cx = std::fmod(c * 430.0f - cam * 0.08f - t * 14.0f, w + 400.0f);
    // `fmod` keeps the sign of its input, so a cloud can come out negative. Clouds are at most 300
    // wide, so one is moved to the right only once it is fully out of view.
    if (cx < -300.0f) cx += w + 400.0f;
    float cy = 80.0f + 40.0f * hash01(c, 3);
    p.rect({cx, cy, 220.0f + 80.0f * hash01(c, 4), 22.0f}, Color{1.0f, 0.9f, 0.85f, 0.18f}, 11.0f);
  }

  // Haze between the rows of towers.
  p.gradient({0.0f, 440.0f, w, 280.0f}, Color::rgb(0x3a3048), Color::rgb(0x0e0e14));
  const Layer far{0.25f, 470.0f + bob * 0.3f, 120.0f, 260.0f, 60.0f, 120.0f, Color::rgb(0x4a3f5c), false};
  const Layer mid{0.55f, 560.0f + bob * 0.6f, 140.0f, 330.0f, 80.0f, 150.0f, Color::rgb(0x2b2838), true};
  const Layer near{1.0f, 720.0f + bob, 180.0f, 420.0f, 120.0f, 210.0f, Color::rgb(0x121219), true};
  paintLayer(p, far, 1, cam, w);
  paintLayer(p, mid, 2, cam, w);
  paintLayer(p, near, 3, cam, w);

  // The target's roof, where the flight comes to rest.
  float roofX = 2600.0f + w * 0.62f - cam;
  float roofY = 430.0f + bob;
  p.rect({roofX - 110.0f, roofY, 220.0f, 720.0f - roofY}, Color::rgb(0x0b0b10));
  float share = t / std::max(length, 0.01f);
  bool down = share >= 0.8f;
  Color figure = Color::rgb(0x1a0f0f);
  if (!down) {
    // The man on the roof paces and checks his phone.
    float pace = std::sin(t * 1.3f) * 40.0f;
    Vec2 feet{roofX + pace, roofY};
    p.rect({feet.x - 9.0f, feet.y - 52.0f, 18.0f, 52.0f}, figure, 4.0f);
    p.circle({feet.x, feet.y - 62.0f}, 10.0f, figure);
    p.rect({feet.x + 8.0f, feet.y - 44.0f, 10.0f, 6.0f}, Color::rgb(0x7fd1ff));
  } else {
    p.rect({roofX - 20.0f, roofY - 16.0f, 56.0f, 16.0f}, figure, 4.0f);
    p.circle({roofX + 44.0f, roofY - 9.0f}, 9.0f, figure);
  }

  // The scope finds him, then the shot.
  if (share >= 0.6f) {
    // The aim starts as the camera stops and is complete at 78 % of the video, just before the
    // shot at 80 %.
    float aim = smooth((share - 0.6f) / 0.18f);
    // Must match the pacing used to draw the man, or the crosshair would drift off him.
    float pace = down ? 0.0f : std::sin(t * 1.3f) * 40.0f;
    Vec2 target{roofX + pace, roofY - 40.0f};
    // Slides from the screen's centre to the target as `aim` goes from 0 to 1.
    Vec2 c{w * 0.5f + (target.x - w * 0.5f) * aim, 360.0f + (target.y - 360.0f) * aim};
    float r = 190.0f;
    p.rect({0.0f, 0.0f, w, 720.0f}, Color{0.0f, 0.0f, 0.0f, 0.35f});
    p.circle(c, r, Color{0.0f, 0.0f, 0.0f, 0.9f}, 14.0f);
    p.line({c.x - r, c.y}, {c.x + r, c.y}, Color{0.0f, 0.0f, 0.0f, 0.85f}, 2.0f);
    p.line({c.x, c.y - r}, {c.x, c.y + r}, Color{0.0f, 0.0f, 0.0f, 0.85f}, 2.0f);
    p.circle(c, 4.0f, zv::palette::danger);
    if (down) {
      float since = (share - 0.8f) * length;
      // The flash lasts 0.4 s whatever the video's length: after 0.2 s it is half transparent with
      // a radius of 80, growing towards 120.
      float flash = std::max(0.0f, 1.0f - since * 2.5f);
      if (flash > 0.0f) p.circle(target, 40.0f + 80.0f * (1.0f - flash), Color{1.0f, 0.95f, 0.8f, flash});
      p.text({c.x - 200.0f, c.y - r - 50.0f, 400.0f, 40.0f}, "TARGET DOWN", 30.0f, zv::palette::danger,
             zv::TextAnchor::MiddleCenter, true);
    }
  }

  // Painted last so that the scope's shading does not darken the text.
  paintCaption(p, w, t, length);
}

zv::HouseAdContent makeHouseAdContent() {
  zv::HouseAdContent c;
  const int missions[] = {1, 7, 3, 8, 10};
  for (int n : missions) {
    const Mission* m = missions::find(n);
    // A mission number that is not found just yields no card.
    if (!m) continue;
    c.cards.push_back({std::string("Mission ") + std::to_string(n) + ": " + m->texts.title, m->texts.subtitle, "PLAY",
                       zv::palette::accent, zv::SpriteShape::Crosshair});
  }
  // Only the rifle's name is looked up; the price is plain text here and has to be kept in step
  // with the shop by hand.
  c.cards.push_back({std::string(zv::rifle(1).name) + ": 1500 coins",
                     "A longer reach and a steadier scope. In the gun shop now.", "GET", zv::palette::gold,
                     zv::SpriteShape::BulletIcon});
  c.cards.push_back({std::string(zv::rifle(2).name) + ": 2500 coins",
                     "The heaviest round in the city. Earn it mission by mission.", "GET", zv::palette::gold,
                     zv::SpriteShape::BulletIcon});
  c.cards.push_back({"Out of energy?", "Watch a video and the next mission is yours.", "WATCH", zv::palette::energy,
                     zv::SpriteShape::EnergyBar});
  c.interstitial = {"Ten missions. One city.", "Take the shot from the rooftops of Zarvenko: the target, the crowd, the "
                                               "clock. One bullet can decide it.",
                    "PLAY NOW", zv::palette::accent, zv::SpriteShape::Crosshair};
  c.paintVideo = &paintCityFlight;
  return c;
}
