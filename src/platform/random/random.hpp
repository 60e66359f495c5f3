// The seeded random source. Whole-number ranges are [min, max), float ranges
// [min, max] with both ends reachable, as the game's tables assume.
#pragma once

#include <cstdint>

namespace zv {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { setSeed(seed); }
  void setSeed(uint64_t seed);
  uint64_t seed() const { return seed_; }

  int range(int minInclusive, int maxExclusive);  // min when max <= min
  float range(float minInclusive, float maxInclusive);
  float value();  // [0, 1], both ends included
  uint64_t next();
  // A digest of where the sequence stands (replays compare it).
  uint64_t stateDigest() const { return s_[0] ^ (s_[1] << 1) ^ (s_[2] << 2) ^ (s_[3] << 3); }

 private:
  uint64_t seed_ = 1;
  uint64_t s_[4] = {};
};

}  // namespace zv
