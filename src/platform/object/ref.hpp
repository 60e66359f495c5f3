// Weak handles to scene objects and components. A Ref reads as empty once its
// object has been destroyed, so a component may keep one across frames without
// ever holding a dangling pointer. Calls through an empty Ref are the caller's
// to skip (`if (auto* p = ref.get())`).
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "platform/base/assert.hpp"

namespace zv {

// Every live Object holds a slot in one table of generation numbers; a Ref
// keeps the slot and the number it saw. Destroying the object moves the
// slot's number on, which empties every Ref to it at once, and frees the slot
// for the next object. Nothing is allocated per object and copying a Ref is
// copying three words: a crowd of thousands of figures builds and tears down
// without a heap block and an atomic count behind every component.
class LifeTable {
 public:
  static std::uint32_t take();
  static void retire(std::uint32_t slot);
  static std::uint32_t generation(std::uint32_t slot) { return gens_[slot]; }

 private:
  // Plain storage that never goes away, so an object destroyed during program
  // exit still finds its slot.
  static inline std::uint32_t* gens_ = nullptr;
  static inline std::uint32_t* free_ = nullptr;
  static inline std::uint32_t size_ = 0, cap_ = 0, freeCount_ = 0;
};

// Where scene objects and components live: blocks of one size each, cut
// from large slabs and kept on a list per size once let go, for the next
// object of that size. A scene of thousands of figures is tens of thousands
// of small blocks; handing each back to the general heap when the scene
// goes costs more than the rest of its teardown, and the next scene wants
// blocks of the same sizes again. Slabs are kept for the run. Blocks larger
// than the biggest size, and every block in a sanitizer build (which has
// to see each one), come from the general heap. Like the life table, it
// serves the game's one thread.
class ObjectPool {
 public:
  static void* take(std::size_t size);
  static void give(void* p, std::size_t size) noexcept;
};

// A base that has a class, and every class under it, made in blocks of the
// object pool (the deleting destructor hands over the size of the most
// derived class).
struct FromPool {
  static void* operator new(std::size_t size) { return ObjectPool::take(size); }
  static void operator delete(void* p, std::size_t size) noexcept { ObjectPool::give(p, size); }
};

// A standard allocator over the object pool, for the small lists every
// scene object keeps (its children, its components): a crowd's teardown
// hands them back to the pool's free lists instead of to the general heap
// one by one. Stateless, so lists move and swap as with the default one.
template <class T>
struct PoolAllocator {
  static_assert(alignof(T) <= 16, "pool blocks are aligned to 16 bytes");
  using value_type = T;
  PoolAllocator() = default;
  template <class U>
  PoolAllocator(const PoolAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(ObjectPool::take(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { ObjectPool::give(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const PoolAllocator<U>&) const noexcept { return true; }
};

// Base of everything a Ref can name. The slot is held as long as the object
// is alive; destroy() lets it go, which empties every Ref at once.
class Object : public FromPool {
 public:
  Object() : slot_(LifeTable::take()), gen_(LifeTable::generation(slot_)) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() { markDestroyed(); }

  // Objects and components come from the object pool; the aligned and
  // placement forms beside it hide the base's, so it is named again.
  using FromPool::operator new;
  using FromPool::operator delete;
  static void* operator new(std::size_t size, std::align_val_t a) { return ::operator new(size, a); }
  // (The global sized forms need sized deallocation, which not every
  // compiler turns on by default.)
  static void operator delete(void* p, std::size_t, std::align_val_t a) noexcept { ::operator delete(p, a); }
  static void* operator new(std::size_t, void* at) noexcept { return at; }
  static void operator delete(void*, void*) noexcept {}

  bool alive() const { return alive_; }
  std::uint32_t lifeSlot() const { return slot_; }
  std::uint32_t lifeGeneration() const { return gen_; }

 protected:
  void markDestroyed() {
    if (!alive_) return;
    alive_ = false;
    LifeTable::retire(slot_);
  }

 private:
  std::uint32_t slot_;
  std::uint32_t gen_;
  bool alive_ = true;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) { reset(p); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) { reset(o.get()); }

  void reset(T* p = nullptr) {
    if (p && p->alive()) {
      ptr_ = p;
      slot_ = p->lifeSlot();
      gen_ = p->lifeGeneration();
    } else {
      ptr_ = nullptr;
      slot_ = gen_ = 0;
    }
  }
  T* get() const { return ptr_ && LifeTable::generation(slot_) == gen_ ? ptr_ : nullptr; }
  T* operator->() const {
    ZV_ASSERT(get() != nullptr, "member access through an empty Ref");
    return get();
  }
  T& operator*() const {
    ZV_ASSERT(get() != nullptr, "an empty Ref dereferenced");
    return *get();
  }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  // True if this Ref was ever set to an object that has since gone.
  bool wasDestroyed() const { return ptr_ != nullptr && LifeTable::generation(slot_) != gen_; }

 private:
  T* ptr_ = nullptr;
  std::uint32_t slot_ = 0;
  std::uint32_t gen_ = 0;
};

}  // namespace zv
