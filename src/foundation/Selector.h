// Methods called by name: timers, scheduled steps, call-function actions and the
// touch dispatcher resolve a selector on the target's class, then its bases.
#pragma once

#include <string>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

#include "foundation/Ref.h"

class NSObject;

// One argument of a call by selector.
using SelArg = std::variant<std::monostate, bool, int, float, double, std::string, Ref<NSObject>>;
using SelArgs = std::vector<SelArg>;
using SelectorFn = void (*)(NSObject* self, const SelArgs& args, const void* method);

// Built by selectorEntry and copied by value into a table. The two fields belong together, because
// only the trampoline made for that signature knows what type the stored bytes have.
struct SelectorEntry {
    SelectorFn call = nullptr;
    // The member-function pointer, type-erased; stored in the entry so one
    // trampoline per signature serves every method.
    alignas(16) unsigned char method[32] = {};
};

// One class's names plus a link to its base's table. The base is borrowed, not owned, so it must
// outlive this table.
class SelectorTable {
public:
    explicit SelectorTable(const SelectorTable* base) : base_(base) {}
    // Searches this table before its bases, so a class hides a base method of the same name. The
    // returned pointer leads into the map and stays valid when other names are added.
    const SelectorEntry* find(const std::string& name) const {
        for (const SelectorTable* t = this; t; t = t->base_) {
            auto it = t->methods_.find(name);
            if (it != t->methods_.end()) return &it->second;
        }
        return nullptr;
    }
    // Adding a name again replaces the entry in this table only; a base's entry is untouched.
    void add(const std::string& name, const SelectorEntry& e) { methods_[name] = e; }

private:
    const SelectorTable* base_;
    std::unordered_map<std::string, SelectorEntry> methods_;
};

namespace selector_detail {

template <class T>
std::decay_t<T> argAs(const SelArgs& args, size_t i) {
    using D = std::decay_t<T>;
    if (i >= args.size()) return D{};
    const SelArg& a = args[i];
    // Tested before the arithmetic branch because bool is arithmetic too; here int 2 becomes true
    // through the comparison with 0.
    if constexpr (std::is_same_v<D, bool>) {
        if (auto p = std::get_if<bool>(&a)) return *p;
        if (auto p = std::get_if<int>(&a)) return *p != 0;
        return false;
    } else if constexpr (std::is_arithmetic_v<D>) {
        if (auto p = std::get_if<int>(&a)) return static_cast<D>(*p);
        if (auto p = std::get_if<float>(&a)) return static_cast<D>(*p);
        if (auto p = std::get_if<double>(&a)) return static_cast<D>(*p);
        if (auto p = std::get_if<bool>(&a)) return static_cast<D>(*p);
        return D{};
    } else if constexpr (std::is_same_v<D, std::string>) {
        if (auto p = std::get_if<std::string>(&a)) return *p;
        return {};
    } else if constexpr (std::is_pointer_v<D>) {
        using O = std::remove_pointer_t<D>;
        // The pointer is borrowed from args, which holds the object during the call; an object of
        // another class gives null.
        if (auto p = std::get_if<Ref<NSObject>>(&a)) return dynamic_cast<O*>(p->get());
        return nullptr;
    } else {
        // Ref<X>
        using O = std::remove_pointer_t<decltype(std::declval<D>().get())>;
        if (auto p = std::get_if<Ref<NSObject>>(&a)) return D(dynamic_cast<O*>(p->get()));
        return D{};
    }
}

template <class C, class R, class... A, size_t... I>
void invoke(C* self, R (C::*m)(A...), const SelArgs& args, std::index_sequence<I...>) {
    (self->*m)(argAs<A>(args, I)...);
}

template <class C, class R, class... A>
void trampoline(NSObject* self, const SelArgs& args, const void* method) {
    using M = R (C::*)(A...);
    M m;
    static_assert(sizeof(M) <= sizeof(SelectorEntry::method));
    // Copies the bytes back into a member pointer of the exact type that selectorEntry stored; any
    // other M would misread them.
    __builtin_memcpy(&m, method, sizeof(M));
    // The cast finds the C part of the object, which need not share its address with the NSObject
    // part. self must be a C.
    invoke<C>(dynamic_cast<C*>(self), m, args, std::index_sequence_for<A...>{});
}

}  // namespace selector_detail

// Wraps a public member function of C as a selector entry.
template <class C, class R, class... A>
SelectorEntry selectorEntry(R (C::*m)(A...)) {
    SelectorEntry e;
    // C is the class that declares the member, so &Derived::name of an inherited method gives a
    // trampoline for the base.
    e.call = &selector_detail::trampoline<C, R, A...>;
    __builtin_memcpy(e.method, &m, sizeof(m));
    return e;
}

// In a class body: JV_SELECTORS(ThisClass) declares the class's table.
#define JV_SELECTORS(Class)                                                           \
public:                                                                               \
    static SelectorTable& classSelectors();                                           \
    const SelectorTable* selectorTable() const override { return &classSelectors(); } \
                                                                                      \
private:

// In the .cpp: JV_SELECTOR_TABLE(Class, Base) { t.add("name", selectorEntry(&Class::name)); ... }
#define JV_SELECTOR_TABLE(Class, Base)                            \
    static void Class##_fillSelectors(SelectorTable& t);          \
    SelectorTable& Class::classSelectors() {                      \
        static SelectorTable* table = [] {                        \
            auto* t = new SelectorTable(&Base::classSelectors()); \
            Class##_fillSelectors(*t);                            \
            return t;                                             \
        }();                                                      \
        return *table;                                            \
    }                                                             \
    static void Class##_fillSelectors(SelectorTable& t)

// Adds "name" -> &Class::name.
#define JV_SEL(Class, name) t.add(#name, selectorEntry(&Class::name))
