/*
 * Implements a chained hash set of objects whose callers pass the hash with every call. The bucket
 * is that hash modulo the table size, and within a chain the eql callback alone decides a match,
 * so equal elements must come with equal hashes. The hash kept in a bin serves only to place it
 * again when the table grows. Bins travel between the chains and the free list and are deleted
 * only with the set.
 */
#include "foundation/ccHashSet.h"

namespace Scene2D {

ccHashSet::~ccHashSet() {
    for (auto& b : table) {
        ccHashSetBin* e = b.value;
        while (e) {
            ccHashSetBin* n = e->next;
            delete e;
            e = n;
        }
        b.value = nullptr;
    }
    while (freeBins) {
        ccHashSetBin* n = freeBins->next;
        delete freeBins;
        freeBins = n;
    }
}

namespace CC {

// Ascending table sizes, each near double the last from 17 on; the final 0 ends the search in
// next_prime.
const uint32_t primes[] = {5,        11,        17,        37,        67,         131,     257,      521,
                           1031,     2053,      4099,      8209,      16411,      32771,   65537,    131101,
                           262147,   524309,    1048583,   2097169,   4194319,    8388617, 16777259, 33554467,
                           67108879, 134217757, 268435459, 536870923, 1073741827, 0};

// Smallest listed prime that is at least n: 0 gives 5, 6 gives 11.
uint32_t next_prime(uint32_t n) {
    for (int i = 0; primes[i] != 0; ++i)
        if (primes[i] >= n) return primes[i];
    // Index 28 is the last prime before the 0, so larger requests are capped there.
    return primes[28];
}

uint32_t CC_HASH_INT(NSObject* obj) { return obj->getHashUInt(); }

ccHashSet* ccHashSetNew(int32_t size, ccHashSetEqlFunc eqlFunc) {
    auto* s = new ccHashSet();
    s->size = static_cast<int32_t>(next_prime(static_cast<uint32_t>(size)));
    s->eql = eqlFunc;
    s->table.resize(static_cast<size_t>(s->size));
    return s;
}

// Moves every bin to a larger table by relinking it, so no element's reference count changes.
static void grow(ccHashSet* set) {
    // The + 1 forces the next prime up: size 5 asks for 6 and gets 11.
    uint32_t newSize = next_prime(static_cast<uint32_t>(set->size) + 1);
    std::vector<ccHashSetBinPtr> nt(newSize);
    for (auto& b : set->table) {
        ccHashSetBin* e = b.value;
        while (e) {
            ccHashSetBin* n = e->next;
            uint32_t idx = e->hash % newSize;
            e->next = nt[idx].value;
            nt[idx].value = e;
            e = n;
        }
        b.value = nullptr;
    }
    set->table = std::move(nt);
    set->size = static_cast<int32_t>(newSize);
}

NSObject* ccHashSetInsert(ccHashSet* set, uint32_t hash, NSObject* ptr, void*) {
    uint32_t idx = hash % static_cast<uint32_t>(set->size);
    // A duplicate returns the element already stored; ptr is then neither kept nor retained.
    for (ccHashSetBin* e = set->table[idx].value; e; e = e->next)
        if (set->eql(e->elt.get(), ptr)) return e->elt.get();
    ccHashSetBin* bin = set->freeBins;
    if (bin)
        set->freeBins = bin->next;
    else
        bin = new ccHashSetBin();
    bin->elt = Ref<NSObject>(ptr);
    bin->hash = hash;
    bin->next = set->table[idx].value;
    set->table[idx].value = bin;
    set->entries++;
    // Checked after linking: 5 buckets grow to 11 when the 15th entry goes in.
    if (set->size * 3 <= set->entries) grow(set);
    return ptr;
}

NSObject* ccHashSetFind(ccHashSet* set, uint32_t hash, NSObject* ptr) {
    uint32_t idx = hash % static_cast<uint32_t>(set->size);
    for (ccHashSetBin* e = set->table[idx].value; e; e = e->next)
        if (set->eql(e->elt.get(), ptr)) return e->elt.get();
    // Null unless a default was set on the set.
    return set->default_value;
}

bool ccHashSetRemove(ccHashSet* set, uint32_t hash, NSObject* ptr) {
    uint32_t idx = hash % static_cast<uint32_t>(set->size);
    // Points at whichever pointer leads to the current bin, so removing the head and removing a
    // later bin are the same assignment.
    ccHashSetBin** link = &set->table[idx].value;
    while (*link) {
        ccHashSetBin* e = *link;
        if (set->eql(e->elt.get(), ptr)) {
            *link = e->next;
            // The bin has already left its chain when this drops the set's reference, which may
            // delete the element.
            e->elt = nullptr;
            e->next = set->freeBins;
            set->freeBins = e;
            set->entries--;
            return true;
        }
        link = &e->next;
    }
    return false;
}

void ccHashSetFree(ccHashSet* set) { delete set; }

}  // namespace CC
}  // namespace Scene2D
