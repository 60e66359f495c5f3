#include "platform/object/ref.hpp"

#include <cstdlib>
#include <new>

namespace zv {

namespace {

std::uint32_t* grow(std::uint32_t* p, std::uint32_t count) {
  void* q = std::realloc(p, sizeof(std::uint32_t) * count);
  if (!q) throw std::bad_alloc();
  return static_cast<std::uint32_t*>(q);
}

}  // namespace

std::uint32_t LifeTable::take() {
  if (freeCount_ > 0) return free_[--freeCount_];
  if (size_ == cap_) {
    const std::uint32_t cap = cap_ ? cap_ * 2 : 4096;
    gens_ = grow(gens_, cap);
    free_ = grow(free_, cap);
    cap_ = cap;
  }
  gens_[size_] = 0;
  return size_++;
}

void LifeTable::retire(std::uint32_t slot) {
  ++gens_[slot];
  free_[freeCount_++] = slot;
}

}  // namespace zv
