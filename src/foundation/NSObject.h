// Root of the runtime's objects: intrusive reference count, identity hash and
// methods called by name.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/Ref.h"
#include "foundation/Selector.h"

class NSObject {
public:
    NSObject();
    NSObject(const NSObject&) = delete;
    NSObject& operator=(const NSObject&) = delete;
    virtual ~NSObject();

    static Ref<NSObject> alloc() { return makeRef<NSObject>(); }

    virtual Ref<NSObject> copy();
    virtual NSObject* init();
    virtual void destroyDrawer() {}
    // Ownership is by Ref; retain has no effect and release only has the meaning
    // subclasses give it (the node tree lets drawing nodes give up their draw objects).
    virtual void retain() {}
    virtual void release() {}

    const std::array<uint8_t, 16>& getHash();
    uint32_t getHashUInt();

    bool respondsToSelector(const std::string& sel) const;
    void performSelector(const std::string& sel, const SelArgs& withObject = {});

    static SelectorTable& classSelectors();
    virtual const SelectorTable* selectorTable() const { return &classSelectors(); }

    // Reference count (Ref<T> only).
    void refInc() const { ++refs_; }
    bool refDec() const { return --refs_ == 0; }
    int refCount() const { return refs_; }

    // Made (or given its identity) while an NS::SideObjects was alive. Such an
    // object draws its identity from the side generator also when the draw
    // happens later, on the first use of its hash.
    bool side() const { return side_; }
    // For WeakRef: true while the object lives, false from the moment it goes.
    std::shared_ptr<const bool> lifeFlag() const;
    // The object is going: its weak references see it gone from here on.
    void expireWeakRefs() const;

protected:
    std::array<uint8_t, 16> hash_{};
    bool hashSet_ = false;
    // A life flag is in a side table (most objects never have one); beside
    // hashSet_ it takes no room of its own.
    mutable bool hasLifeFlag_ = false;
    uint32_t hashUInt_ = 0;
    bool side_ = false;

private:
    mutable int refs_ = 0;
};

// A reference that does not own: lock() gives the object while it lives and
// null once it has gone, so a back pointer never keeps alive, nor outlives,
// what it points at.
template <class T>
class WeakRef {
public:
    WeakRef() = default;
    WeakRef(std::nullptr_t) {}
    WeakRef(T* p) : p_(p), alive_(p ? p->lifeFlag() : nullptr) {}
    WeakRef(const Ref<T>& r) : WeakRef(r.get()) {}
    Ref<T> lock() const { return p_ && alive_ && *alive_ ? Ref<T>(p_) : Ref<T>(); }
    bool expired() const { return !lock(); }

private:
    T* p_ = nullptr;
    std::shared_ptr<const bool> alive_;
};

namespace NS {
constexpr int NSNotFound = -1;
inline const char* const NSInvalidArgumentException = "NSInvalidArgumentException";

// The method of target's class (or a base) named sel, or null.
const SelectorEntry* MethodForSelector(const NSObject* target, const std::string& sel);
void PerformSelector(NSObject* target, const std::string& sel, const SelArgs& param = {});
inline const std::string& NSStringFromSelector(const std::string& act) { return act; }
void Invoke(NSObject* target, const SelectorEntry* method, const SelArgs& param = {});
// The type name of an object, for logs; always empty.
inline std::string GetType(const NSObject*) { return ""; }

// While one is alive, new objects take their identity bytes from a generator
// of their own instead of the host's: what is built from outside answers (the
// online boards) then leaves the game's random draws as they were. Objects
// made meanwhile are marked as such (side()).
class SideObjects {
public:
    // on false: no effect (for a scope that follows an object's side()).
    explicit SideObjects(bool on = true);
    ~SideObjects();
    SideObjects(const SideObjects&) = delete;
    SideObjects& operator=(const SideObjects&) = delete;
    static bool active();

private:
    bool on_;
};

// One-at-a-time hash of a byte string.
uint32_t oneAtATime(const uint8_t* bytes, size_t n);
}  // namespace NS
