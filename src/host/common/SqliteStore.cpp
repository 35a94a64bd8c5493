#include "host/common/SqliteStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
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

// A name beside base that no file has yet.
std::string freeName(const std::string& base) {
    std::string target = base;
    std::error_code ec;
    for (int n = 1; fs::exists(fs::symlink_status(target, ec)) && n < 100; ++n)
        target = base + "-" + std::to_string(n);
    return target;
}

// Makes the renames and links made in dir survive a power cut.
void syncFolder(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The file change counter in a database's header (0 when it has none).
uint32_t counterAt(const unsigned char* b) {
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}

uint32_t fileCounter(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char b[4] = {};
    in.seekg(24);
    if (!in.read(reinterpret_cast<char*>(b), 4)) return 0;
    return counterAt(b);
}

// Reads every row of kv into out. A damaged table stops the forward scan at
// the damage; scanning back from the end then reaches the rows past it.
// Returns the step result of the forward scan (SQLITE_DONE when whole).
int readRows(sqlite3* db, SqliteStore::Values& out, bool bothWays) {
    int result = SQLITE_DONE;
    for (const char* sql : {"SELECT k, v FROM kv", "SELECT k, v FROM kv ORDER BY k DESC"}) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
            const int code = sqlite3_errcode(db) & 0xff;
            return result == SQLITE_DONE && code != SQLITE_OK ? code : result;
        }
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

bool isDamagedCode(int code) {
    code &= 0xff;
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

// Reads the b-tree pages of a store file one by one, without SQLite, for the
// rows of kv that a walk of the tree cannot reach any more (a file cut short,
// an interior page overwritten): every page that reads as an index page (the
// form of a table without rowids) gives the (key, value) records its cells
// hold. Keys already in out keep their value. Memory: a page and one record.
class PageReader {
public:
    explicit PageReader(const std::string& path) : in_(path, std::ios::binary) {}

    void readInto(SqliteStore::Values& out) {
        unsigned char head[100];
        if (!in_.read(reinterpret_cast<char*>(head), 100)) return;
        if (std::memcmp(head, "SQLite format 3", 16) != 0) return;
        pageSize_ = (uint32_t(head[16]) << 8) | head[17];
        if (pageSize_ == 1) pageSize_ = 65536;
        if (pageSize_ < 512 || pageSize_ > 65536 || (pageSize_ & (pageSize_ - 1)) != 0) return;
        usable_ = pageSize_ - head[20];
        if (usable_ < 480) return;
        in_.clear();
        in_.seekg(0, std::ios::end);
        const auto size = static_cast<uint64_t>(std::max<std::streamoff>(in_.tellg(), 0));
        pages_ = (size + pageSize_ - 1) / pageSize_;
        std::vector<unsigned char> page;
        for (uint64_t n = 1; n <= pages_; ++n) {
            const size_t have = readPage(n, page);
            if (have > 0) cellsOf(page, have, n == 1 ? 100 : 0, out);
        }
    }

private:
    // Page n into buf (zero past the end of a cut file); the bytes present.
    size_t readPage(uint64_t n, std::vector<unsigned char>& buf) {
        buf.assign(pageSize_, 0);
        in_.clear();
        in_.seekg(static_cast<std::streamoff>((n - 1) * pageSize_));
        in_.read(reinterpret_cast<char*>(buf.data()), pageSize_);
        return static_cast<size_t>(std::max<std::streamsize>(in_.gcount(), 0));
    }

    static bool varint(const unsigned char* p, size_t len, size_t& at, uint64_t& v) {
        v = 0;
        for (int i = 0; i < 9; ++i) {
            if (at >= len) return false;
            const unsigned char b = p[at++];
            if (i == 8) {
                v = (v << 8) | b;
                return true;
            }
            v = (v << 7) | (b & 0x7f);
            if (!(b & 0x80)) return true;
        }
        return true;
    }

    void cellsOf(const std::vector<unsigned char>& p, size_t have, size_t base, SqliteStore::Values& out) {
        if (base + 12 > have) return;
        const unsigned char type = p[base];
        if (type != 0x0A && type != 0x02) return;  // index leaf, index interior
        const size_t headLen = type == 0x02 ? 12 : 8;
        const size_t cells = (size_t(p[base + 3]) << 8) | p[base + 4];
        // The local share of a payload, as the file format defines it for index pages.
        const uint64_t maxLocal = (uint64_t(usable_) - 12) * 64 / 255 - 23;
        const uint64_t minLocal = (uint64_t(usable_) - 12) * 32 / 255 - 23;
        for (size_t c = 0; c < cells; ++c) {
            const size_t ptr = base + headLen + 2 * c;
            if (ptr + 2 > have) return;
            size_t at = (size_t(p[ptr]) << 8) | p[ptr + 1];
            if (type == 0x02) at += 4;
            uint64_t payload = 0;
            if (at >= have || !varint(p.data(), have, at, payload) || payload > kMaxRecord) continue;
            uint64_t local = payload;
            if (payload > maxLocal) {
                const uint64_t k = minLocal + (payload - minLocal) % (usable_ - 4);
                local = k <= maxLocal ? k : minLocal;
            }
            if (at + local + (local < payload ? 4 : 0) > have) continue;
            std::string record(reinterpret_cast<const char*>(p.data() + at), static_cast<size_t>(local));
            if (local < payload) {
                const size_t o = at + local;
                uint64_t next = (uint64_t(p[o]) << 24) | (uint64_t(p[o + 1]) << 16) | (uint64_t(p[o + 2]) << 8) | p[o + 3];
                if (!overflow(next, payload, record)) continue;
            }
            decode(record, out);
        }
    }

    // Follows an overflow chain until record holds the whole payload.
    bool overflow(uint64_t next, uint64_t payload, std::string& record) {
        std::vector<unsigned char> page;
        for (uint64_t hops = 0; record.size() < payload; ++hops) {
            if (next == 0 || next > pages_ || hops > pages_) return false;
            const size_t have = readPage(next, page);
            const size_t take = static_cast<size_t>(std::min<uint64_t>(usable_ - 4, payload - record.size()));
            if (have < 4 + take) return false;
            record.append(reinterpret_cast<const char*>(page.data() + 4), take);
            next = (uint64_t(page[0]) << 24) | (uint64_t(page[1]) << 16) | (uint64_t(page[2]) << 8) | page[3];
        }
        return true;
    }

    // A record of exactly (text key, integer, real or text value).
    static void decode(const std::string& r, SqliteStore::Values& out) {
        const auto* p = reinterpret_cast<const unsigned char*>(r.data());
        size_t at = 0;
        uint64_t headSize = 0, keyType = 0, valueType = 0;
        if (!varint(p, r.size(), at, headSize) || headSize > r.size()) return;
        if (!varint(p, headSize, at, keyType) || !varint(p, headSize, at, valueType) || at != headSize) return;
        if (keyType < 13 || keyType % 2 == 0) return;
        const size_t keyLen = static_cast<size_t>((keyType - 13) / 2);
        if (headSize + keyLen > r.size()) return;
        std::string key = r.substr(headSize, keyLen);
        if (out.count(key)) return;
        size_t v = headSize + keyLen;
        const size_t rest = r.size() - v;
        auto bigEndian = [&](size_t n) {
            uint64_t x = 0;
            for (size_t i = 0; i < n; ++i) x = (x << 8) | p[v + i];
            return x;
        };
        static const size_t intBytes[] = {0, 1, 2, 3, 4, 6, 8};
        if (valueType >= 1 && valueType <= 6) {
            const size_t n = intBytes[valueType];
            if (rest != n) return;
            uint64_t x = bigEndian(n);
            if (n < 8 && (x >> (8 * n - 1)) != 0) x |= ~uint64_t(0) << (8 * n);  // sign
            const auto i = static_cast<int64_t>(x);
            out[key] = static_cast<int>(std::clamp<int64_t>(i, std::numeric_limits<int>::min(),
                                                            std::numeric_limits<int>::max()));
        } else if (valueType == 8 || valueType == 9) {
            if (rest != 0) return;
            out[key] = valueType == 9 ? 1 : 0;
        } else if (valueType == 7) {
            if (rest != 8) return;
            const uint64_t x = bigEndian(8);
            double d;
            std::memcpy(&d, &x, 8);
            out[key] = static_cast<float>(d);
        } else if (valueType >= 13 && valueType % 2 == 1) {
            if (rest != (valueType - 13) / 2) return;
            out[key] = r.substr(v);
        }
    }

    static constexpr uint64_t kMaxRecord = 64u << 20;
    std::ifstream in_;
    uint32_t pageSize_ = 0, usable_ = 0;
    uint64_t pages_ = 0;
};

// Every record still readable from a damaged file: through SQLite first, then
// page by page for what a walk of its tree no longer reaches.
SqliteStore::Values salvage(const std::string& path) {
    SqliteStore::Values out;
    sqlite3* db = nullptr;
    int result = SQLITE_CANTOPEN;
    // Read-write, so a journal left beside it by an interrupted save is played back first.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
        result = readRows(db, out, true);
    sqlite3_close_v2(db);
    // A table that reads whole or is missing (another program's file) has no more to give.
    if (result != SQLITE_DONE && result != SQLITE_ERROR) PageReader(path).readInto(out);
    return out;
}


}  // namespace

SqliteStore::Listener SqliteStore::reportTo(System* log) {
    return [log](const std::string& line) {
        if (log) log->log("save.db: " + line);
        std::fprintf(stderr, "jovarin: %s\n", line.c_str());
    };
}

SqliteStore::SqliteStore(const std::string& dir, System* log) : SqliteStore(dir, reportTo(log)) {}

SqliteStore::SqliteStore(const std::string& dir, Listener listener)
    : dir_(dir.empty() ? std::string(".") : dir), report_(std::move(listener)) {
    std::error_code ec;
    fs::create_directories(dir_, ec);
    path_ = dir_ + "/save.db";
    if (!takeLock()) {
        openShared();
        return;
    }
    setAsideForeignFiles();
    std::string error;
    Open result = openFile(error);
    std::error_code gone;
    if (result == Open::Ok) {
        if (inheritedMarker_) fs::remove(path_ + ".saving", gone);  // its journal has been played back
        if (!probeWrite(error)) cannotWrite(error);
        return;
    }
    if (result == Open::Unavailable) {
        closeDb();
        cannotWrite(error);
        return;
    }
    // Damaged, or not ours: keep what still reads in a fresh file that takes its place.
    closeDb();
    Values kept = salvage(path_);  // plays back the journal of an interrupted save first
    if (inheritedMarker_) fs::remove(path_ + ".saving", gone);
    std::string why;
    if (!replaceWithSalvage(kept, why)) {
        values_ = std::move(kept);
        cannotWrite(error + ", and no fresh file can replace it (" + why + ")");
        return;
    }
    std::string again;
    if (openFile(again) != Open::Ok) {
        closeDb();
        values_ = std::move(kept);
        cannotWrite(again);
        return;
    }
    salvaged_ = values_.size();
    report(error + "; moved aside to " + movedAside_ + ", " + std::to_string(salvaged_) +
           " records carried over");
    if (!probeWrite(again)) cannotWrite(again);
}

SqliteStore::~SqliteStore() {
    if (db_ && saveDepth_ > 0) exec("ROLLBACK");
    closeDb();
    unmarkWriting();
    releaseLock();
}

namespace {
// The store folders this process has locked, by the lock file's identity: the
// stores of one game (tests open several) share its lock.
struct HeldLock {
    int fd;
    int users;
};
std::map<std::pair<unsigned long, unsigned long>, HeldLock>& heldLocks() {
    static auto* held = new std::map<std::pair<unsigned long, unsigned long>, HeldLock>();
    return *held;
}
}  // namespace

// One game at a time: the lock lives as long as the store. A folder where no
// lock file can be made holds a store nobody can write either.
bool SqliteStore::takeLock() {
    const std::string lockPath = dir_ + "/save.db.lock";
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return true;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return true;
    }
    lockId_ = {st.st_dev, st.st_ino};
    auto it = heldLocks().find(lockId_);
    if (it != heldLocks().end()) {
        ::close(fd);
        ++it->second.users;
        locked_ = true;
        return true;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);  // without locks (some network file systems): unguarded, as before
        return !held;
    }
    heldLocks()[lockId_] = {fd, 1};
    locked_ = true;
    return true;
}

void SqliteStore::releaseLock() {
    if (!locked_) return;
    locked_ = false;
    auto it = heldLocks().find(lockId_);
    if (it == heldLocks().end() || --it->second.users > 0) return;
    ::close(it->second.fd);
    heldLocks().erase(it);
}

// Another game owns the store: its records are read, and this game keeps its
// own in memory only, so the other's are never overwritten.
void SqliteStore::openShared() {
    shared_ = true;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 2000);
        readRows(db, values_, true);
    }
    sqlite3_close_v2(db);
    unwritable_ = true;
    announced_ = true;
    const std::string line = "another game is using the records in " + dir_ +
                             "; this one plays on without saving (its records are not kept)";
    report(line);
}

// The game never uses a WAL, so a WAL or its shared memory beside the store
// is another program's; a rollback journal is this store's only when the
// marker of an unfinished write names the change counter the file has now
// (before that write, or after it landed in part). Any other would overwrite
// the records with pages of another file or another time.
void SqliteStore::setAsideForeignFiles() {
    std::error_code ec;
    const std::string marker = path_ + ".saving";
    bool vouched = false;
    if (fs::exists(path_ + "-journal", ec)) {
        std::ifstream in(marker);
        unsigned long long noted = 0;
        if (in >> noted) {
            const uint32_t now = fileCounter(path_);
            vouched = now == static_cast<uint32_t>(noted) || now == static_cast<uint32_t>(noted + 1);
        }
    }
    std::string names;
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        const std::string p = path_ + suffix;
        if (!fs::exists(fs::symlink_status(p, ec)) || (vouched && std::string(suffix) == "-journal")) continue;
        const std::string target = freeName(p + ".foreign-" + timeStamp());
        fs::rename(p, target, ec);
        if (ec) {
            fs::remove(p, ec);  // a folder or an unmovable file: it must not be read either
            if (ec) continue;
        }
        foreign_.push_back(target);
        names += (names.empty() ? "" : ", ") + fs::path(p).filename().string() + " -> " + target;
    }
    if (!vouched) fs::remove(marker, ec);
    inheritedMarker_ = vouched;
    // Left by a salvage that was cut short: the damaged file is still in place.
    for (const char* suffix : {"", "-journal"}) fs::remove(path_ + ".salvage" + suffix, ec);
    if (names.empty()) return;
    syncFolder(dir_);
    report("files beside the store belong to no save of it, set aside unread: " + names);
}

// Writes kept into a new file, then keeps the damaged file under its aside
// name and renames the new one over it: at every point of the way one of
// the two holds the records under save.db.
bool SqliteStore::replaceWithSalvage(const Values& kept, std::string& error) {
    std::error_code ec;
    const std::string fresh = path_ + ".salvage";
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) fs::remove(fresh + suffix, ec);
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(fresh.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
    auto run = [&](const char* sql) { return ok && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; };
    ok = run("PRAGMA journal_mode=DELETE") && run("PRAGMA synchronous=FULL") && run("PRAGMA secure_delete=ON") &&
         run("CREATE TABLE kv(k TEXT PRIMARY KEY NOT NULL, v) WITHOUT ROWID") && run("BEGIN");
    sqlite3_stmt* st = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO kv(k, v) VALUES(?1, ?2)", -1, &st, nullptr) == SQLITE_OK;
    for (auto it = kept.begin(); ok && it != kept.end(); ++it) {
        sqlite3_reset(st);
        sqlite3_bind_text(st, 1, it->first.data(), static_cast<int>(it->first.size()), SQLITE_STATIC);
        if (auto i = std::get_if<int>(&it->second)) sqlite3_bind_int(st, 2, *i);
        if (auto f = std::get_if<float>(&it->second)) sqlite3_bind_double(st, 2, static_cast<double>(*f));
        if (auto t = std::get_if<std::string>(&it->second))
            sqlite3_bind_text(st, 2, t->data(), static_cast<int>(t->size()), SQLITE_STATIC);
        ok = sqlite3_step(st) == SQLITE_DONE;
    }
    sqlite3_finalize(st);
    ok = run("COMMIT");
    if (!ok) error = db ? sqlite3_errmsg(db) : "cannot create " + fresh;
    sqlite3_close_v2(db);
    if (!ok) {
        fs::remove(fresh, ec);
        return false;
    }
    const std::string aside = freeName(path_ + ".corrupt-" + timeStamp());
    // A damaged file stays under save.db until the fresh one replaces it; a
    // folder or a dangling link holds no records and simply moves.
    if (fs::is_regular_file(fs::symlink_status(path_, ec))) {
        if (::link(path_.c_str(), aside.c_str()) != 0) fs::copy_file(path_, aside, ec);
    } else {
        fs::rename(path_, aside, ec);
    }
    if (ec || !fs::exists(fs::symlink_status(aside, ec))) {
        error = "cannot keep it as " + aside;
        fs::remove(fresh, ec);
        return false;
    }
    // A journal SQLite could not play back stays with the file it belongs to.
    if (fs::exists(path_ + "-journal", ec)) fs::rename(path_ + "-journal", aside + "-journal", ec);
    fs::rename(fresh, path_, ec);
    if (ec) {
        error = "cannot rename " + fresh + ": " + ec.message();
        return false;
    }
    syncFolder(dir_);
    movedAside_ = aside;
    return true;
}

// The marker: the change counter the file had when the write began. A kill
// leaves it beside the journal, which the next start then plays back.
bool SqliteStore::markWriting() {
    if (marked_ || !db_) return true;
    sqlite3_file* file = nullptr;
    unsigned char b[4] = {};
    if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK && file &&
        file->pMethods)
        file->pMethods->xRead(file, b, 4, 24);  // a short read of an empty file leaves zeros
    const std::string marker = path_ + ".saving";
    const std::string text = std::to_string(counterAt(b)) + "\n";
    int fd = ::open(marker.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    ::close(fd);
    marked_ = ok;
    return ok;
}

void SqliteStore::unmarkWriting() {
    if (!marked_ || (db_ && !sqlite3_get_autocommit(db_))) return;
    std::error_code ec;
    fs::remove(path_ + ".saving", ec);
    marked_ = false;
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
    // Freed pages are zeroed, so a salvage reading pages one by one finds no stale records.
    if (!exec("PRAGMA journal_mode=DELETE") || !exec("PRAGMA synchronous=FULL") ||
        !exec("PRAGMA secure_delete=ON"))
        return fail("unusable");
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
    markWriting();
    bool ok = exec("BEGIN IMMEDIATE");
    ok = ok && exec("INSERT INTO kv(k, v) VALUES(' write probe', 0) ON CONFLICT(k) DO UPDATE SET v = 0");
    const int code = sqlite3_errcode(db_) & 0xff;
    if (!ok) error = sqlite3_errmsg(db_);
    if (!sqlite3_get_autocommit(db_)) exec("ROLLBACK");
    unmarkWriting();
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

void SqliteStore::report(const std::string& line) {
    lastError_ = line;
    if (report_) report_(line);
}

StoreState SqliteStore::state() const {
    if (shared_) return StoreState::ReadOnly;
    return unwritable_ ? StoreState::Unwritable : StoreState::Ok;
}

void SqliteStore::cannotWrite(const std::string& why) {
    unwritable_ = true;
    const std::string line =
        "cannot save the records to " + path_ + ": " + why + "; playing on, the next save tries again";
    // Said once: a full disk fails every save the same way.
    if (announced_) {
        lastError_ = line;
        return;
    }
    announced_ = true;
    report(line);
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
    markWriting();
    bool ok = sqlite3_step(st) == SQLITE_DONE;
    std::string error = ok ? std::string() : sqlite3_errmsg(db_);
    sqlite3_reset(st);
    unmarkWriting();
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
    markWriting();
    if (own && !exec("BEGIN IMMEDIATE")) return false;
    bool ok = exec("DELETE FROM kv");
    for (auto it = values_.begin(); ok && it != values_.end(); ++it) ok = write(it->first, &it->second);
    if (own) ok = ok && exec("COMMIT");
    if (!ok && !sqlite3_get_autocommit(db_)) exec("ROLLBACK");
    unmarkWriting();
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
    markWriting();
    if (!exec("DELETE FROM kv")) cannotWrite("delete failed (" + std::string(sqlite3_errmsg(db_)) + ")");
    unmarkWriting();
}

void SqliteStore::beginSave() {
    if (saveDepth_++ > 0) return;
    saveFailed_ = false;
    if (unwritable_ && (shared_ || !retryFile())) return;
    if (!db_) return;
    markWriting();
    if (!exec("BEGIN IMMEDIATE")) {
        unmarkWriting();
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
    if (sqlite3_get_autocommit(db_)) {  // never begun, or rolled back by a failed write
        unmarkWriting();
        return;
    }
    if (saveFailed_ || unwritable_ || !exec("COMMIT")) {
        if (!saveFailed_ && !unwritable_)
            cannotWrite("the save did not land (" + std::string(sqlite3_errmsg(db_)) + ")");
        rewrite_ = true;
        exec("ROLLBACK");
    }
    unmarkWriting();
}

}  // namespace host
