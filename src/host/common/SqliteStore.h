// The persistent key-value store: one SQLite file, <dir>/save.db. A save
// (beginSave .. commitSave) is one transaction, so it lands whole or not at
// all even when the process dies midway; sets outside a save are written at
// once. The values are also kept in memory, so reads never touch the disk.
#pragma once

#include <map>
#include <string>
#include <variant>

#include "host/Host.h"

struct sqlite3;
struct sqlite3_stmt;

namespace host {

class SqliteStore : public KeyValueStore {
public:
    // Opens (or creates) <dir>/save.db, creating dir when missing. A file that
    // is corrupt or not a database is moved aside to save.db.corrupt-<time>
    // and a fresh one started; when no file can be used at all the store
    // keeps its values in memory for the session. Problems go to log, once.
    SqliteStore(const std::string& dir, System* log = nullptr);
    ~SqliteStore() override;  // an unfinished save is rolled back
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    bool hasKey(const std::string& key) const override;
    int getInt(const std::string& key, int def) const override;
    float getFloat(const std::string& key, float def) const override;
    std::string getString(const std::string& key, const std::string& def) const override;
    void setInt(const std::string& key, int v) override;
    void setFloat(const std::string& key, float v) override;
    void setString(const std::string& key, const std::string& v) override;
    void deleteKey(const std::string& key) override;
    void deleteAll() override;
    void beginSave() override;
    void commitSave() override;

    // The database file, and whether the store is backed by it.
    const std::string& path() const { return path_; }
    bool persistent() const { return db_ != nullptr; }
    // Where a corrupt file was moved at open (empty when none was).
    const std::string& movedAside() const { return movedAside_; }

private:
    using Value = std::variant<int, float, std::string>;
    bool openFile(std::string& error);
    void closeDb();
    bool exec(const char* sql);
    void write(const std::string& key, const Value* v);  // null: delete
    void problem(const std::string& what);

    std::string path_;
    std::string movedAside_;
    System* log_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* remove_ = nullptr;
    int saveDepth_ = 0;
    bool warned_ = false;
    bool damaged_ = false;  // the last open failed on a damaged file
    std::map<std::string, Value> values_;
};

}  // namespace host
