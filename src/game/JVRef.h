// A shared reference to an object whose class the holder only forward-declares.
//
// The game state keeps handles to objects built by code that sits beside or above
// it (the players, the weapon, the sound player, the ads wrapper, the achievements
// client). A plain Ref<T> needs the complete T wherever it is destroyed or reset,
// which the state's own code never sees; this handle holds the object as a
// Ref<NSObject> and converts to T only in the code that stores or reads it, where
// T is complete.
#pragma once

#include <cstddef>
#include <type_traits>

#include "foundation/NSObject.h"
#include "foundation/Ref.h"

template <class T>
class JVRef {
public:
    JVRef() = default;
    JVRef(std::nullptr_t) {}
    template <class U>
    JVRef(const Ref<U>& r) : obj_(up(r.get())) {}
    template <class U>
    JVRef(U* p) : obj_(up(p)) {}

    JVRef& operator=(std::nullptr_t) {
        obj_ = nullptr;
        return *this;
    }
    template <class U>
    JVRef& operator=(const Ref<U>& r) {
        obj_ = up(r.get());
        return *this;
    }
    template <class U>
    JVRef& operator=(U* p) {
        obj_ = up(p);
        return *this;
    }

    T* get() const { return obj_ ? static_cast<T*>(obj_.get()) : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return bool(obj_); }
    operator Ref<T>() const { return Ref<T>(get()); }
    void reset() { obj_ = nullptr; }

    friend bool operator==(const JVRef& a, std::nullptr_t) { return !a.obj_; }
    friend bool operator==(const JVRef& a, const JVRef& b) { return a.obj_.get() == b.obj_.get(); }
    template <class U>
    friend bool operator==(const JVRef& a, const Ref<U>& b) { return a.obj_.get() == up(b.get()); }
    template <class U>
    friend bool operator==(const JVRef& a, const U* b) { return a.get() == b; }

private:
    template <class U>
    static NSObject* up(U* p) {
        static_assert(std::is_convertible_v<U*, T*>, "JVRef<T> holds only objects of T");
        T* t = p;
        return t;
    }

    Ref<NSObject> obj_;
};
