/*
 * Spreads one 64-bit seed over four state words, then steps them to make every number. Each draw
 * takes one step, except an empty whole-number range, which takes none, so replays need the same
 * seed and the same calls in the same order.
 */
#include "platform/random/random.hpp"

namespace zv {

static uint64_t splitmix(uint64_t& x) {
  uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

void Random::setSeed(uint64_t seed) {
  seed_ = seed;
  uint64_t x = seed;
  for (auto& s : s_) s = splitmix(x);
}

static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

uint64_t Random::next() {  // xoshiro256**
  uint64_t result = rotl(s_[1] * 5, 7) * 9;
  uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 45);
  return result;
}

int Random::range(int lo, int hi) {
  if (hi <= lo) return lo;
  // Widened before subtracting because the span can exceed an int: -2000000000 to 2000000000 gives
  // 4000000000.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo);
  return static_cast<int>(lo + static_cast<int64_t>(next() % span));
}

float Random::value() {
  // 24 random bits over 2^24 - 1 steps: 0 and 1 both come up.
  return static_cast<float>(next() >> 40) / static_cast<float>((1u << 24) - 1);
}

float Random::range(float lo, float hi) { return lo + (hi - lo) * value(); }

}  // namespace zv
