// The persistent key-value store: one SQLite file, <dir>/save.db. A save
// (beginSave .. commitSave) is one transaction, so it lands whole or not at
// all even when the process dies midway; sets outside a save are written at
// once. The values are also kept in memory, so reads never touch the disk,
// and the memory is what counts when the file cannot be written for a while.
#pragma once

#include <functional>
#include <map>
#include <utility>
#include <string>
#include <variant>
#include <vector>

#include "host/Host.h"

struct sqlite3;
struct sqlite3_stmt;

namespace host {

class SqliteStore : public KeyValueStore {
public:
    // Opens (or creates) <dir>/save.db, creating dir when missing, and checks
    // it fully. One game at a time owns the store (a lock on save.db.lock): a
    // second one reads the records, says once that it plays without saving,
    // and never writes. A journal, WAL or shared-memory file beside the store
    // that no save of this store left is set aside, never played into it. A
    // file that is damaged, not a database, or not a store of this game
    // (another schema, a link to nothing) is kept as save.db.corrupt-<time>,
    // and every record still readable from it, through SQLite or page by
    // page, is carried into a fresh file that replaces it in one rename, so a
    // kill at any point leaves either the damaged file or the fresh one. A
    // file that cannot be written (read-only file or folder, full disk) is
    // said once; the values live in memory and each save tries the file again.
    // Every problem is said through listener, once, as a line for the player.
    using Listener = std::function<void(const std::string& line)>;
    SqliteStore(const std::string& dir, Listener listener);
    // Problems said on standard error and in log's debug log.
    explicit SqliteStore(const std::string& dir, System* log = nullptr);
    static Listener reportTo(System* log);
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
    StoreState state() const override;
    std::string lastError() const override { return lastError_; }

    // The database file, and whether the store is backed by it.
    const std::string& path() const { return path_; }
    bool persistent() const { return db_ != nullptr; }
    // Where a damaged file was moved at open (empty when none was), and how
    // many of its records were carried over.
    const std::string& movedAside() const { return movedAside_; }
    size_t salvaged() const { return salvaged_; }
    // Files found beside the store at open that belonged to no save of it,
    // where each was set aside.
    const std::vector<std::string>& foreignSetAside() const { return foreign_; }
    // Whether another game held the store at open (this one never writes).
    bool sharedWithAnotherGame() const { return shared_; }

    using Value = std::variant<int, float, std::string>;
    using Values = std::map<std::string, Value>;

private:
    enum class Open { Ok, Damaged, Unavailable };
    Open openFile(std::string& error);
    bool probeWrite(std::string& error);
    bool retryFile();
    void closeDb();
    bool exec(const char* sql);
    bool takeLock();
    void releaseLock();
    void openShared();
    void setAsideForeignFiles();
    bool replaceWithSalvage(const Values& kept, std::string& error);
    bool markWriting();    // before a write transaction: vouches for its journal
    void unmarkWriting();  // after it
    bool write(const std::string& key, const Value* v);  // null: delete
    bool writeAll();
    void report(const std::string& line);
    void cannotWrite(const std::string& why);

    std::string dir_;
    std::string path_;
    std::string movedAside_;
    size_t salvaged_ = 0;
    Listener report_;
    std::string lastError_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* remove_ = nullptr;
    int saveDepth_ = 0;
    bool unwritable_ = false;  // the file is behind the values in memory
    bool rewrite_ = false;     // the next save writes every value, not just its own
    bool saveFailed_ = false;  // a write of the running save failed
    bool announced_ = false;   // the cannot-write line was said
    bool shared_ = false;      // another game owns the store
    bool marked_ = false;      // the marker of a write in progress is on disk
    bool inheritedMarker_ = false;  // left by a write a kill cut short, vouching for its journal
    bool locked_ = false;
    std::pair<unsigned long, unsigned long> lockId_{};
    std::vector<std::string> foreign_;
    Values values_;
};

}  // namespace host
