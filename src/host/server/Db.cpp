/*
 * Gives the server one query interface over SQLite and PostgreSQL, and a pool of connections for
 * its threads. openDb picks the backend from the address, and either backend creates the missing
 * tables as it opens. Statements mark their values with question marks, which SQLite binds
 * directly and PostgreSQL gets as numbered parameters. Cells come back as text or null whatever
 * their column type, and a failed statement is thrown as DbError. A Lease keeps one pooled
 * connection for its holder until it is destroyed.
 */
#include "host/server/Db.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <charconv>

namespace server {

// Null, text that does not start with a number and a number too large for 64 bits all read as 0,
// and parsing stops at the first character that does not fit, so "12abc" gives 12. A column index
// out of range throws.
int64_t Row::num(size_t i) const {
    const auto& c = cells.at(i);
    if (!c) return 0;
    int64_t v = 0;
    std::from_chars(c->data(), c->data() + c->size(), v);
    return v;
}

namespace {

// Ids that count up in both dialects; the rest of the schema is shared.
std::string schema(bool pg) {
    // AUTOINCREMENT keeps SQLite from giving a deleted row's id to a new one.
    const std::string id = pg ? "BIGSERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY AUTOINCREMENT";
    // This runs on every open, so each statement has to do nothing when its object exists. A
    // column added here does not reach a table that was created earlier.
    return
        "CREATE TABLE IF NOT EXISTS players ("
        " id " + id + ", token_hash TEXT NOT NULL UNIQUE, name TEXT NOT NULL,"
        " created BIGINT NOT NULL, banned INTEGER NOT NULL DEFAULT 0);"
        "CREATE TABLE IF NOT EXISTS runs ("
        " id " + id + ", player BIGINT NOT NULL, received BIGINT NOT NULL, week TEXT NOT NULL,"
        " link TEXT NOT NULL, link_hash TEXT NOT NULL, status TEXT NOT NULL, reason TEXT,"
        " lease_owner TEXT, lease_until BIGINT NOT NULL DEFAULT 0, attempts INTEGER NOT NULL DEFAULT 0,"
        " verifications INTEGER NOT NULL DEFAULT 0, verified_at BIGINT,"
        " seed TEXT, frames BIGINT, start_hash TEXT, end_hash TEXT,"
        " base_counters TEXT, end_counters TEXT, achievements TEXT,"
        " hidden INTEGER NOT NULL DEFAULT 0, superseded INTEGER NOT NULL DEFAULT 0);"
        "CREATE INDEX IF NOT EXISTS runs_queue ON runs (status, id);"
        "CREATE INDEX IF NOT EXISTS runs_player ON runs (player, id);"
        "CREATE INDEX IF NOT EXISTS runs_link ON runs (player, link_hash);"
        "CREATE TABLE IF NOT EXISTS run_values ("
        " run BIGINT NOT NULL, player BIGINT NOT NULL, board TEXT NOT NULL, mode TEXT NOT NULL,"
        " difficulty TEXT NOT NULL, value BIGINT NOT NULL);"
        "CREATE INDEX IF NOT EXISTS run_values_player ON run_values (player);"
        "CREATE INDEX IF NOT EXISTS run_values_run ON run_values (run);"
        "CREATE TABLE IF NOT EXISTS changes (seq " + id + ", player BIGINT NOT NULL);";
}

class SqliteDb final : public Db {
public:
    explicit SqliteDb(const std::string& path) {
        // NOMUTEX leaves out SQLite's own locking on the connection, so two threads must not use
        // it at the same time; the pool keeps to this by leasing it to one holder.
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            // A failed open usually still yields a handle, which carries the message and has to be
            // closed; it is null only when memory ran out.
            std::string e = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw DbError("cannot open " + path + ": " + e);
        }
        // Set before the first statements, since these may already meet another connection's lock
        // on the same file. A blocked statement waits up to 10 seconds before it fails.
        sqlite3_busy_timeout(db_, 10000);
        // With WAL, readers go on while another connection writes. NORMAL syncs less often: a
        // power cut may lose the last commits but does not corrupt the database.
        exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=OFF;");
        exec(schema(false));
    }
    ~SqliteDb() override {
        // Statements go first, because sqlite3_close refuses to close a connection that still has
        // some.
        for (auto& [sql, st] : cache_) sqlite3_finalize(st);
        sqlite3_close(db_);
    }

    std::vector<Row> query(const std::string& sql, const std::vector<Param>& params) override {
        sqlite3_stmt* st = prepare(sql);
        // The statement comes from the cache and may still hold its last run's state. It must be
        // reset before values can be bound, and clearing makes a parameter left out null instead
        // of its old value.
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        for (size_t i = 0; i < params.size(); ++i) {
            int k = static_cast<int>(i + 1);
            if (auto* n = std::get_if<int64_t>(&params[i])) {
                sqlite3_bind_int64(st, k, *n);
            } else if (auto* s = std::get_if<std::string>(&params[i])) {
                // TRANSIENT makes SQLite copy the text, as the cached statement outlives the
                // caller's params.
                sqlite3_bind_text(st, k, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_null(st, k);
            }
        }
        std::vector<Row> rows;
        for (;;) {
            int rc = sqlite3_step(st);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) {
                std::string e = sqlite3_errmsg(db_);
                sqlite3_reset(st);
                throw DbError("sqlite: " + e);
            }
            Row r;
            int n = sqlite3_column_count(st);
            for (int c = 0; c < n; ++c) {
                if (sqlite3_column_type(st, c) == SQLITE_NULL) {
                    r.cells.emplace_back(std::nullopt);
                } else {
                    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                    // The length is asked for after the text, so it is that of the converted text,
                    // and it keeps any zero bytes inside.
                    r.cells.emplace_back(std::string(t, static_cast<size_t>(sqlite3_column_bytes(st, c))));
                }
            }
            rows.push_back(std::move(r));
        }
        // Ends the statement's read now; left open in the cache, it could hold its read
        // transaction and get in the way of later work.
        sqlite3_reset(st);
        return rows;
    }
    // Counts the rows of the last insert, update or delete; a select leaves the number as it was.
    int64_t changed() override { return sqlite3_changes64(db_); }
    // IMMEDIATE takes the write lock at the start, so the waiting happens here. A transaction that
    // began by reading could be refused when it first tried to write.
    void begin() override { exec("BEGIN IMMEDIATE"); }
    void commit() override { exec("COMMIT"); }
    void rollback() override { exec("ROLLBACK"); }
    bool postgres() const override { return false; }

private:
    void exec(const std::string& sql) {
        char* err = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            std::string e = err ? err : "error";
            sqlite3_free(err);
            throw DbError("sqlite: " + e);
        }
    }
    // Statements are kept by their exact text until the connection closes, so values belong in the
    // parameters: building them into the text would add an entry for each one. Only the first
    // statement of a text is compiled, which is why scripts go through exec.
    sqlite3_stmt* prepare(const std::string& sql) {
        for (auto& [s, st] : cache_)
            if (s == sql) return st;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &st, nullptr) != SQLITE_OK)
            throw DbError(std::string("sqlite: ") + sqlite3_errmsg(db_));
        cache_.emplace_back(sql, st);
        return st;
    }
    sqlite3* db_ = nullptr;
    std::vector<std::pair<std::string, sqlite3_stmt*>> cache_;
};

class PgDb final : public Db {
public:
    explicit PgDb(const std::string& url) {
        conn_ = PQconnectdb(url.c_str());
        if (PQstatus(conn_) != CONNECTION_OK) {
            std::string e = PQerrorMessage(conn_);
            PQfinish(conn_);
            throw DbError("cannot connect to PostgreSQL: " + e);
        }
        // Without this, libpq would print a notice to stderr for every table and index that
        // already exists.
        PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
        // Two API nodes starting at once must not both create the tables.
        query("SELECT pg_advisory_lock(7305)", {});
        // PQexec is used because it accepts several statements in one string, which a query with
        // parameters does not.
        PGresult* r = PQexec(conn_, schema(true).c_str());
        bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        // The message is copied before the unlock, whose own query would replace it, and the throw
        // waits until the lock is released.
        std::string e = PQerrorMessage(conn_);
        PQclear(r);
        query("SELECT pg_advisory_unlock(7305)", {});
        if (!ok) throw DbError("postgresql: " + e);
    }
    ~PgDb() override { PQfinish(conn_); }

    std::vector<Row> query(const std::string& sql, const std::vector<Param>& params) override {
        std::string text;
        int k = 0;
        bool quoted = false;
        // Rewrites each question mark outside quotes as a numbered parameter: a = ? AND b = '?'
        // becomes a = $1 AND b = '?'. A doubled quote inside a string flips the flag twice and so
        // changes nothing.
        for (char c : sql) {
            if (c == '\'') quoted = !quoted;
            if (c == '?' && !quoted) {
                text += '$' + std::to_string(++k);
            } else {
                text += c;
            }
        }
        // Sized up front, so the strings do not move while ptrs points into them. A null pointer
        // stands for SQL NULL.
        std::vector<std::string> vals(params.size());
        std::vector<const char*> ptrs(params.size());
        for (size_t i = 0; i < params.size(); ++i) {
            if (auto* n = std::get_if<int64_t>(&params[i])) {
                vals[i] = std::to_string(*n);
                ptrs[i] = vals[i].c_str();
            } else if (auto* s = std::get_if<std::string>(&params[i])) {
                vals[i] = *s;
                ptrs[i] = vals[i].c_str();
            } else {
                ptrs[i] = nullptr;
            }
        }
        // No types are given, so the server infers them from the statement; the last 0 asks for
        // results as text.
        PGresult* r = PQexecParams(conn_, text.c_str(), static_cast<int>(params.size()), nullptr, ptrs.data(),
                                   nullptr, nullptr, 0);
        auto status = PQresultStatus(r);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            std::string e = PQerrorMessage(conn_);
            PQclear(r);
            // Reconnects for the queries to come. The failed one is not repeated, and a
            // transaction that was open is lost with the old connection.
            if (PQstatus(conn_) != CONNECTION_OK) PQreset(conn_);
            throw DbError("postgresql: " + e);
        }
        std::vector<Row> rows;
        int n = PQntuples(r), m = PQnfields(r);
        rows.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            Row row;
            for (int c = 0; c < m; ++c) {
                if (PQgetisnull(r, i, c)) {
                    row.cells.emplace_back(std::nullopt);
                } else {
                    row.cells.emplace_back(std::string(PQgetvalue(r, i, c), static_cast<size_t>(PQgetlength(r, i, c))));
                }
            }
            rows.push_back(std::move(row));
        }
        const char* t = PQcmdTuples(r);
        // Commands without a row count, such as BEGIN and COMMIT, give an empty string and set
        // this to 0, so changed() has to be read before commit. A select sets it to the number of
        // rows returned.
        changed_ = (t && *t) ? std::stoll(t) : 0;
        PQclear(r);
        return rows;
    }
    int64_t changed() override { return changed_; }
    void begin() override { query("BEGIN", {}); }
    void commit() override { query("COMMIT", {}); }
    void rollback() override { query("ROLLBACK", {}); }
    bool postgres() const override { return true; }
    // Needs an open transaction and lasts until it ends. Other writers to the table wait
    // meanwhile, but plain reads go on.
    void lockChanges() override { query("LOCK TABLE changes IN EXCLUSIVE MODE", {}); }

private:
    PGconn* conn_ = nullptr;
    int64_t changed_ = 0;
};

}  // namespace

std::unique_ptr<Db> openDb(const std::string& where) {
    if (where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0)
        return std::make_unique<PgDb>(where);
    return std::make_unique<SqliteDb>(where);
}

// Opens every connection now, so a bad address fails here and not at the first lease. The size
// must be at least 1, or get would wait forever.
DbPool::DbPool(std::string where, int size) : where_(std::move(where)) {
    for (int i = 0; i < size; ++i) {
        conns_.push_back(openDb(where_));
        busy_.push_back(false);
    }
}

// Takes the first free connection, and scans again after each wake, since another thread may have
// taken the one given back. A thread that asks for a second lease while holding one can end up
// waiting for itself.
DbPool::Lease DbPool::get() {
    std::unique_lock lock(m_);
    for (;;) {
        for (size_t i = 0; i < busy_.size(); ++i) {
            if (!busy_[i]) {
                busy_[i] = true;
                return Lease(*this, i);
            }
        }
        cv_.wait(lock);
    }
}

DbPool::Lease::~Lease() {
    if (!pool_) return;
    {
        std::lock_guard lock(pool_->m_);
        pool_->busy_[i_] = false;
    }
    // Notified after the mutex is released, so the woken thread can lock it straight away.
    pool_->cv_.notify_one();
}

// Reads conns_ without the mutex: the busy flag already reserves this slot for the lease.
Db* DbPool::Lease::operator->() const { return pool_->conns_[i_].get(); }
Db& DbPool::Lease::operator*() const { return *pool_->conns_[i_]; }

}  // namespace server
