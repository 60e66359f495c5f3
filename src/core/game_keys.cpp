/*
 * Reads and writes the stored preferences through typed keys and builds the numbered tags. Each
 * key passes its own name and default to zv::prefs(), so callers repeat neither.
 */
#include "core/game_keys.hpp"

#include "platform/engine/engine.hpp"

namespace keys {

int IntKey::get() const { return zv::prefs().getInt(name, def); }
void IntKey::set(int v) const { zv::prefs().setInt(name, v); }
bool IntKey::exists() const { return zv::prefs().hasKey(name); }
float FloatKey::get() const { return zv::prefs().getFloat(name, def); }
void FloatKey::set(float v) const { zv::prefs().setFloat(name, v); }
bool FloatKey::exists() const { return zv::prefs().hasKey(name); }
std::string StringKey::get() const { return zv::prefs().getString(name, def); }
void StringKey::set(std::string_view v) const { zv::prefs().setString(name, v); }
bool StringKey::exists() const { return zv::prefs().hasKey(name); }

}  // namespace keys

namespace tags {

std::string target(int mission) { return std::string(TargetPrefix) + std::to_string(mission); }
// Mission 7 gives "Finish_L7". This prefix is written out here, while the flight prefixes are
// constants because AnimateCamera also parses them back into a mission number.
std::string finish(int mission) { return "Finish_L" + std::to_string(mission); }
std::string fp(int mission) { return std::string(FlightPointPrefix) + std::to_string(mission); }
std::string fpr(int mission) { return std::string(HandOverPrefix) + std::to_string(mission); }

}  // namespace tags
