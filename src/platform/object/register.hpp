// Registration of a class's operations and plain-value fields, in one table
// beside the class:
//
//   ZV_REGISTER(Door) {
//     b.op("Open", &Door::Open);
//     b.field("openAngle", &Door::openAngle);
//     b.staticField("lastOpened", &Door::lastOpened);
//   }
//
// Engine classes in a namespace use ZV_REGISTER_AS(zv::BoxCollider, "BoxCollider").
#pragma once

#include <string>
#include <type_traits>

#include "platform/object/class_info.hpp"
#include "platform/object/game_object.hpp"
#include "platform/object/world.hpp"

namespace zv {

// Left without a general definition, so registering a field of an unsupported type fails at
// compile time instead of getting a wrong kind.
template <class F> struct ValueOf;
template <> struct ValueOf<bool> { static constexpr ValueKind kind = ValueKind::Bool; };
template <> struct ValueOf<int> { static constexpr ValueKind kind = ValueKind::Int; };
template <> struct ValueOf<float> { static constexpr ValueKind kind = ValueKind::Float; };
template <> struct ValueOf<std::string> { static constexpr ValueKind kind = ValueKind::String; };
template <> struct ValueOf<Vec2> { static constexpr ValueKind kind = ValueKind::Vec2; };
template <> struct ValueOf<Vec3> { static constexpr ValueKind kind = ValueKind::Vec3; };

// Tells Ref fields apart at compile time; Target is the class the Ref points to, which decides how
// its name is read.
template <class F> struct IsRef : std::false_type {};
template <class X> struct IsRef<Ref<X>> : std::true_type { using Target = X; };

// Converts between a field's C++ value and a Value; doubles and numbers of
// other kinds are accepted where they fit.
template <class F>
Value toValue(const F& f) {
  // Value has no double here, so a double is narrowed to float and may lose digits; kindFor
  // reports Float to match.
  if constexpr (std::is_same_v<F, double>) return Value{static_cast<float>(f)};
  else if constexpr (std::is_enum_v<F>) return Value{static_cast<int>(f)};
  else return Value{f};
}

template <class F>
bool fromValue(const Value& v, F& out) {
  // On failure the function returns false and leaves out as it was, which lets setters pass the
  // result straight on. For a bool, a number other than 0 counts as true, so 0.5 reads as true.
  if constexpr (std::is_same_v<F, bool>) {
    if (auto* b = std::get_if<bool>(&v)) { out = *b; return true; }
    if (auto n = asNumber(v)) { out = *n != 0.0; return true; }
    return false;
  } else if constexpr (std::is_same_v<F, int> || std::is_enum_v<F>) {
    if (auto* i = std::get_if<int>(&v)) { out = static_cast<F>(*i); return true; }
    // A fractional number is cut toward zero: 2.9 becomes 2 and -2.9 becomes -2.
    if (auto n = asNumber(v)) { out = static_cast<F>(static_cast<int>(*n)); return true; }
    return false;
  } else if constexpr (std::is_same_v<F, float> || std::is_same_v<F, double>) {
    if (auto n = asNumber(v)) { out = static_cast<F>(*n); return true; }
    return false;
  } else {
    // Strings and vectors are taken only from a Value holding exactly that type; nothing is
    // converted.
    if (auto* x = std::get_if<F>(&v)) { out = *x; return true; }
    return false;
  }
}

template <class F>
constexpr ValueKind kindFor() {
  // Must agree with toValue: the kind announced for a field is the one its getter delivers.
  if constexpr (std::is_same_v<F, double>) return ValueKind::Float;
  else if constexpr (std::is_enum_v<F>) return ValueKind::Int;
  else return ValueOf<F>::kind;
}

template <class T>
class ClassBuilder {
 public:
  // Writes straight into the given ClassInfo, which has to outlive the builder. Methods return the
  // builder so calls can be chained, and op() and field() note their entry for a limit() that
  // follows.
  explicit ClassBuilder(ClassInfo& info) : info_(info) {}

  template <class B>
  ClassBuilder& base() {
    // Asking for the base's class also defines it if that has not happened yet, so the order in
    // which classes register does not matter.
    info_.base = &B::staticClass();
    return *this;
  }

  ClassBuilder& op(const std::string& name, void (T::*fn)()) {
    // The casts to T in the stored functions are unchecked, so an entry may only be run on a
    // component that really is a T.
    info_.ops[name] = OpInfo{ValueKind::None, [fn](Component& c, const Value&) { (static_cast<T&>(c).*fn)(); }, {}};
    lastOp_ = &info_.ops[name];
    lastField_ = nullptr;
    return *this;
  }
  template <class A>
  ClassBuilder& op(const std::string& name, void (T::*fn)(A)) {
    using Arg = std::remove_cvref_t<A>;
    info_.ops[name] = OpInfo{kindFor<Arg>(), [fn](Component& c, const Value& v) {
                               // The argument starts value-initialised (0, false or an empty
                               // string) and keeps that value if the conversion fails; the call is
                               // made either way.
                               Arg a{};
                               fromValue(v, a);
                               (static_cast<T&>(c).*fn)(a);
                             }, {}};
    lastOp_ = &info_.ops[name];
    lastField_ = nullptr;
    return *this;
  }

  // Limits the number the operation or field registered just before takes,
  // both ends included: b.op("setPositionCount", ...).limit(0, 100000). A
  // script line outside them is malformed; a field's set() refuses the value.
  ClassBuilder& limit(double lo, double hi) {
    const ValueRange r{lo, hi};
    // For an operation the range is only recorded; the stored call itself does not test it.
    if (lastOp_) lastOp_->range = r;
    if (lastField_) {
      lastField_->range = r;
      // The old setter is copied into the new one before being replaced, so the wrapper calls the
      // original and not itself. The range is tested first: with limit(0, 10), 10 is written,
      // while 12 returns false and leaves the field untouched. A second limit() on the same field
      // wraps again, so both ranges then apply.
      lastField_->set = [set = lastField_->set, r](Component& c, const Value& v) { return r.holds(v) && set(c, v); };
    }
    return *this;
  }

  template <class F>
  ClassBuilder& field(const std::string& name, F T::*member) {
    FieldInfo f;
    // A Ref is shown as the name of its object, or "none" when it is empty or its object is gone.
    // It cannot be set, as a name does not identify one object.
    if constexpr (IsRef<F>::value) {
      f.kind = ValueKind::String;
      f.readOnly = true;
      f.get = [member](const Component& c) -> Value {
        auto* p = (static_cast<const T&>(c).*member).get();
        if (!p) return Value{std::string("none")};
        // A GameObject has its own name; a component is shown by the name of the object it sits
        // on.
        if constexpr (std::is_base_of_v<GameObject, typename IsRef<F>::Target>) return Value{p->name()};
        else return Value{p->gameObject().name()};
      };
      f.set = [](Component&, const Value&) { return false; };
    } else {
      f.kind = kindFor<F>();
      f.get = [member](const Component& c) { return toValue(static_cast<const T&>(c).*member); };
      f.set = [member](Component& c, const Value& v) { return fromValue(v, static_cast<T&>(c).*member); };
    }
    info_.fields[name] = std::move(f);
    // The order of registration is kept separately from the lookup by name.
    info_.fieldOrder.push_back(name);
    lastField_ = &info_.fields[name];
    lastOp_ = nullptr;
    return *this;
  }

  // A read-only field computed by a const member: what scripts and the
  // inspector may look at but not write (is a sound playing, which state).
  template <class R>
  ClassBuilder& getter(const std::string& name, R (T::*fn)() const) {
    using F = std::remove_cvref_t<R>;
    FieldInfo f;
    f.kind = kindFor<F>();
    f.readOnly = true;
    // The result is copied into a plain F, so a member returning a const reference works the same
    // as one returning a value.
    f.get = [fn](const Component& c) { return toValue(F((static_cast<const T&>(c).*fn)())); };
    f.set = [](Component&, const Value&) { return false; };
    info_.fields[name] = std::move(f);
    info_.fieldOrder.push_back(name);
    lastOp_ = nullptr;
    lastField_ = nullptr;
    return *this;
  }

  // A value read and written through functions instead of a member (the
  // enabled flag, which the component keeps to itself).
  template <class F, class Get, class Set>
  ClassBuilder& property(const std::string& name, Get get, Set set) {
    FieldInfo f;
    f.kind = kindFor<F>();
    f.get = [get](const Component& c) { return toValue(F(get(static_cast<const T&>(c)))); };
    f.set = [set](Component& c, const Value& v) {
      F x{};
      // A value that does not convert returns before the setter function runs, so the setter never
      // sees a made-up default.
      if (!fromValue(v, x)) return false;
      set(static_cast<T&>(c), x);
      return true;
    };
    info_.fields[name] = std::move(f);
    info_.fieldOrder.push_back(name);
    return *this;
  }

  // A value scripts and the inspector can read but not write.
  template <class F, class Get>
  ClassBuilder& readOnlyProperty(const std::string& name, Get get) {
    FieldInfo f;
    f.kind = kindFor<F>();
    f.readOnly = true;
    f.get = [get](const Component& c) { return toValue(F(get(static_cast<const T&>(c)))); };
    f.set = [](Component&, const Value&) { return false; };
    info_.fields[name] = std::move(f);
    info_.fieldOrder.push_back(name);
    return *this;
  }

  template <class F>
  ClassBuilder& staticField(const std::string& name, F* ptr) {
    // Statics belong to the class, so these functions take no component. They keep the pointer
    // itself, which must stay valid as long as the class information is used.
    StaticInfo s;
    if constexpr (IsRef<F>::value) {
      s.kind = ValueKind::String;
      s.readOnly = true;
      s.get = [ptr]() -> Value {
        auto* p = ptr->get();
        if (!p) return Value{std::string("none")};
        if constexpr (std::is_base_of_v<GameObject, typename IsRef<F>::Target>) return Value{p->name()};
        else return Value{p->gameObject().name()};
      };
      s.set = [](const Value&) { return false; };
    } else {
      s.kind = kindFor<F>();
      s.get = [ptr]() { return toValue(*ptr); };
      s.set = [ptr](const Value& v) { return fromValue(v, *ptr); };
    }
    info_.statics[name] = std::move(s);
    lastOp_ = nullptr;
    lastField_ = nullptr;
    return *this;
  }

 private:
  ClassInfo& info_;
  OpInfo* lastOp_ = nullptr;
  FieldInfo* lastField_ = nullptr;
};

// A hook's member pointer has the base's type until some class on the way
// down declares its own.
template <class FixedFn, class UpdateFn, class GuiFn>
constexpr unsigned hookMask() {
  using Empty = void (Component::*)();
  // Comparing types finds overrides without an instance. A class that declares only update() gets
  // just kHookUpdate, since its other two pointers still have the type void (Component::*)(). An
  // override inherited from a class in between counts too.
  unsigned m = 0;
  if (!std::is_same_v<FixedFn, Empty>) m |= kHookFixedUpdate;
  if (!std::is_same_v<UpdateFn, Empty>) m |= kHookUpdate;
  if (!std::is_same_v<GuiFn, Empty>) m |= kHookGui;
  return m;
}

template <class T>
const ClassInfo& defineClass(const char* name, void (*describe)(ClassBuilder<T>&), unsigned hooks = kHookAll) {
  ClassInfo& info = ClassRegistry::get().define(name);
  info.hooks = hooks;
  // An abstract class, or one without a default constructor, gets no add function, because it
  // cannot be created from its class information alone; its operations and fields are still
  // described.
  if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
    info.add = [](GameObject& g) -> Component* { return &g.addComponent<T>(); };
  ClassBuilder<T> b(info);
  describe(b);
  return info;
}

}  // namespace zv

#define ZV_CAT_(a, b) a##b
// The extra step expands the arguments before ## joins them; joined directly, a macro argument
// would be pasted by its name.
#define ZV_CAT(a, b) ZV_CAT_(a, b)

// Defines staticClass() and ends in the head of the describe function, so the braces after the
// macro become its body. The local static runs defineClass once, on first use, and the static bool
// forces that use at program start. ID arrives already expanded, so every name built from it
// carries the same number.
#define ZV_REGISTER_IMPL(T, NAME, ID)                                                              \
  static void ZV_CAT(zvDescribe_, ID)(::zv::ClassBuilder<T> & b);                                  \
  const ::zv::ClassInfo& T::staticClass() {                                                        \
    static const ::zv::ClassInfo& info = ::zv::defineClass<T>(                                     \
        NAME, &ZV_CAT(zvDescribe_, ID),                                                            \
        ::zv::hookMask<decltype(&T::fixedUpdate), decltype(&T::update), decltype(&T::onGui)>());   \
    return info;                                                                                   \
  }                                                                                                \
  [[maybe_unused]] static const bool ZV_CAT(zvRegistered_, ID) = (T::staticClass(), true);         \
  static void ZV_CAT(zvDescribe_, ID)([[maybe_unused]] ::zv::ClassBuilder<T> & b)

// The class name is taken as written, so a qualified name would keep its namespace; ZV_REGISTER_AS
// gives the registered name separately.
#define ZV_REGISTER(T) ZV_REGISTER_IMPL(T, #T, __COUNTER__)
#define ZV_REGISTER_AS(T, NAME) ZV_REGISTER_IMPL(T, NAME, __COUNTER__)
