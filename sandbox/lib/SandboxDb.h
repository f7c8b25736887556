#pragma once
// A thin RAII layer over one SQLite connection. The sandbox guards the connection with its own
// mutex; nothing here locks.

#include <cstdint>
#include <stdexcept>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace halvora::sandbox {

class DbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Db;

class Stmt {
public:
    Stmt(Db& db, const char* sql);
    ~Stmt();
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    // Binding positions count from 1; bind returns *this so calls chain.
    Stmt& bind(int pos, std::int64_t value);
    Stmt& bind(int pos, const std::string& value);
    Stmt& bindNull(int pos);
    // True while a row is available; false when done.
    bool step();
    // Runs a statement that returns no rows.
    void run();
    void reset();

    std::int64_t i64(int col) const;
    std::string text(int col) const;
    bool isNull(int col) const;

private:
    Db& m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

class Db {
public:
    explicit Db(const std::string& path);
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    void exec(const char* sql);
    std::int64_t lastInsertId() const;
    int changes() const;
    sqlite3* handle() const { return m_db; }
    [[noreturn]] void fail(const char* what) const;

private:
    sqlite3* m_db = nullptr;
};

// BEGIN ... COMMIT, rolled back when left by an exception.
class Transaction {
public:
    explicit Transaction(Db& db);
    ~Transaction();
    void commit();

private:
    Db& m_db;
    bool m_done = false;
};

} // namespace halvora::sandbox
