#include "OdbcRecordSet.h"

#include "filesystem/OdbcImpl.h"

#include <utility>

namespace {

// One fixed-size column of the current row; NULL leaves the value 0.
template <typename T>
bool odbcReadFixed(const std::shared_ptr<OdbcStatement> &result, int column, SQLSMALLINT type, T &value)
{
    if (!result)
        return false;
    T read = 0;
    SQLLEN indicator = 0;
    if (!odbcSucceeded(SQLGetData(result->stmt, static_cast<SQLUSMALLINT>(column), type, &read, sizeof read, &indicator))) {
        odbcErrorLine("OdbcRecordSet::get", odbcDiagnostic(SQL_HANDLE_STMT, result->stmt));
        return false;
    }
    value = indicator == SQL_NULL_DATA ? 0 : read;
    return true;
}

} // namespace

OdbcRecordSet::OdbcRecordSet() = default;

OdbcRecordSet::~OdbcRecordSet()
{
    release();
}

void OdbcRecordSet::hold(std::shared_ptr<OdbcStatement> statement)
{
    release();
    m_result = std::move(statement);
}

void OdbcRecordSet::release()
{
    if (m_result)
        SQLFreeStmt(m_result->stmt, SQL_CLOSE);
    m_result.reset();
}

bool OdbcRecordSet::hasQueryResult() const
{
    return m_result != nullptr;
}

bool OdbcRecordSet::nextRow() const
{
    if (!m_result)
        return false;
    const SQLRETURN rc = SQLFetch(m_result->stmt);
    if (rc == SQL_NO_DATA)
        return false;
    if (!odbcSucceeded(rc)) {
        odbcErrorLine("OdbcRecordSet::nextRow", odbcDiagnostic(SQL_HANDLE_STMT, m_result->stmt));
        return false;
    }
    return true;
}

bool OdbcRecordSet::get(int column, int &value) const
{
    SQLINTEGER read = 0;
    if (!odbcReadFixed(m_result, column, SQL_C_SLONG, read))
        return false;
    value = read;
    return true;
}

bool OdbcRecordSet::get(int column, long long &value) const
{
    SQLBIGINT read = 0;
    if (!odbcReadFixed(m_result, column, SQL_C_SBIGINT, read))
        return false;
    value = read;
    return true;
}

bool OdbcRecordSet::get(int column, double &value) const
{
    return odbcReadFixed(m_result, column, SQL_C_DOUBLE, value);
}

bool OdbcRecordSet::get(int column, std::string &value) const
{
    if (!m_result)
        return false;
    std::string text;
    char chunk[1024];
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(m_result->stmt, static_cast<SQLUSMALLINT>(column), SQL_C_CHAR, chunk,
                                        sizeof chunk, &indicator);
        if (rc == SQL_NO_DATA)
            break;
        if (!odbcSucceeded(rc)) {
            odbcErrorLine("OdbcRecordSet::get", odbcDiagnostic(SQL_HANDLE_STMT, m_result->stmt));
            return false;
        }
        if (indicator == SQL_NULL_DATA)
            break;
        // A part that did not fit fills the chunk less its terminating NUL.
        const bool more = rc == SQL_SUCCESS_WITH_INFO &&
                          (indicator == SQL_NO_TOTAL || indicator >= static_cast<SQLLEN>(sizeof chunk));
        text.append(chunk, more ? sizeof chunk - 1 : static_cast<std::size_t>(indicator));
        if (!more)
            break;
    }
    value.swap(text);
    return true;
}

bool OdbcRecordSet::get(int column, void **data, int &size) const
{
    if (!m_result || !data || !*data || size < 0)
        return false;
    SQLLEN indicator = 0;
    const SQLRETURN rc =
        SQLGetData(m_result->stmt, static_cast<SQLUSMALLINT>(column), SQL_C_BINARY, *data, size, &indicator);
    if (rc == SQL_NO_DATA) {
        size = 0;
        return true;
    }
    if (!odbcSucceeded(rc)) {
        odbcErrorLine("OdbcRecordSet::get", odbcDiagnostic(SQL_HANDLE_STMT, m_result->stmt));
        return false;
    }
    if (indicator == SQL_NULL_DATA)
        size = 0;
    else if (indicator != SQL_NO_TOTAL && indicator < size)
        size = static_cast<int>(indicator);
    return true;
}
