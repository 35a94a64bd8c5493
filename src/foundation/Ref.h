// Intrusive shared ownership for every runtime object derived from NSObject.
#pragma once

#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>

// NSObject.h includes this header, so the class can only be declared here; counting goes through
// the two functions below, defined where NSObject is complete.
class NSObject;

namespace detail {
void refRetain(const NSObject* o);
void refRelease(const NSObject* o);
}  // namespace detail

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    // Adds a reference rather than taking one over: a new object starts at 0 and becomes 1.
    Ref(T* p) : p_(p) {
        if (p_) detail::refRetain(p_);
    }
    Ref(const Ref& o) : p_(o.p_) {
        if (p_) detail::refRetain(p_);
    }
    // The reference moves with the pointer, so the count stays as it is and o ends up empty.
    Ref(Ref&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : p_(o.get()) {
        if (p_) detail::refRetain(p_);
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(Ref<U>&& o) noexcept : p_(o.detach()) {}
    ~Ref() {
        if (p_) detail::refRelease(p_);
    }

    Ref& operator=(const Ref& o) {
        // The copy retains the new object before the temporary releases the old one, so assigning
        // a Ref to itself cannot drop the count to zero.
        Ref(o).swap(*this);
        return *this;
    }
    Ref& operator=(Ref&& o) noexcept {
        Ref(std::move(o)).swap(*this);
        return *this;
    }
    Ref& operator=(std::nullptr_t) {
        Ref().swap(*this);
        return *this;
    }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void swap(Ref& o) noexcept { std::swap(p_, o.p_); }
    // Gives up the pointer without releasing it, so its reference stays counted; the converting
    // move constructor takes it over this way.
    T* detach() {
        T* p = p_;
        p_ = nullptr;
        return p;
    }
    void reset() { *this = nullptr; }

private:
    T* p_ = nullptr;
};

template <class T, class U>
bool operator==(const Ref<T>& a, const Ref<U>& b) {
    return a.get() == b.get();
}
template <class T>
bool operator==(const Ref<T>& a, std::nullptr_t) {
    return a.get() == nullptr;
}
template <class T, class U>
bool operator==(const Ref<T>& a, const U* b) {
    return a.get() == b;
}

// makeRef<T>(args...): a new object owned by the returned reference.
template <class T, class... Args>
Ref<T> makeRef(Args&&... args) {
    return Ref<T>(new T(std::forward<Args>(args)...));
}

template <class T, class U>
Ref<T> dynamic_ref_cast(const Ref<U>& r) {
    // A failed cast gives an empty Ref; r keeps its own reference either way.
    return Ref<T>(dynamic_cast<T*>(r.get()));
}

template <class T>
struct std::hash<Ref<T>> {
    // Hashes the address, to agree with operator==.
    size_t operator()(const Ref<T>& r) const noexcept { return std::hash<const void*>()(r.get()); }
};
