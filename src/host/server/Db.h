// The server's database: SQLite in a folder (the default) or PostgreSQL over libpq.
// Every statement is prepared with bound parameters; SQL text never carries a value.
// Statements are written once with `?` placeholders; the PostgreSQL side numbers them.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace server {

using Param = std::variant<std::nullptr_t, int64_t, std::string>;

struct Row {
    std::vector<std::optional<std::string>> cells;
    std::string text(size_t i) const { return cells.at(i).value_or(""); }
    int64_t num(size_t i) const;
    bool null(size_t i) const { return !cells.at(i).has_value(); }
};

struct DbError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Db {
public:
    virtual ~Db() = default;
    // Runs one statement; rows for a SELECT or RETURNING, none otherwise.
    virtual std::vector<Row> query(const std::string& sql, const std::vector<Param>& params = {}) = 0;
    // Rows changed by the last statement that wrote.
    virtual int64_t changed() = 0;
    // A transaction that takes the write lock at once (SQLite: BEGIN IMMEDIATE).
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool postgres() const = 0;
    // Serialises the writers of the change log, so its sequence numbers become
    // visible in order (PostgreSQL; SQLite has one writer anyway).
    virtual void lockChanges() {}
};

// "postgresql://..." (or "postgres://...") opens PostgreSQL; anything else is a
// SQLite file path. Creates the tables when missing.
std::unique_ptr<Db> openDb(const std::string& where);

// A few connections handed out one at a time.
class DbPool {
public:
    DbPool(std::string where, int size);
    class Lease {
    public:
        Lease(DbPool& pool, size_t i) : pool_(&pool), i_(i) {}
        Lease(Lease&& o) noexcept : pool_(o.pool_), i_(o.i_) { o.pool_ = nullptr; }
        ~Lease();
        Db* operator->() const;
        Db& operator*() const;
    private:
        DbPool* pool_;
        size_t i_;
    };
    Lease get();
    const std::string& where() const { return where_; }
private:
    friend class Lease;
    std::string where_;
    std::vector<std::unique_ptr<Db>> conns_;
    std::vector<bool> busy_;
    std::mutex m_;
    std::condition_variable cv_;
};

// Runs f inside a transaction, rolling back when it throws.
template <typename F>
auto inTransaction(Db& db, F&& f) {
    db.begin();
    try {
        if constexpr (std::is_void_v<decltype(f())>) {
            f();
            db.commit();
        } else {
            auto r = f();
            db.commit();
            return r;
        }
    } catch (...) {
        try {
            db.rollback();
        } catch (...) {
        }
        throw;
    }
}

}  // namespace server
