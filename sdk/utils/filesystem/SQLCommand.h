#pragma once

#include "UtilsExport.h"
#include "debug/SdkError.h"

#include <cstddef>
#include <string>

struct sqlite3_stmt;

namespace utils {

class SQLite;

// One prepared statement of a connection. Parameters count from 1, columns from 0. Text and
// blobs are copied when bound, so the caller's buffer may go at once. Not copyable: two
// copies would finalize one statement.
class UTILS_API SQLCommand
{
public:
    SQLCommand();
    SQLCommand(const SQLCommand &) = delete;
    SQLCommand &operator=(const SQLCommand &) = delete;
    ~SQLCommand();

    // The first statement of the text; a negative length reads to the NUL.
    SdkError prepare(SQLite *db, const char *sql, int length);
    SdkError prepare(SQLite *db, const std::string &sql);
    bool is_prepared() const;

    // 0x230000 when not prepared; 1 with the owner's message on failure.
    SdkError bind(int index, std::nullptr_t);
    SdkError bind(int index, int value);
    SdkError bind(int index, long long value);
    SdkError bind(int index, double value);
    SdkError bind(int index, const char *text, int length);
    SdkError bind(int index, const std::string &text);
    // Wide text is stored as UTF-8; length counts characters, negative up to the 0.
    SdkError bind(int index, const wchar_t *text, int length);
    SdkError bind(int index, const std::wstring &text);
    SdkError bind(int index, const void *data, unsigned long long size);

    // One step: 0 for a row and for the end (remain_data_count() tells them apart), 0x280002
    // when the database is locked, 0x240001 for a constraint, 1 otherwise.
    SdkError execute();
    int remain_data_count() const;
    int column_count() const;

    bool get(int column, int &value);
    bool get(int column, long long &value);
    bool get(int column, double &value);
    // False for NULL and for the empty text.
    bool get(int column, std::string &value);
    // The pointer stays valid until the next step, reset or finalize.
    bool get(int column, const void **data, int &size);

    void reset_bind();
    void reset();
    void finalize();

private:
    SdkError bindResult(int rc);

    SQLite *m_db;
    sqlite3_stmt *m_stmt;
};

} // namespace utils
