// Which pairs of colliders touched in the last physics step. A pair that
// touches now is told apart as new (an enter event) or as still touching
// with one look-up, instead of sorting every touching pair of the step and
// searching it in the last step's list: in a crowd inside an alarm volume
// that is thousands of pairs a step, nearly all of them still touching.
// Only this folder and its tests include it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zv::phys {

class TouchLedger {
 public:
  enum class Seen {
    New,         // did not touch in the step before
    Continuing,  // touched in the step before too
    Again,       // already marked in this step
  };

  // Marks the pair `key` (never 0) as touching in `step` (steps count up
  // from 1, one at a time) and says how it stood before.
  Seen touch(uint64_t key, long step);
  // Asks for the memory where `key` would be looked up, ahead of touch().
  void prefetch(uint64_t key) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[home(key)]);
  }
  // Entries held, those of older steps included until the table next grows.
  size_t size() const { return used_; }

 private:
  struct Slot {
    uint64_t key = 0;  // 0: empty
    long step = 0;
  };
  size_t home(uint64_t key) const {
    // The top bits of the product: they depend on every bit of both ids.
    return static_cast<size_t>((key * 0x9e3779b97f4a7c15ull) >> shift_);
  }
  size_t find(uint64_t key) const;  // the key's slot, or the empty one where it goes
  // Keeps only the pairs of `step` and the step before, in a table sized for them.
  void rebuild(long step);
  void resize(size_t size);  // empty, `size` a power of two

  std::vector<Slot> slots_;
  size_t used_ = 0;
  int shift_ = 64;  // 64 - log2 of the table's size
};

}  // namespace zv::phys
