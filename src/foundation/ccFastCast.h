// dynamic_cast with a small cache keyed by the object's dynamic type. A cast's
// result for a given most-derived type is always the same offset (or always a
// failure), so after the first object of a type the cast is a typeid load and a
// table probe instead of a walk of the class tree with type-name compares.
// Main thread only, like the rest of the runtime.
#pragma once

#include <cstddef>
#include <cstdint>
#include <typeinfo>

namespace Scene2D {

namespace detail {
struct FastCastEntry {
    const std::type_info* type = nullptr;
    std::ptrdiff_t delta = 0;
    bool ok = false;
};
}  // namespace detail

// Same result as dynamic_cast<To*>(p) for class trees where From occurs once in
// every object (no repeated non-virtual base), which holds for the runtime's.
template <class To, class From>
To* fastCast(From* p) {
    static detail::FastCastEntry cache[16];
    if (!p) return nullptr;
    const std::type_info* t = &typeid(*p);
    detail::FastCastEntry& e = cache[(reinterpret_cast<std::uintptr_t>(t) >> 4) & 15];
    if (e.type != t) {
        To* r = dynamic_cast<To*>(p);
        e.type = t;
        e.ok = r != nullptr;
        e.delta = r ? static_cast<std::ptrdiff_t>(reinterpret_cast<std::uintptr_t>(r) -
                                                  reinterpret_cast<std::uintptr_t>(p))
                    : 0;
        return r;
    }
    if (!e.ok) return nullptr;
    return reinterpret_cast<To*>(reinterpret_cast<std::uintptr_t>(p) + static_cast<std::uintptr_t>(e.delta));
}

}  // namespace Scene2D
