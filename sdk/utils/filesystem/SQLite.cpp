/*
 * Opens, runs and closes one SQLite connection. The formatted forms build their text in
 * sqlFormat() and hand it to the plain ones; execute() ends in sqlite3_get_table, the other runs
 * in sqlite3_exec. A failed run leaves its text in m_message until errorMessage() takes it or a
 * later run replaces it. The connection is opened without SQLite's own mutex and nothing here
 * locks, so two threads must not use it at once.
 */
#include "SQLite.h"

#include "SQLTable.h"
#include "log/LogSource.h"

#include <sqlite3.h>

#include <cstdarg>
#include <cstring>
#include <utility>

namespace utils {

namespace {

// True when the format holds a %s or %z conversion, which would paste its text unquoted.
bool sqlFormatPastesText(const char *format)
{
    for (const char *p = format; *p; ++p) {
        if (*p != '%')
            continue;
        ++p;
        // Skips flags, width, precision and length, so that "%-10s" and "%.*s" are caught as well
        // as "%s". A doubled "%%" stops here on its second sign and passes.
        while (*p && std::strchr("-+ #!,0123456789.*l", *p))
            ++p;
        if (*p == 's' || *p == 'z')
            return true;
        // The format ended inside a conversion; without the break the loop's own step would move
        // past the NUL.
        if (!*p)
            break;
    }
    return false;
}

// The formatted SQL text through SQLite's own formatter.
SdkError sqlFormat(const char *caller, const char *format, va_list args, std::string &out)
{
    if (!format)
        return SdkError_InvalidArgument;
    if (sqlFormatPastesText(format)) {
        UTILS_LOG(LogLevel_Error, "Utils", "%s refused the format: %%s and %%z paste text unquoted, use %%q, %%Q or %%w",
                  caller);
        return SdkError_InvalidArgument;
    }
    char *text = sqlite3_vmprintf(format, args);
    if (!text)
        return SdkError_NoMemory;
    out.assign(text);
    // The text comes from SQLite's allocator, so only sqlite3_free may release it, after the copy
    // is made.
    sqlite3_free(text);
    return SdkError_Ok;
}

} // namespace

SQLite::SQLite() : m_db(nullptr), m_message("OK") {}

SQLite::SQLite(const char *path) : m_db(nullptr)
{
    open(path);
}

SQLite::SQLite(SQLite &&other) noexcept : m_db(std::exchange(other.m_db, nullptr)) {}

SQLite &SQLite::operator=(SQLite &&other) noexcept
{
    if (this != &other) {
        // The connection held so far must go first, or its handle would be lost.
        close();
        m_db = std::exchange(other.m_db, nullptr);
    }
    return *this;
}

SQLite::~SQLite()
{
    close();
}

namespace {

sqlite3 *sqliteOpen(const char *path, int flags)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path ? path : "", &db, flags, nullptr) != SQLITE_OK) {
        // SQLite hands out a handle even for a failed open, to carry the error.
        sqlite3_close_v2(db);
        return nullptr;
    }
    return db;
}

} // namespace

SdkError SQLite::open(const char *path)
{
    // The old connection goes before the new one is tried, so a failed open leaves the object
    // closed.
    close();
    m_db = sqliteOpen(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
    return m_db ? SdkError_Ok : SdkError_NotOpen;
}

SdkError SQLite::openInMemory(const char *name)
{
    close();
    m_db = sqliteOpen(name, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY | SQLITE_OPEN_NOMUTEX |
                                SQLITE_OPEN_PRIVATECACHE);
    return m_db ? SdkError_Ok : SdkError_NotOpen;
}

bool SQLite::isOpen() const
{
    return m_db != nullptr;
}

SdkError SQLite::execute(const char *sql, SQLTable *result)
{
    if (!m_db)
        return SdkError_NotOpen;
    char **array = nullptr;
    int rows = 0;
    int cols = 0;
    char *error = nullptr;
    if (sqlite3_get_table(m_db, sql, &array, &rows, &cols, &error) != SQLITE_OK) {
        // The message must be copied before the next line frees it. SQLite may fail without
        // setting one, and then the connection's last error stands in.
        m_message = error ? error : sqlite3_errmsg(m_db);
        sqlite3_free(error);
        sqlite3_free_table(array);
        return SdkError_Failed;
    }
    m_message = "OK";
    // The table takes the array even when the caller wants no result, so its destructor frees it
    // on that path.
    SQLTable table(array, rows, cols);
    if (result)
        *result = std::move(table);
    return SdkError_Ok;
}

SdkError SQLite::execute(SQLTable *result, const char *format, ...)
{
    if (!m_db)
        return SdkError_NotOpen;
    std::string sql;
    va_list args;
    va_start(args, format);
    const SdkError rc = sqlFormat("SQLite::execute", format, args, sql);
    va_end(args);
    return rc == SdkError_Ok ? execute(sql.c_str(), result) : rc;
}

SdkError SQLite::executeIgnoreResult(const char *sql)
{
    return executeAsync(sql, nullptr, nullptr);
}

SdkError SQLite::executeIgnoreResult(const char *format, ...)
{
    if (!m_db)
        return SdkError_NotOpen;
    std::string sql;
    va_list args;
    va_start(args, format);
    const SdkError rc = sqlFormat("SQLite::executeIgnoreResult", format, args, sql);
    va_end(args);
    return rc == SdkError_Ok ? executeAsync(sql.c_str(), nullptr, nullptr) : rc;
}

// Runs the whole text before it returns, despite the name. A null callback drops the rows. SQLite
// stops at the first statement that fails; outside a transaction the earlier ones keep their
// effect.
SdkError SQLite::executeAsync(const char *sql, int (*callback)(void *, int, char **, char **), void *context)
{
    if (!m_db)
        return SdkError_NotOpen;
    char *error = nullptr;
    if (sqlite3_exec(m_db, sql, callback, context, &error) != SQLITE_OK) {
        m_message = error ? error : sqlite3_errmsg(m_db);
        sqlite3_free(error);
        return SdkError_Failed;
    }
    m_message = "OK";
    return SdkError_Ok;
}

SdkError SQLite::executeAsync(int (*callback)(void *, int, char **, char **), void *context, const char *format, ...)
{
    if (!m_db)
        return SdkError_NotOpen;
    std::string sql;
    va_list args;
    va_start(args, format);
    const SdkError rc = sqlFormat("SQLite::executeAsync", format, args, sql);
    va_end(args);
    return rc == SdkError_Ok ? executeAsync(sql.c_str(), callback, context) : rc;
}

SdkError SQLite::enableWriteSync(bool on)
{
    // FULL waits until the data has reached the disk. OFF leaves that to the system: faster, but a
    // power cut can damage the database.
    return execute(on ? "PRAGMA synchronous = FULL;" : "PRAGMA synchronous = OFF;", nullptr);
}

SdkError SQLite::startTransaction()
{
    return execute("BEGIN;", nullptr);
}

SdkError SQLite::finishTransaction()
{
    return execute("COMMIT;", nullptr);
}

std::string SQLite::errorMessage()
{
    return std::exchange(m_message, "OK");
}

void SQLite::close()
{
    if (m_db) {
        // This form accepts statements that are not finalized yet: SQLite keeps the connection
        // alive until the last of them is gone.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

std::string SQLite::formatSQL(const char *format, ...)
{
    std::string sql;
    va_list args;
    va_start(args, format);
    // The code is dropped here; on a refusal or failure sql was never assigned, so the caller gets
    // the empty text.
    sqlFormat("SQLite::formatSQL", format, args, sql);
    va_end(args);
    return sql;
}

} // namespace utils
