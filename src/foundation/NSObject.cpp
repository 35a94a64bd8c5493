#include "foundation/NSObject.h"

#include <memory>
#include <unordered_map>

#include "host/Host.h"
#include "host/Pcg32.h"

namespace {
int sideDepth = 0;
host::Pcg32& sideRandom() {
    static host::Pcg32 r(0x51de);
    return r;
}
}  // namespace

NS::SideObjects::SideObjects(bool on) : on_(on) {
    if (on_) ++sideDepth;
}
NS::SideObjects::~SideObjects() {
    if (on_) --sideDepth;
}
bool NS::SideObjects::active() { return sideDepth > 0; }

namespace detail {
void refRetain(const NSObject* o) { o->refInc(); }
void refRelease(const NSObject* o) {
    if (o->refDec()) {
        // Before any destructor runs, so none can hand out the dying object.
        o->expireWeakRefs();
        delete o;
    }
}
}  // namespace detail

NSObject::NSObject() : side_(sideDepth > 0) {}
namespace {
std::unordered_map<const NSObject*, std::shared_ptr<bool>>& lifeFlags() {
    static auto* flags = new std::unordered_map<const NSObject*, std::shared_ptr<bool>>();
    return *flags;
}
}  // namespace

std::shared_ptr<const bool> NSObject::lifeFlag() const {
    std::shared_ptr<bool>& f = lifeFlags()[this];
    if (!f) f = std::make_shared<bool>(true);
    hasLifeFlag_ = true;
    return f;
}

void NSObject::expireWeakRefs() const {
    if (!hasLifeFlag_) return;
    hasLifeFlag_ = false;
    auto it = lifeFlags().find(this);
    if (it == lifeFlags().end()) return;
    *it->second = false;
    lifeFlags().erase(it);
}

NSObject::~NSObject() { expireWeakRefs(); }

SelectorTable& NSObject::classSelectors() {
    static SelectorTable table(nullptr);
    return table;
}

Ref<NSObject> NSObject::copy() { return Ref<NSObject>(NSObject::alloc()->init()); }

NSObject* NSObject::init() {
    // Sixteen fresh identity bytes, like a newly generated GUID. Drawn from the
    // host's identity stream (seeded from the run's seed), never from the
    // game's own draws: whether a decoration is made must not change the game.
    // Objects made from online answers take a stream of their own, so the
    // identities (and the hash orders they give) of the game's objects stay.
    side_ = side_ || sideDepth > 0;
    host::Random& r = side_ ? sideRandom() : *host::current().identity;
    r.bytes(hash_.data(), hash_.size());
    hashSet_ = true;
    hashUInt_ = 0;
    return this;
}

const std::array<uint8_t, 16>& NSObject::getHash() {
    if (!hashSet_) init();
    return hash_;
}

uint32_t NSObject::getHashUInt() {
    if (hashUInt_ != 0) return hashUInt_;
    const auto& h = getHash();
    hashUInt_ = NS::oneAtATime(h.data(), h.size());
    return hashUInt_;
}

bool NSObject::respondsToSelector(const std::string& sel) const {
    return NS::MethodForSelector(this, sel) != nullptr;
}

void NSObject::performSelector(const std::string& sel, const SelArgs& withObject) {
    NS::PerformSelector(this, sel, withObject);
}

namespace NS {

const SelectorEntry* MethodForSelector(const NSObject* target, const std::string& sel) {
    if (!target || sel.empty()) return nullptr;
    return target->selectorTable()->find(sel);
}

void Invoke(NSObject* target, const SelectorEntry* method, const SelArgs& param) {
    if (!target || !method || !method->call) return;
    // Keep the target alive for the length of the call: the method may drop the
    // last other reference to it.
    Ref<NSObject> keep(target->refCount() > 0 ? target : nullptr);
    method->call(target, param, method->method);
}

void PerformSelector(NSObject* target, const std::string& sel, const SelArgs& param) {
    Invoke(target, MethodForSelector(target, sel), param);
}

uint32_t oneAtATime(const uint8_t* bytes, size_t n) {
    uint32_t h = 0;
    for (size_t i = 0; i < n; ++i) {
        h += bytes[i];
        h += h * 1024u;
        h ^= h >> 6;
    }
    h += h * 8u;
    h ^= h >> 11;
    h += h * 32768u;
    return h;
}

}  // namespace NS
