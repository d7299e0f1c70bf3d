#pragma once

#include "UtilsExport.h"
#include "debug/SdkError.h"
#include "filesystem/OdbcRecordSet.h"

#include <memory>
#include <string>

struct OdbcImpl;
struct OdbcStatement;

// One prepared statement of an Odbc connection; parameters count from 1 and are copied when
// bound. Copies share the statement. Unprepared, every operation answers 0x230000.
class UTILS_API OdbcCommand
{
public:
    OdbcCommand(const OdbcCommand &other);
    OdbcCommand(OdbcCommand &&other) noexcept;
    OdbcCommand &operator=(const OdbcCommand &other);
    OdbcCommand &operator=(OdbcCommand &&other) noexcept;
    ~OdbcCommand();

    SdkError bind(int index, int value);
    SdkError bind(int index, long long value);
    SdkError bind(int index, double value);
    // A null data binds NULL.
    SdkError bind(int index, const char *data, unsigned long long length);
    SdkError bind(int index, const std::string &text);
    // Bound as UTF-8 text.
    SdkError bind(int index, const wchar_t *text, unsigned long long length);
    SdkError bind(int index, const std::wstring &text);
    SdkError bind(int index, const void *data, unsigned long long size);

    SdkError executeQuery(const OdbcRecordSet **result);
    SdkError executeUpdate(unsigned long long *rows);
    void reset_bind();
    void reset();
    void finalize();

private:
    friend class Odbc;

    OdbcCommand();
    SdkError prepare(OdbcImpl *odbc, const char *sql);
    bool isPrepared() const;
    SdkError bindValue(int index, short valueType, short sqlType, const void *data, long long size, bool isNull);

    OdbcImpl *m_odbc;
    std::shared_ptr<OdbcStatement> m_stmt;
    OdbcRecordSet m_result;
};
