#include "host/common/SqliteStore.h"

#include <sqlite3.h>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <limits>

namespace host {

namespace fs = std::filesystem;

namespace {

std::string timeStamp() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// Moves the database and any journal beside it out of the way; a stale
// journal next to a fresh file would be played back into it.
std::string moveAside(const std::string& path) {
    std::string base = path + ".corrupt-" + timeStamp();
    std::string target = base;
    std::error_code ec;
    for (int n = 1; fs::exists(target, ec) && n < 100; ++n) target = base + "-" + std::to_string(n);
    fs::rename(path, target, ec);
    if (ec) return {};
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        std::error_code ec2;
        if (fs::exists(path + suffix, ec2)) fs::rename(path + suffix, target + suffix, ec2);
    }
    return target;
}

}  // namespace

SqliteStore::SqliteStore(const std::string& dir, System* log) : log_(log) {
    std::error_code ec;
    if (!dir.empty()) fs::create_directories(dir, ec);
    path_ = (dir.empty() ? std::string(".") : dir) + "/save.db";
    std::string error;
    if (openFile(error)) return;
    // Only a file SQLite calls damaged (or cannot open at all) is moved aside;
    // a busy or locked one belongs to another running copy of the game.
    bool damaged = damaged_;
    closeDb();
    if (damaged && fs::exists(path_, ec)) {
        movedAside_ = moveAside(path_);
        if (!movedAside_.empty()) {
            std::string again;
            if (openFile(again)) {
                problem("save.db: " + error + "; moved aside to " + movedAside_ + ", starting empty");
                return;
            }
            error = again;
            closeDb();
        }
    }
    problem("save.db: " + error + "; saved data is kept in memory for this session only");
}

SqliteStore::~SqliteStore() {
    if (db_ && saveDepth_ > 0) exec("ROLLBACK");
    closeDb();
}

void SqliteStore::closeDb() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(remove_);
    upsert_ = remove_ = nullptr;
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    values_.clear();
}

bool SqliteStore::openFile(std::string& error) {
    values_.clear();
    damaged_ = false;
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        error = std::string("cannot open (") + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc)) + ")";
        damaged_ =
            (rc & 0xff) == SQLITE_CANTOPEN || (rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT;
        return false;
    }
    auto fail = [&](const char* what) {
        int code = sqlite3_errcode(db_) & 0xff;
        damaged_ = code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
        error = std::string(what) + " (" + sqlite3_errmsg(db_) + ")";
        return false;
    };
    sqlite3_busy_timeout(db_, 2000);
    // A rollback journal with full sync: a committed save survives a power cut,
    // an interrupted one is rolled back the next time the file is opened.
    if (!exec("PRAGMA journal_mode=DELETE") || !exec("PRAGMA synchronous=FULL")) return fail("unusable");
    sqlite3_stmt* check = nullptr;
    bool ok = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK &&
              sqlite3_step(check) == SQLITE_ROW;
    if (ok) {
        const unsigned char* r = sqlite3_column_text(check, 0);
        ok = r && std::string(reinterpret_cast<const char*>(r)) == "ok";
    }
    sqlite3_finalize(check);
    if (!ok) {
        int code = sqlite3_errcode(db_) & 0xff;
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED) return fail("busy");
        damaged_ = true;
        error = "corrupt (the integrity check failed)";
        return false;
    }
    if (!exec("CREATE TABLE IF NOT EXISTS kv(k TEXT PRIMARY KEY NOT NULL, v) WITHOUT ROWID"))
        return fail("unusable");
    sqlite3_stmt* all = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT k, v FROM kv", -1, &all, nullptr) != SQLITE_OK)
        return fail("unreadable");
    int step;
    while ((step = sqlite3_step(all)) == SQLITE_ROW) {
        const unsigned char* k = sqlite3_column_text(all, 0);
        if (!k) continue;
        std::string key(reinterpret_cast<const char*>(k), static_cast<size_t>(sqlite3_column_bytes(all, 0)));
        switch (sqlite3_column_type(all, 1)) {
            case SQLITE_INTEGER: {
                sqlite3_int64 v = sqlite3_column_int64(all, 1);
                if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
                    values_[key] = static_cast<int>(v);
                break;
            }
            case SQLITE_FLOAT:
                values_[key] = static_cast<float>(sqlite3_column_double(all, 1));
                break;
            case SQLITE_TEXT: {
                const unsigned char* t = sqlite3_column_text(all, 1);
                values_[key] = std::string(reinterpret_cast<const char*>(t),
                                           static_cast<size_t>(sqlite3_column_bytes(all, 1)));
                break;
            }
            default:  // NULL (SQLite's form of a NaN) or a blob nobody of ours writes
                break;
        }
    }
    if (step != SQLITE_DONE) {
        sqlite3_reset(all);  // carries the step's error code over to the connection
        sqlite3_finalize(all);
        return fail("unreadable");
    }
    sqlite3_finalize(all);
    if (sqlite3_prepare_v2(db_, "INSERT INTO kv(k, v) VALUES(?1, ?2) ON CONFLICT(k) DO UPDATE SET v = ?2", -1,
                           &upsert_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, "DELETE FROM kv WHERE k = ?1", -1, &remove_, nullptr) != SQLITE_OK)
        return fail("unusable");
    return true;
}

bool SqliteStore::exec(const char* sql) {
    if (!db_) return false;
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

void SqliteStore::problem(const std::string& what) {
    if (warned_) return;
    warned_ = true;
    if (log_) log_->log(what);
}

void SqliteStore::write(const std::string& key, const Value* v) {
    if (!db_) return;
    sqlite3_stmt* st = v ? upsert_ : remove_;
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (v) {
        if (auto i = std::get_if<int>(v)) sqlite3_bind_int(st, 2, *i);
        if (auto f = std::get_if<float>(v)) sqlite3_bind_double(st, 2, static_cast<double>(*f));
        if (auto s = std::get_if<std::string>(v))
            sqlite3_bind_text(st, 2, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
    }
    if (sqlite3_step(st) != SQLITE_DONE)
        problem("save.db: write failed (" + std::string(sqlite3_errmsg(db_)) + ")");
    sqlite3_reset(st);
}

bool SqliteStore::hasKey(const std::string& key) const { return values_.count(key) != 0; }

int SqliteStore::getInt(const std::string& key, int def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto p = std::get_if<int>(&it->second)) return *p;
    return def;
}

float SqliteStore::getFloat(const std::string& key, float def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto p = std::get_if<float>(&it->second)) return *p;
    return def;
}

std::string SqliteStore::getString(const std::string& key, const std::string& def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto p = std::get_if<std::string>(&it->second)) return *p;
    return def;
}

void SqliteStore::setInt(const std::string& key, int v) {
    Value& slot = values_[key] = v;
    write(key, &slot);
}

void SqliteStore::setFloat(const std::string& key, float v) {
    Value& slot = values_[key] = v;
    write(key, &slot);
}

void SqliteStore::setString(const std::string& key, const std::string& v) {
    Value& slot = values_[key] = v;
    write(key, &slot);
}

void SqliteStore::deleteKey(const std::string& key) {
    values_.erase(key);
    write(key, nullptr);
}

void SqliteStore::deleteAll() {
    values_.clear();
    if (db_ && !exec("DELETE FROM kv"))
        problem("save.db: delete failed (" + std::string(sqlite3_errmsg(db_)) + ")");
}

void SqliteStore::beginSave() {
    if (saveDepth_++ > 0 || !db_) return;
    if (!exec("BEGIN IMMEDIATE"))
        problem("save.db: cannot start a save (" + std::string(sqlite3_errmsg(db_)) + ")");
}

void SqliteStore::commitSave() {
    if (saveDepth_ == 0) return;
    if (--saveDepth_ > 0 || !db_) return;
    if (sqlite3_get_autocommit(db_)) return;  // the begin failed: the writes already went one by one
    if (!exec("COMMIT")) {
        problem("save.db: the save did not land (" + std::string(sqlite3_errmsg(db_)) + ")");
        exec("ROLLBACK");
    }
}

}  // namespace host
