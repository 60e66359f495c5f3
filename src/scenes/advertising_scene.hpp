// The advertising objects the scenes carry: the ad manager (one per run; a
// copy in a later scene goes by itself) and the start scene's ad hook with
// the game's advert settings.
#pragma once

namespace zv {
class World;
}

// The "AdsManager" object; also hands the house adverts their content.
void placeAdManager(zv::World& world);
// The "adInitialize" object with the unit ids, the video game id, the native
// sizes and positions, and the loading time (6 s).
void placeAdHook(zv::World& world);
