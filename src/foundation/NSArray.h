// Arrays, sets and string-keyed dictionaries. Element equality is the element's
// own ==, which for Ref<T> is identity. Order is insertion order.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "foundation/NSObject.h"

namespace NS {
int randomIndex(int lo, int hiExcl);  // host integer generator
}

// A list without calls to add or change single elements; setArray and assignArray replace the
// whole content, after which iterators and references taken earlier must not be used.
template <class T>
class NSArray : public NSObject {
public:
    NSArray() = default;
    // Makes count default-built elements, which are null for Ref. A negative count turns into a
    // huge size in the cast, and the vector throws.
    explicit NSArray(int count) : array_(static_cast<size_t>(count)) {}
    explicit NSArray(std::vector<T> v) : array_(std::move(v)) {}

    const std::vector<T>& array() const { return array_; }
    void setArray(std::vector<T> a) { array_ = std::move(a); }
    // The same, into the storage the array already has.
    void assignArray(const std::vector<T>& a) { array_.assign(a.begin(), a.end()); }
    int count() const { return static_cast<int>(array_.size()); }
    // Unchecked: index must lie in 0 to count - 1. The mutable array's version tests the range
    // instead.
    const T& objectAtIndex(int index) const { return array_[static_cast<size_t>(index)]; }
    // The array must not be empty.
    const T& lastObject() const { return array_.back(); }
    // Scans from the front, so of several equal elements the first one's index comes back.
    int indexOfObject(const T& obj) const {
        for (size_t i = 0; i < array_.size(); ++i)
            if (array_[i] == obj) return static_cast<int>(i);
        return NS::NSNotFound;
    }
    // Builds a reversed copy, so later changes to this array do not show in it.
    Ref<NSArray<T>> reverseObjectEnumerator() const {
        return makeRef<NSArray<T>>(std::vector<T>(array_.rbegin(), array_.rend()));
    }
    typename std::vector<T>::const_iterator begin() const { return array_.begin(); }
    typename std::vector<T>::const_iterator end() const { return array_.end(); }

protected:
    std::vector<T> array_;
};

// Not derived from NSArray: arrayWithArray and toNSArray convert between the two by copying the
// elements. addObject is virtual so that NSMutableSet can turn duplicates away.
template <class T>
class NSMutableArray : public NSObject {
public:
    static Ref<NSMutableArray<T>> alloc() { return makeRef<NSMutableArray<T>>(); }
    static Ref<NSMutableArray<T>> array() { return alloc(); }
    // The capacity is ignored; the list starts empty and grows as needed.
    static Ref<NSMutableArray<T>> arrayWithCapacity(int) { return alloc(); }
    static Ref<NSMutableArray<T>> arrayWithArray(const NSArray<T>& a) {
        auto r = alloc();
        r->list_ = a.array();
        return r;
    }
    NSMutableArray<T>* initWithCapacity(int) { return this; }

    int count() const { return static_cast<int>(list_.size()); }
    const std::vector<T>& list() const { return list_; }
    // Gives direct access to the storage. On an NSMutableSet, a push through it goes around the
    // duplicate check.
    std::vector<T>& list() { return list_; }

    virtual void addObject(const T& obj) { list_.push_back(obj); }
    virtual void addObjectsFromArray(const NSArray<T>& a) {
        for (const T& o : a.array()) addObject(o);
    }
    // atIndex may run from 0 to count; count itself appends.
    void insertObject(const T& obj, int atIndex) { list_.insert(list_.begin() + atIndex, obj); }
    // Returns by value because an index out of range has no element to refer to and gives T{}:
    // index 3 in a list of three, or -1.
    T objectAtIndex(int index) const {
        if (index < 0 || static_cast<size_t>(index) >= list_.size()) return T{};
        return list_[static_cast<size_t>(index)];
    }
    const T& lastObject() const { return list_.back(); }
    int indexOfObject(const T& obj) const {
        for (size_t i = 0; i < list_.size(); ++i)
            if (list_[i] == obj) return static_cast<int>(i);
        return NS::NSNotFound;
    }
    bool containsObject(const T& obj) const { return indexOfObject(obj) != NS::NSNotFound; }
    // An index out of range is ignored; the list does not grow to reach it.
    void replaceObjectAtIndex(int index, const T& obj) {
        if (index >= 0 && static_cast<size_t>(index) < list_.size()) list_[static_cast<size_t>(index)] = obj;
    }
    // Removes the first match only. The index is found before the erase and obj is not read
    // afterwards, so obj may refer to an element of this very list.
    void removeObject(const T& obj) {
        int i = indexOfObject(obj);
        if (i != NS::NSNotFound) list_.erase(list_.begin() + i);
    }
    // Unlike replaceObjectAtIndex this has no range check, so index must name an existing element.
    void removeObjectAtIndex(int index) { list_.erase(list_.begin() + index); }
    void removeLastObject() { list_.pop_back(); }
    void removeAllObjects() { list_.clear(); }
    Ref<NSArray<T>> toNSArray() const { return makeRef<NSArray<T>>(list_); }
    // Keeps the elements, while release on the dictionaries below empties them.
    void release() override {}

    typename std::vector<T>::const_iterator begin() const { return list_.begin(); }
    typename std::vector<T>::const_iterator end() const { return list_.end(); }

protected:
    std::vector<T> list_;
};

// Declared ahead because NSSet::mutableCopy names it before its definition.
template <class T>
class NSMutableSet;

// Adds no duplicate check of its own: a vector passed to the constructor is stored as it is. Sets
// made by NSMutableSet::toNSSet get their uniqueness from there.
template <class T>
class NSSet : public NSArray<T> {
public:
    NSSet() = default;
    explicit NSSet(std::vector<T> v) : NSArray<T>(std::move(v)) {}
    Ref<NSMutableSet<T>> mutableCopy() const {
        auto s = makeRef<NSMutableSet<T>>();
        for (const T& o : this->array_) s->addObject(o);
        return s;
    }
    // Upper bound count − 1 exclusive: a set of one or two always gives its first.
    T anyObject() const {
        if (this->array_.empty()) return T{};
        int n = this->count();
        // Four elements draw from 0 to 2, so the last is not picked. With one or two elements no
        // number is drawn, which leaves the host's random sequence where it was.
        int i = n <= 2 ? 0 : NS::randomIndex(0, n - 1);
        return this->array_[static_cast<size_t>(i)];
    }
};

// A set kept as a vector: each add searches the whole list first, so filling it with n distinct
// objects takes about n * n / 2 comparisons.
template <class T>
class NSMutableSet : public NSMutableArray<T> {
public:
    void addObject(const T& obj) override {
        if (!this->containsObject(obj)) this->list_.push_back(obj);
    }
    void addObjectsFromArray(const NSArray<T>& a) override {
        for (const T& o : a.array()) addObject(o);
    }
    Ref<NSSet<T>> toNSSet() const { return makeRef<NSSet<T>>(this->list_); }
};

// Keys sit in a std::map, so getKeys and allKeysForObject list them in sorted order, whatever
// order they were added in.
template <class T>
class NSMutableDictionary : public NSObject {
public:
    static Ref<NSMutableDictionary<T>> dictionaryWithCapacity(int) {
        return makeRef<NSMutableDictionary<T>>();
    }
    int count() const { return static_cast<int>(dic_.size()); }
    // A missing key gives T{}, which looks the same as a stored null; dic() can tell them apart.
    T objectForKey(const std::string& key) const {
        auto it = dic_.find(key);
        return it == dic_.end() ? T{} : it->second;
    }
    template <class U>
    Ref<U> objectForKeyAs(const std::string& key) const {
        return dynamic_ref_cast<U>(objectForKey(key));
    }
    // emplace leaves the value of an existing key untouched, so a key must be removed before it
    // can take a new object.
    void setObject(const T& obj, const std::string& forKey) { dic_.emplace(forKey, obj); }
    void removeObjectForKey(const std::string& key) { dic_.erase(key); }
    void removeAllObjects() { dic_.clear(); }
    void release() override { dic_.clear(); }
    std::vector<std::string> getKeys() const {
        std::vector<std::string> k;
        for (const auto& e : dic_) k.push_back(e.first);
        return k;
    }
    std::vector<std::string> allKeysForObject(const T& obj) const {
        std::vector<std::string> k;
        for (const auto& e : dic_)
            if (e.second == obj) k.push_back(e.first);
        return k;
    }
    const std::map<std::string, T>& dic() const { return dic_; }

private:
    std::map<std::string, T> dic_;
};

// Filled through initWithObjectsAndKeys and then read by key; there is no call to set or remove
// one entry.
template <class T>
class NSDictionary : public NSObject {
public:
    struct ObjectAndKey {
        T obj;
        std::string key;
    };
    static Ref<NSDictionary<T>> alloc() { return makeRef<NSDictionary<T>>(); }
    NSDictionary<T>* initWithObjectsAndKeys(const std::vector<ObjectAndKey>& objAndKey) {
        // When a key is repeated in the list, its first entry stays.
        for (const auto& e : objAndKey) dic_.emplace(e.key, e.obj);
        return this;
    }
    // at() throws std::out_of_range for a missing key, unlike the mutable dictionary, so ask
    // hasKey first when unsure. The reference is valid only until release() clears the map.
    const T& objectForKey(const std::string& key) const { return dic_.at(key); }
    bool hasKey(const std::string& key) const { return dic_.count(key) != 0; }
    int count() const { return static_cast<int>(dic_.size()); }
    void release() override { dic_.clear(); }

private:
    std::map<std::string, T> dic_;
};
