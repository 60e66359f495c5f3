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

#if defined(__SANITIZE_ADDRESS__)
#define ZV_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZV_POOL_OFF 1
#endif
#endif

#ifndef ZV_POOL_OFF
// Sizes in steps of 16 bytes up to 2 KB; a slab holds 16 KB (a few dozen
// sizes are in use at once, each with a slab only partly cut).
constexpr std::size_t kGrain = 16;
constexpr std::size_t kSizes = 128;
constexpr std::size_t kSlab = 16 * 1024;

struct FreeBlock {
  FreeBlock* next;
};

struct SizeList {
  FreeBlock* free = nullptr;
  char* next = nullptr;  // the uncut rest of the newest slab
  char* end = nullptr;
};

// Plain storage that never goes away: objects destroyed during program exit
// still hand their blocks back.
SizeList gLists[kSizes];
#endif

}  // namespace

void* ObjectPool::take(std::size_t size) {
#ifndef ZV_POOL_OFF
  const std::size_t k = (size + kGrain - 1) / kGrain;
  if (k - 1 < kSizes) {
    SizeList& l = gLists[k - 1];
    if (FreeBlock* b = l.free) {
      l.free = b->next;
      return b;
    }
    const std::size_t bytes = k * kGrain;
    if (static_cast<std::size_t>(l.end - l.next) < bytes) {
      void* slab = std::malloc(kSlab);
      if (!slab) throw std::bad_alloc();
      l.next = static_cast<char*>(slab);
      l.end = l.next + kSlab;
    }
    void* p = l.next;
    l.next += bytes;
    return p;
  }
#endif
  return ::operator new(size);
}

void ObjectPool::give(void* p, std::size_t size) noexcept {
  if (!p) return;
#ifndef ZV_POOL_OFF
  const std::size_t k = (size + kGrain - 1) / kGrain;
  if (k - 1 < kSizes) {
    SizeList& l = gLists[k - 1];
    auto* b = static_cast<FreeBlock*>(p);
    b->next = l.free;
    l.free = b;
    return;
  }
#endif
  ::operator delete(p);
}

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
