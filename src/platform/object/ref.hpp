// Weak handles to scene objects and components. A Ref reads as empty once its
// object has been destroyed, so a component may keep one across frames without
// ever holding a dangling pointer. Calls through an empty Ref are the caller's
// to skip (`if (auto* p = ref.get())`).
#pragma once

#include <memory>

#include "platform/base/assert.hpp"

namespace zv {

// Base of everything a Ref can name. The token lives as long as the object is
// alive; destroy() drops it, which empties every Ref at once.
class Object {
 public:
  Object() : token_(std::make_shared<char>(0)) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  bool alive() const { return token_ != nullptr; }
  const std::shared_ptr<char>& token() const { return token_; }

 protected:
  void markDestroyed() { token_.reset(); }

 private:
  std::shared_ptr<char> token_;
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
    ptr_ = p;
    if (p && p->alive()) token_ = p->token(); else { token_.reset(); ptr_ = nullptr; }
  }
  T* get() const { return token_.expired() ? nullptr : ptr_; }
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
  bool wasDestroyed() const { return ptr_ != nullptr && token_.expired(); }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<char> token_;
};

}  // namespace zv
