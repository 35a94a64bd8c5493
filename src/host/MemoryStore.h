// The key-value store kept in memory (headless runs without --data, and the host's stand-in store).
#pragma once

#include <map>
#include <string>
#include <variant>

#include "host/Host.h"

namespace host {

// Each key holds one value together with its type, and a setter replaces whatever was there, even
// a value of another type. Nothing converts between types: after setInt("a", 1), getFloat("a", 2)
// gives the default 2, although hasKey("a") is true.
class MemoryStore : public KeyValueStore {
public:
    using Value = std::variant<int, float, std::string>;
    bool hasKey(const std::string& key) const override { return values_.count(key) != 0; }
    int getInt(const std::string& key, int def) const override {
        auto it = values_.find(key);
        if (it == values_.end()) return def;
        // get_if gives null when the key holds another type, so a mismatch ends in the default
        // just as a missing key does, and does not throw.
        if (auto p = std::get_if<int>(&it->second)) return *p;
        return def;
    }
    float getFloat(const std::string& key, float def) const override {
        auto it = values_.find(key);
        if (it == values_.end()) return def;
        if (auto p = std::get_if<float>(&it->second)) return *p;
        return def;
    }
    std::string getString(const std::string& key, const std::string& def) const override {
        auto it = values_.find(key);
        if (it == values_.end()) return def;
        if (auto p = std::get_if<std::string>(&it->second)) return *p;
        return def;
    }
    void setInt(const std::string& key, int v) override { values_[key] = v; }
    void setFloat(const std::string& key, float v) override { values_[key] = v; }
    void setString(const std::string& key, const std::string& v) override { values_[key] = v; }
    void deleteKey(const std::string& key) override { values_.erase(key); }
    void deleteAll() override { values_.clear(); }
    // Setters change the map at once, so there is nothing to gather or write out here, and nothing
    // to roll back.
    void beginSave() override {}
    void commitSave() override {}
    StoreState state() const override { return StoreState::Ok; }
    std::string lastError() const override { return {}; }
    // This is the live map, not a copy: later setters and deletes show through the reference.
    const std::map<std::string, Value>& values() const { return values_; }

private:
    std::map<std::string, Value> values_;
};

}  // namespace host
