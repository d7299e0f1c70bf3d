#pragma once

#include "log/LogSource.h"

#include <sql.h>
#include <sqlext.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

// The driver manager's handles behind Odbc, and the shared helpers of the ODBC classes.
struct OdbcImpl
{
    OdbcImpl();
    OdbcImpl(const OdbcImpl &) = delete;
    OdbcImpl &operator=(const OdbcImpl &) = delete;
    ~OdbcImpl();

    void disconnect();

    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
};

// One statement handle with the copies of its bound parameters, which must stay where they
// are until the statement runs. Shared by copies of a command and by its record sets.
struct OdbcStatement
{
    struct Parameter
    {
        std::vector<char> bytes;
        SQLLEN indicator = 0;
    };

    explicit OdbcStatement(SQLHSTMT handle) : stmt(handle) {}
    OdbcStatement(const OdbcStatement &) = delete;
    OdbcStatement &operator=(const OdbcStatement &) = delete;
    ~OdbcStatement();

    SQLHSTMT stmt;
    std::map<int, Parameter> parameters;
};

// "SQLSTATE message" of the handle's first diagnostic record.
std::string odbcDiagnostic(SQLSMALLINT type, SQLHANDLE handle);
bool odbcSucceeded(SQLRETURN rc);
// An error line "<operation> failed: <reason>", with the caller's source prefix.
#define odbcErrorLine(operation, reason)                                                                               \
    UTILS_LOG(LogLevel_Error, "Utils", "%s failed: %s", (operation), std::string(reason).c_str())
