// Chained hash set used by the action manager: insertion at the head of a
// chain, growth when entries reach three per bucket. Removed bins are kept for
// the next insertion, so a set whose size stays about the same stops
// allocating.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/NSObject.h"

namespace Scene2D {

struct ccHashSetBin {
    Ref<NSObject> elt;
    uint32_t hash = 0;
    ccHashSetBin* next = nullptr;
};

struct ccHashSetBinPtr {
    ccHashSetBin* value = nullptr;
};

using ccHashSetEqlFunc = bool (*)(NSObject* a, NSObject* b);

struct ccHashSet {
    int32_t entries = 0;
    int32_t size = 0;
    ccHashSetEqlFunc eql = nullptr;
    NSObject* default_value = nullptr;
    std::vector<ccHashSetBinPtr> table;
    ccHashSetBin* freeBins = nullptr;  // removed bins, linked by next
    ~ccHashSet();
};

namespace CC {
extern const uint32_t primes[];
uint32_t next_prime(uint32_t n);
uint32_t CC_HASH_INT(NSObject* obj);
ccHashSet* ccHashSetNew(int32_t size, ccHashSetEqlFunc eqlFunc);
NSObject* ccHashSetInsert(ccHashSet* set, uint32_t hash, NSObject* ptr, void* data);
NSObject* ccHashSetFind(ccHashSet* set, uint32_t hash, NSObject* ptr);
// Removes the element eql to ptr; true when there was one. The set's reference
// goes with it, so callers that still use the element hold their own.
bool ccHashSetRemove(ccHashSet* set, uint32_t hash, NSObject* ptr);
void ccHashSetFree(ccHashSet* set);
}  // namespace CC

}  // namespace Scene2D
