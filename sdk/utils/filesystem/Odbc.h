#pragma once

#include "UtilsExport.h"
#include "filesystem/OdbcCommand.h"
#include "filesystem/OdbcDataSource.h"

#include <vector>

class OdbcRecordSet;
struct OdbcImpl;

// One ODBC environment and connection through the driver manager. Texts are UTF-8, as the
// driver manager takes them here. Failures are error lines "<operation> failed: <reason>";
// the password never reaches a line.
class UTILS_API Odbc
{
public:
    Odbc();
    Odbc(const Odbc &) = delete;
    Odbc &operator=(const Odbc &) = delete;
    ~Odbc();

    // User and system data sources; none gives an empty list.
    static std::vector<OdbcDataSource> getAllDataSources();
    // Both the login and the connection time-out are timeout seconds.
    bool connect(const char *dataSource, const char *user, const char *password, unsigned short timeout);
    // Unprepared when preparing failed.
    OdbcCommand prepareCommand(const char *sql);
    bool executeQuery(const char *sql, OdbcRecordSet &result);
    bool executeQuery(const wchar_t *sql, OdbcRecordSet &result);
    bool executeQuery_local(const char *sql, OdbcRecordSet &result);

private:
    OdbcImpl *m_impl;
};
