// An open-addressing table of pair keys with the last step each touched.
// Entries of older steps read as not touching; they are dropped whenever the
// table fills past half, so it stays about the size of one step's pairs.
#include "platform/physics/touch_ledger.hpp"

namespace zv::phys {

namespace {
constexpr size_t kSmallest = 1024;
}

size_t TouchLedger::find(uint64_t key) const {
  const size_t mask = slots_.size() - 1;
  size_t i = home(key);
  while (slots_[i].key != 0 && slots_[i].key != key) i = (i + 1) & mask;
  return i;
}

TouchLedger::Seen TouchLedger::touch(uint64_t key, long step) {
  if (slots_.empty()) resize(kSmallest);
  size_t i = find(key);
  if (slots_[i].key == key) {
    Slot& s = slots_[i];
    if (s.step == step) return Seen::Again;
    const bool continuing = s.step == step - 1;
    s.step = step;
    return continuing ? Seen::Continuing : Seen::New;
  }
  if ((used_ + 1) * 2 > slots_.size()) {
    rebuild(step);
    i = find(key);
  }
  slots_[i] = {key, step};
  ++used_;
  return Seen::New;
}

void TouchLedger::resize(size_t size) {
  slots_.assign(size, Slot{});
  used_ = 0;
  shift_ = 64;
  for (size_t n = size; n > 1; n >>= 1) --shift_;
}

void TouchLedger::rebuild(long step) {
  std::vector<Slot> old;
  old.swap(slots_);
  size_t live = 0;
  for (const Slot& s : old) live += s.key != 0 && s.step >= step - 1;
  size_t size = kSmallest;
  while (size < live * 4) size *= 2;
  resize(size);
  for (const Slot& s : old)
    if (s.key != 0 && s.step >= step - 1) {
      slots_[find(s.key)] = s;
      ++used_;
    }
}

}  // namespace zv::phys
