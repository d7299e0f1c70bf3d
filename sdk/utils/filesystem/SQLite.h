#pragma once

#include "UtilsExport.h"
#include "debug/SdkError.h"

#include <string>

struct sqlite3;

namespace utils {

class SQLTable;

// One SQLite connection that runs SQL text. Every run answers 0x230004 while closed, 1 on
// SQLite's failure (its text then waits in errorMessage()), 0 on success (message "OK").
// The formatted forms refuse %s and %z (0x210001, with a log line): they paste text unquoted,
// so outside text could rewrite the statement; %q, %Q and %w quote it.
class UTILS_API SQLite
{
public:
    SQLite();
    explicit SQLite(const char *path);
    SQLite(SQLite &&other) noexcept;
    SQLite &operator=(SQLite &&other) noexcept;
    SQLite(const SQLite &) = delete;
    SQLite &operator=(const SQLite &) = delete;
    ~SQLite();

    // Read-write, created when missing; 0x230004 on failure.
    SdkError open(const char *path);
    SdkError openInMemory(const char *name);
    bool isOpen() const;

    SdkError execute(const char *sql, SQLTable *result);
    SdkError execute(SQLTable *result, const char *format, ...);
    SdkError executeIgnoreResult(const char *sql);
    SdkError executeIgnoreResult(const char *format, ...);
    // The callback runs on this thread for every row; a non-zero answer stops the run (1).
    SdkError executeAsync(const char *sql, int (*callback)(void *, int, char **, char **), void *context);
    SdkError executeAsync(int (*callback)(void *, int, char **, char **), void *context, const char *format, ...);

    SdkError enableWriteSync(bool on);
    SdkError startTransaction();
    SdkError finishTransaction();

    // The last message; it goes back to "OK".
    std::string errorMessage();
    void close();

    // Empty when the format is refused or the formatter fails.
    static std::string formatSQL(const char *format, ...);

private:
    friend class SQLCommand;

    sqlite3 *m_db;
    std::string m_message;
};

} // namespace utils
