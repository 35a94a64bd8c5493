// The browser's store: the SQLite store, noting each write that landed so the
// host copies the folder to IndexedDB after the frame. Everything else is the
// wrapped store's, asked of it directly.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "host/Host.h"

namespace host {

class FlushingStore : public KeyValueStore {
public:
    explicit FlushingStore(std::unique_ptr<KeyValueStore> s) : s_(std::move(s)) {}
    bool hasKey(const std::string& k) const override { return s_->hasKey(k); }
    int getInt(const std::string& k, int d) const override { return s_->getInt(k, d); }
    float getFloat(const std::string& k, float d) const override { return s_->getFloat(k, d); }
    std::string getString(const std::string& k, const std::string& d) const override {
        return s_->getString(k, d);
    }
    void setInt(const std::string& k, int v) override { wrote(), s_->setInt(k, v); }
    void setFloat(const std::string& k, float v) override { wrote(), s_->setFloat(k, v); }
    void setString(const std::string& k, const std::string& v) override { wrote(), s_->setString(k, v); }
    void deleteKey(const std::string& k) override { wrote(), s_->deleteKey(k); }
    void deleteAll() override { wrote(), s_->deleteAll(); }
    void beginSave() override {
        inSave_ = true;
        s_->beginSave();
    }
    void commitSave() override {
        s_->commitSave();
        inSave_ = false;
        dirty = true;
    }
    // The page's title shows "CANNOT SAVE RECORDS" from this.
    StoreState state() const override { return s_->state(); }
    std::string lastError() const override { return s_->lastError(); }
    bool dirty = false;

private:
    void wrote() {
        if (!inSave_) dirty = true;
    }
    std::unique_ptr<KeyValueStore> s_;
    bool inSave_ = false;
};

}  // namespace host
