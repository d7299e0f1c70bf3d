/*
 * Wraps one compiled SQLite statement: prepare it, bind values, step it with execute and read the
 * columns of the current row. The statement borrows the connection of the SQLite object it was
 * prepared on and leaves error texts in that object's message, so that object must outlive the
 * command's use. Running the statement again with other values takes a reset before the new binds.
 */
#include "SQLCommand.h"

#include "SQLite.h"
#include "string/Codec.h"

#include <sqlite3.h>

#include <cwchar>

namespace utils {

SQLCommand::SQLCommand() : m_db(nullptr), m_stmt(nullptr) {}

SQLCommand::~SQLCommand()
{
    finalize();
}

SdkError SQLCommand::prepare(SQLite *db, const char *sql, int length)
{
    // Dropping the old statement first means that a failed prepare leaves the command unprepared,
    // not holding the earlier SQL.
    finalize();
    if (!db || !db->m_db)
        return SdkError_NotOpen;
    sqlite3_stmt *stmt = nullptr;
    // A negative length reads up to the terminating zero. Only the first statement in the text is
    // compiled; the null last argument discards where the rest begins.
    if (sqlite3_prepare_v2(db->m_db, sql, length, &stmt, nullptr) != SQLITE_OK || !stmt) {
        // Text without a statement compiles to no statement and no error: nothing to step.
        db->m_message = sqlite3_errcode(db->m_db) == SQLITE_OK ? "no statement in the text" : sqlite3_errmsg(db->m_db);
        sqlite3_finalize(stmt);
        return SdkError_Failed;
    }
    m_db = db;
    m_stmt = stmt;
    return SdkError_Ok;
}

SdkError SQLCommand::prepare(SQLite *db, const std::string &sql)
{
    return prepare(db, sql.c_str(), static_cast<int>(sql.size()));
}

bool SQLCommand::is_prepared() const
{
    return m_db && m_stmt;
}

// Shared end of the bind calls. It uses m_db unchecked, so callers must have passed is_prepared()
// first.
SdkError SQLCommand::bindResult(int rc)
{
    if (rc == SQLITE_OK)
        return SdkError_Ok;
    m_db->m_message = sqlite3_errmsg(m_db->m_db);
    return SdkError_Failed;
}

// Parameters count from 1 in SQLite. Binding to a statement that was stepped and not reset fails,
// as does an index out of range.
SdkError SQLCommand::bind(int index, std::nullptr_t)
{
    if (!is_prepared())
        return SdkError_NotPrepared;
    return bindResult(sqlite3_bind_null(m_stmt, index));
}

SdkError SQLCommand::bind(int index, int value)
{
    if (!is_prepared())
        return SdkError_NotPrepared;
    return bindResult(sqlite3_bind_int(m_stmt, index, value));
}

SdkError SQLCommand::bind(int index, long long value)
{
    if (!is_prepared())
        return SdkError_NotPrepared;
    return bindResult(sqlite3_bind_int64(m_stmt, index, value));
}

SdkError SQLCommand::bind(int index, double value)
{
    if (!is_prepared())
        return SdkError_NotPrepared;
    return bindResult(sqlite3_bind_double(m_stmt, index, value));
}

SdkError SQLCommand::bind(int index, const char *text, int length)
{
    if (!is_prepared())
        return SdkError_NotPrepared;
    // SQLITE_TRANSIENT makes SQLite take its own copy, so the caller's buffer may change or vanish
    // right after the call. A null text binds NULL.
    return bindResult(sqlite3_bind_text(m_stmt, index, text, length, SQLITE_TRANSIENT));
}

SdkError SQLCommand::bind(int index, const std::string &text)
{
    if (!is_prepared())
        return SdkError_NotPrepared;
    // An empty string is bound as empty text, not as NULL, because data() is not null.
    return bindResult(sqlite3_bind_text64(m_stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

SdkError SQLCommand::bind(int index, const wchar_t *text, int length)
{
    if (!is_prepared())
        return SdkError_NotPrepared;
    if (!text)
        return bindResult(sqlite3_bind_null(m_stmt, index));
    // A negative length means zero-terminated text, matching the narrow overload.
    const std::size_t count = length < 0 ? std::wcslen(text) : static_cast<std::size_t>(length);
    std::string utf8;
    if (codec::unicode2Utf8(text, count, utf8) != SdkError_Ok) {
        // SQLite was not involved in this failure and has no error text for it, so the message is
        // set by hand.
        m_db->m_message = "wide text does not convert to UTF-8";
        return SdkError_Failed;
    }
    return bind(index, utf8);
}

SdkError SQLCommand::bind(int index, const std::wstring &text)
{
    return bind(index, text.c_str(), static_cast<int>(text.size()));
}

SdkError SQLCommand::bind(int index, const void *data, unsigned long long size)
{
    if (!is_prepared())
        return SdkError_NotPrepared;
    // A null pointer binds NULL, whereas a valid pointer with size 0 binds an empty blob.
    return bindResult(sqlite3_bind_blob64(m_stmt, index, data, size, SQLITE_TRANSIENT));
}

// Advances by one step: for a query, each call moves to the next row. Ok covers both a row and the
// end, so callers tell them apart with remain_data_count(), which is 0 once no row is left.
SdkError SQLCommand::execute()
{
    if (!is_prepared())
        return SdkError_NotPrepared;
    // Extended result codes keep the primary code in the low byte. A unique violation, 2067, is 8
    // * 256 + 19 and reduces to 19, SQLITE_CONSTRAINT, so the cases below match in either mode.
    const int rc = sqlite3_step(m_stmt) & 0xff;
    switch (rc) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
        return SdkError_Ok;
    // The connection's message is left as it was here; the status alone says that the database is
    // locked.
    case SQLITE_BUSY:
        return SdkError_Busy;
    // Covers constraint failures of every sort, such as NOT NULL or CHECK, not just repeated keys;
    // the message tells which.
    case SQLITE_CONSTRAINT:
        m_db->m_message = sqlite3_errmsg(m_db->m_db);
        return SdkError_Duplicate;
    default:
        m_db->m_message = sqlite3_errmsg(m_db->m_db);
        return SdkError_Failed;
    }
}

int SQLCommand::remain_data_count() const
{
    return is_prepared() ? sqlite3_data_count(m_stmt) : -1;
}

// Known from the compiled statement, before any step; 0 for one that returns no columns, such as a
// plain INSERT.
int SQLCommand::column_count() const
{
    return is_prepared() ? sqlite3_column_count(m_stmt) : -1;
}

// Columns count from 0, unlike bind parameters. SQLite converts the stored value, and NULL reads
// as 0 while the call still answers true.
bool SQLCommand::get(int column, int &value)
{
    if (!is_prepared())
        return false;
    value = sqlite3_column_int(m_stmt, column);
    return true;
}

bool SQLCommand::get(int column, long long &value)
{
    if (!is_prepared())
        return false;
    value = sqlite3_column_int64(m_stmt, column);
    return true;
}

bool SQLCommand::get(int column, double &value)
{
    if (!is_prepared())
        return false;
    value = sqlite3_column_double(m_stmt, column);
    return true;
}

bool SQLCommand::get(int column, std::string &value)
{
    if (!is_prepared())
        return false;
    const unsigned char *text = sqlite3_column_text(m_stmt, column);
    // The size must be asked after the text: fetching the text may convert the value, and the byte
    // count then refers to the converted form.
    const int bytes = sqlite3_column_bytes(m_stmt, column);
    // NULL and empty text both answer false and leave value as it was.
    if (!text || bytes <= 0)
        return false;
    value.assign(reinterpret_cast<const char *>(text), static_cast<std::size_t>(bytes));
    return true;
}

// Hands out SQLite's own memory without a copy. It stays valid until the next step, reset or
// finalize, or until a read of the same column in another type converts it.
bool SQLCommand::get(int column, const void **data, int &size)
{
    if (!is_prepared() || !data)
        return false;
    const void *blob = sqlite3_column_blob(m_stmt, column);
    const int bytes = sqlite3_column_bytes(m_stmt, column);
    if (!blob || bytes <= 0)
        return false;
    *data = blob;
    size = bytes;
    return true;
}

// Sets all parameters back to NULL; reset() does not do this, so old values would otherwise carry
// over into the next run.
void SQLCommand::reset_bind()
{
    if (m_stmt)
        sqlite3_clear_bindings(m_stmt);
}

// Makes the statement ready to run from the start while keeping its bound values. The result of
// the last step is not reported again.
void SQLCommand::reset()
{
    if (m_stmt)
        sqlite3_reset(m_stmt);
}

void SQLCommand::finalize()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
    // Clearing both pointers makes repeated calls harmless, which prepare() and the destructor
    // rely on.
    m_stmt = nullptr;
    m_db = nullptr;
}

} // namespace utils
