/*
 * Wraps one SQLite connection. Db opens it and runs plain SQL; Stmt prepares, binds, steps and
 * reads one statement against a Db; Transaction brackets work between BEGIN IMMEDIATE and COMMIT.
 * Every SQLite failure becomes a DbError that carries SQLite's own message.
 */
#include "SandboxDb.h"

#include <sqlite3.h>

namespace halvora::sandbox {

Db::Db(const std::string& path)
{
    const std::string name = path.empty() ? std::string(":memory:") : path;
    if (sqlite3_open_v2(name.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 can fail and still return a handle that holds the error message, and
        // that handle must still be closed; a null handle means SQLite could not allocate one.
        const std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        m_db = nullptr;
        throw DbError("cannot open database " + name + ": " + message);
    }
    // A statement on a locked database retries for up to five seconds before it fails as busy.
    sqlite3_busy_timeout(m_db, 5000);
    exec("PRAGMA foreign_keys = ON");
    // WAL and NORMAL sync are set only for a file database; the in-memory one keeps its defaults.
    if (!path.empty()) {
        exec("PRAGMA journal_mode = WAL");
        exec("PRAGMA synchronous = NORMAL");
    }
}

Db::~Db()
{
    sqlite3_close_v2(m_db);
}

void Db::fail(const char* what) const
{
    throw DbError(std::string(what) + ": " + sqlite3_errmsg(m_db));
}

void Db::exec(const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw DbError("database error: " + message);
    }
}

std::int64_t Db::lastInsertId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

int Db::changes() const
{
    return sqlite3_changes(m_db);
}

Stmt::Stmt(Db& db, const char* sql) : m_db(db)
{
    if (sqlite3_prepare_v2(db.handle(), sql, -1, &m_stmt, nullptr) != SQLITE_OK)
        db.fail("prepare");
}

Stmt::~Stmt()
{
    sqlite3_finalize(m_stmt);
}

Stmt& Stmt::bind(int pos, std::int64_t value)
{
    if (sqlite3_bind_int64(m_stmt, pos, value) != SQLITE_OK)
        m_db.fail("bind");
    return *this;
}

Stmt& Stmt::bind(int pos, const std::string& value)
{
    if (sqlite3_bind_text(m_stmt, pos, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        m_db.fail("bind");
    return *this;
}

Stmt& Stmt::bindNull(int pos)
{
    if (sqlite3_bind_null(m_stmt, pos) != SQLITE_OK)
        m_db.fail("bind");
    return *this;
}

bool Stmt::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // fail is [[noreturn]], so control never falls off the end of this function.
    m_db.fail("step");
}

void Stmt::run()
{
    while (step()) {
    }
    // Resetting and clearing the bindings lets the same prepared statement run again with fresh
    // values.
    reset();
}

void Stmt::reset()
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

std::int64_t Stmt::i64(int col) const
{
    return sqlite3_column_int64(m_stmt, col);
}

std::string Stmt::text(int col) const
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(m_stmt, col))) : std::string();
}

bool Stmt::isNull(int col) const
{
    return sqlite3_column_type(m_stmt, col) == SQLITE_NULL;
}

Transaction::Transaction(Db& db) : m_db(db)
{
    // IMMEDIATE takes the write lock at once, so a conflict shows up here rather than at the first
    // write inside the transaction.
    m_db.exec("BEGIN IMMEDIATE");
}

Transaction::~Transaction()
{
    // Leaving without commit rolls back. A failing rollback is swallowed because a destructor that
    // runs during unwinding must not throw.
    if (!m_done) {
        try {
            m_db.exec("ROLLBACK");
        } catch (...) {
        }
    }
}

void Transaction::commit()
{
    m_db.exec("COMMIT");
    m_done = true;
}

} // namespace halvora::sandbox
