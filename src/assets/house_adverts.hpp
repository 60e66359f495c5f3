// The game's own adverts, shown when no ad network fills a unit: banners and
// native cards for its missions and rifles, an interstitial, and a video
// that flies over the city at dusk, finds a target through a scope and
// takes the shot.
#pragma once

#include "platform/services/house_ads.hpp"

zv::HouseAdContent makeHouseAdContent();

// One frame of the video, `t` seconds into a video of `length` seconds.
void paintCityFlight(zv::AdPainter& p, float t, float length);
