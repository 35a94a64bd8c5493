#include "host/common/SqliteStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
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

// Reads every row of kv into out. A damaged table stops the forward scan at
// the damage; scanning back from the end then reaches the rows past it.
// Returns the step result of the forward scan (SQLITE_DONE when whole).
int readRows(sqlite3* db, SqliteStore::Values& out, bool bothWays) {
    int result = SQLITE_DONE;
    for (const char* sql : {"SELECT k, v FROM kv", "SELECT k, v FROM kv ORDER BY k DESC"}) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return SQLITE_ERROR;
        int step;
        while ((step = sqlite3_step(st)) == SQLITE_ROW) {
            const unsigned char* k = sqlite3_column_text(st, 0);
            if (!k) continue;
            std::string key(reinterpret_cast<const char*>(k),
                            static_cast<size_t>(sqlite3_column_bytes(st, 0)));
            if (out.count(key)) continue;  // the forward scan's value stands
            switch (sqlite3_column_type(st, 1)) {
                case SQLITE_INTEGER: {
                    // Integers wider than ours saturate rather than wrap.
                    sqlite3_int64 v = sqlite3_column_int64(st, 1);
                    out[key] = static_cast<int>(std::clamp<sqlite3_int64>(v, std::numeric_limits<int>::min(),
                                                                          std::numeric_limits<int>::max()));
                    break;
                }
                case SQLITE_FLOAT:
                    out[key] = static_cast<float>(sqlite3_column_double(st, 1));
                    break;
                case SQLITE_TEXT: {
                    const unsigned char* t = sqlite3_column_text(st, 1);
                    out[key] = std::string(reinterpret_cast<const char*>(t),
                                           static_cast<size_t>(sqlite3_column_bytes(st, 1)));
                    break;
                }
                default:  // NULL (SQLite's form of a NaN) or a blob nobody of ours writes
                    break;
            }
        }
        const int code = step == SQLITE_DONE ? SQLITE_DONE : (sqlite3_reset(st) & 0xff);
        sqlite3_finalize(st);
        if (result == SQLITE_DONE) result = code == SQLITE_OK ? SQLITE_ERROR : code;
        if (!bothWays || result == SQLITE_DONE) break;
    }
    return result;
}

// Every record still readable from a damaged file.
SqliteStore::Values salvage(const std::string& path) {
    SqliteStore::Values out;
    sqlite3* db = nullptr;
    // Read-write, so a journal left beside it is played back first.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
        readRows(db, out, true);
    sqlite3_close_v2(db);
    return out;
}

bool isDamagedCode(int code) {
    code &= 0xff;
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

}  // namespace

SqliteStore::SqliteStore(const std::string& dir, System* log)
    : dir_(dir.empty() ? std::string(".") : dir), log_(log) {
    std::error_code ec;
    fs::create_directories(dir_, ec);
    path_ = dir_ + "/save.db";
    std::string error;
    Open result = openFile(error);
    if (result == Open::Ok) {
        if (!probeWrite(error)) cannotWrite(error);
        return;
    }
    if (result == Open::Unavailable) {
        closeDb();
        cannotWrite(error);
        return;
    }
    // Damaged, or not ours: out of the way with it, keeping what still reads.
    closeDb();
    movedAside_ = moveAside(path_);
    if (movedAside_.empty()) {
        cannotWrite(error + ", and it cannot be moved aside");
        return;
    }
    Values kept = salvage(movedAside_);
    std::string again;
    if (openFile(again) != Open::Ok) {
        closeDb();
        values_ = std::move(kept);
        cannotWrite(again);
        return;
    }
    values_ = std::move(kept);
    salvaged_ = values_.size();
    std::string line = "save.db: " + error + "; moved aside to " + movedAside_ + ", " +
                       std::to_string(salvaged_) + " records carried over";
    problem(line);
    std::fprintf(stderr, "jovarin: %s\n", line.c_str());
    rewrite_ = true;
    if (!probeWrite(again) || !writeAll())
        cannotWrite(again.empty() ? std::string(sqlite3_errmsg(db_)) : again);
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
}

SqliteStore::Open SqliteStore::openFile(std::string& error) {
    values_.clear();
    std::error_code ec;
    const fs::file_status linkStatus = fs::symlink_status(path_, ec);
    if (fs::is_symlink(linkStatus) && !fs::exists(path_, ec)) {
        error = "a link to nothing";
        return Open::Damaged;
    }
    if (fs::exists(path_, ec) && !fs::is_regular_file(path_, ec)) {
        error = "not a file";
        return Open::Damaged;
    }
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        error = std::string("cannot open (") + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc)) + ")";
        return isDamagedCode(rc) ? Open::Damaged : Open::Unavailable;
    }
    auto fail = [&](const char* what) {
        error = std::string(what) + " (" + sqlite3_errmsg(db_) + ")";
        return isDamagedCode(sqlite3_errcode(db_)) ? Open::Damaged : Open::Unavailable;
    };
    sqlite3_busy_timeout(db_, 2000);
    // A rollback journal with full sync: a committed save survives a power cut,
    // an interrupted one is rolled back the next time the file is opened.
    if (!exec("PRAGMA journal_mode=DELETE") || !exec("PRAGMA synchronous=FULL")) return fail("unusable");
    // The full check: the quick one misses keys out of order, which later
    // saves would turn into duplicate keys for good.
    sqlite3_stmt* check = nullptr;
    bool ok = sqlite3_prepare_v2(db_, "PRAGMA integrity_check(1)", -1, &check, nullptr) == SQLITE_OK &&
              sqlite3_step(check) == SQLITE_ROW;
    if (ok) {
        const unsigned char* r = sqlite3_column_text(check, 0);
        ok = r && std::string(reinterpret_cast<const char*>(r)) == "ok";
    }
    sqlite3_finalize(check);
    if (!ok) {
        int code = sqlite3_errcode(db_) & 0xff;
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED) return fail("busy");
        error = "corrupt (the integrity check failed)";
        return Open::Damaged;
    }
    // Only our one table, with our columns: anything else is another program's file.
    sqlite3_stmt* schema = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT type, name FROM sqlite_schema", -1, &schema, nullptr) != SQLITE_OK)
        return fail("unreadable");
    int objects = 0;
    bool ours = true;
    while (sqlite3_step(schema) == SQLITE_ROW) {
        ++objects;
        const unsigned char* type = sqlite3_column_text(schema, 0);
        const unsigned char* name = sqlite3_column_text(schema, 1);
        ours = ours && type && name && std::string(reinterpret_cast<const char*>(type)) == "table" &&
               std::string(reinterpret_cast<const char*>(name)) == "kv";
    }
    sqlite3_finalize(schema);
    if (ours && objects == 1) {
        sqlite3_stmt* cols = nullptr;
        std::string shape;
        if (sqlite3_prepare_v2(db_, "SELECT name, pk FROM pragma_table_info('kv')", -1, &cols, nullptr) ==
            SQLITE_OK)
            while (sqlite3_step(cols) == SQLITE_ROW) {
                const unsigned char* n = sqlite3_column_text(cols, 0);
                shape += std::string(n ? reinterpret_cast<const char*>(n) : "?") + ":" +
                         std::to_string(sqlite3_column_int(cols, 1)) + " ";
            }
        sqlite3_finalize(cols);
        ours = shape == "k:1 v:0 ";
    }
    if (!ours || objects > 1) {
        error = "not a store of this game (another schema)";
        return Open::Damaged;
    }
    if (objects == 0 && !exec("CREATE TABLE kv(k TEXT PRIMARY KEY NOT NULL, v) WITHOUT ROWID"))
        return fail("cannot be written");
    if (int r = readRows(db_, values_, false); r != SQLITE_DONE) {
        error = std::string("unreadable (") + sqlite3_errstr(r) + ")";
        return isDamagedCode(r) ? Open::Damaged : Open::Unavailable;
    }
    if (sqlite3_prepare_v2(db_, "INSERT INTO kv(k, v) VALUES(?1, ?2) ON CONFLICT(k) DO UPDATE SET v = ?2", -1,
                           &upsert_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, "DELETE FROM kv WHERE k = ?1", -1, &remove_, nullptr) != SQLITE_OK)
        return fail("unusable");
    return Open::Ok;
}

// Whether a save could land: a read-only file, a folder where no journal can
// be made and a full disk all show on a first write, which is rolled back.
bool SqliteStore::probeWrite(std::string& error) {
    if (!db_) return false;
    if (sqlite3_db_readonly(db_, "main") == 1) {
        error = "the file is read-only";
        return false;
    }
    // Another connection in the middle of its save says nothing about us: no waiting for it.
    sqlite3_busy_timeout(db_, 0);
    bool ok = exec("BEGIN IMMEDIATE");
    ok = ok && exec("INSERT INTO kv(k, v) VALUES(' write probe', 0) ON CONFLICT(k) DO UPDATE SET v = 0");
    const int code = sqlite3_errcode(db_) & 0xff;
    if (!ok) error = sqlite3_errmsg(db_);
    if (!sqlite3_get_autocommit(db_)) exec("ROLLBACK");
    sqlite3_busy_timeout(db_, 2000);
    return ok || code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

// Opens the file again for a save after writes had failed. The values in
// memory stay the truth; the save then writes all of them.
bool SqliteStore::retryFile() {
    Values keep = std::move(values_);
    closeDb();
    std::error_code ec;
    fs::create_directories(dir_, ec);
    std::string error;
    bool ok = openFile(error) == Open::Ok && probeWrite(error);
    values_ = std::move(keep);
    if (!ok) {
        closeDb();
        return false;
    }
    unwritable_ = false;
    rewrite_ = true;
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

void SqliteStore::cannotWrite(const std::string& why) {
    unwritable_ = true;
    problem("save.db: " + why + "; saved data is kept in memory until a save can reach the file");
    if (announced_) return;
    announced_ = true;
    std::fprintf(stderr,
                 "jovarin: cannot save the records to %s: %s; playing on, the next save tries again\n",
                 path_.c_str(), why.c_str());
}

bool SqliteStore::write(const std::string& key, const Value* v) {
    if (!db_ || unwritable_) return false;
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
    bool ok = sqlite3_step(st) == SQLITE_DONE;
    std::string error = ok ? std::string() : sqlite3_errmsg(db_);
    sqlite3_reset(st);
    if (!ok) {
        saveFailed_ = true;
        rewrite_ = true;
        cannotWrite("a write failed (" + error + ")");
    }
    return ok;
}

// Makes the file hold exactly the values in memory, in one transaction.
bool SqliteStore::writeAll() {
    if (!db_) return false;
    const bool own = sqlite3_get_autocommit(db_) != 0;
    if (own && !exec("BEGIN IMMEDIATE")) return false;
    bool ok = exec("DELETE FROM kv");
    for (auto it = values_.begin(); ok && it != values_.end(); ++it) ok = write(it->first, &it->second);
    if (own) ok = ok && exec("COMMIT");
    if (!ok && !sqlite3_get_autocommit(db_)) exec("ROLLBACK");
    if (ok) rewrite_ = false;
    return ok;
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
    if (!db_ || unwritable_) {
        rewrite_ = true;
        return;
    }
    if (!exec("DELETE FROM kv")) cannotWrite("delete failed (" + std::string(sqlite3_errmsg(db_)) + ")");
}

void SqliteStore::beginSave() {
    if (saveDepth_++ > 0) return;
    saveFailed_ = false;
    if (unwritable_ && !retryFile()) return;
    if (!db_) return;
    if (!exec("BEGIN IMMEDIATE")) {
        cannotWrite("cannot start a save (" + std::string(sqlite3_errmsg(db_)) + ")");
        rewrite_ = true;
        return;
    }
    // After failed writes the file lags behind memory: this save brings all of it.
    if (rewrite_ && !writeAll()) {
        saveFailed_ = true;
        cannotWrite("a write failed (" + std::string(sqlite3_errmsg(db_)) + ")");
    }
}

void SqliteStore::commitSave() {
    if (saveDepth_ == 0) return;
    if (--saveDepth_ > 0 || !db_) return;
    if (sqlite3_get_autocommit(db_)) return;  // never begun, or rolled back by a failed write
    if (saveFailed_ || unwritable_ || !exec("COMMIT")) {
        if (!saveFailed_ && !unwritable_)
            cannotWrite("the save did not land (" + std::string(sqlite3_errmsg(db_)) + ")");
        rewrite_ = true;
        exec("ROLLBACK");
    }
}

}  // namespace host
