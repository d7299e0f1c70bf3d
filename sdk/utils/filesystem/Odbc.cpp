#include "Odbc.h"

#include "filesystem/OdbcImpl.h"
#include "filesystem/OdbcRecordSet.h"
#include "string/Codec.h"

#include <cwchar>

namespace {

std::string odbcText(const SQLCHAR *text)
{
    return reinterpret_cast<const char *>(text);
}

// A driver's text may echo what it was given; the password goes out of it.
std::string odbcWithoutSecret(std::string reason, const char *secret)
{
    const std::string hidden = secret ? secret : "";
    if (hidden.empty())
        return reason;
    for (std::size_t at; (at = reason.find(hidden)) != std::string::npos;)
        reason.replace(at, hidden.size(), "***");
    return reason;
}

} // namespace

Odbc::Odbc() : m_impl(new OdbcImpl) {}

Odbc::~Odbc()
{
    delete m_impl;
}

std::vector<OdbcDataSource> Odbc::getAllDataSources()
{
    std::vector<OdbcDataSource> sources;
    OdbcImpl own;
    if (own.env == SQL_NULL_HENV) {
        odbcErrorLine("Odbc::getAllDataSources", "no ODBC environment");
        return sources;
    }
    SQLCHAR name[SQL_MAX_DSN_LENGTH + 1];
    SQLCHAR description[1024];
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    for (;;) {
        SQLSMALLINT nameLength = 0, descriptionLength = 0;
        const SQLRETURN rc = SQLDataSources(own.env, direction, name, sizeof name, &nameLength, description,
                                            sizeof description, &descriptionLength);
        if (rc == SQL_NO_DATA)
            break;
        if (!odbcSucceeded(rc)) {
            odbcErrorLine("Odbc::getAllDataSources", odbcDiagnostic(SQL_HANDLE_ENV, own.env));
            return {};
        }
        sources.emplace_back(odbcText(name), odbcText(description));
        direction = SQL_FETCH_NEXT;
    }
    return sources;
}

bool Odbc::connect(const char *dataSource, const char *user, const char *password, unsigned short timeout)
{
    m_impl->disconnect();
    if (m_impl->env == SQL_NULL_HENV) {
        odbcErrorLine("Odbc::connect", "no ODBC environment");
        return false;
    }
    if (!odbcSucceeded(SQLAllocHandle(SQL_HANDLE_DBC, m_impl->env, &m_impl->dbc))) {
        odbcErrorLine("Odbc::connect", odbcDiagnostic(SQL_HANDLE_ENV, m_impl->env));
        m_impl->dbc = SQL_NULL_HDBC;
        return false;
    }
    // Drivers that keep no time-outs refuse these; the connection goes on without them.
    const auto seconds = reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(timeout));
    SQLSetConnectAttr(m_impl->dbc, SQL_ATTR_LOGIN_TIMEOUT, seconds, 0);
    SQLSetConnectAttr(m_impl->dbc, SQL_ATTR_CONNECTION_TIMEOUT, seconds, 0);
    auto text = [](const char *t) { return reinterpret_cast<SQLCHAR *>(const_cast<char *>(t ? t : "")); };
    const SQLRETURN rc = SQLConnect(m_impl->dbc, text(dataSource), SQL_NTS, text(user), SQL_NTS, text(password), SQL_NTS);
    if (!odbcSucceeded(rc)) {
        odbcErrorLine("Odbc::connect", odbcWithoutSecret(odbcDiagnostic(SQL_HANDLE_DBC, m_impl->dbc), password));
        SQLFreeHandle(SQL_HANDLE_DBC, m_impl->dbc);
        m_impl->dbc = SQL_NULL_HDBC;
        return false;
    }
    return true;
}

OdbcCommand Odbc::prepareCommand(const char *sql)
{
    OdbcCommand command;
    command.prepare(m_impl, sql);
    return command;
}

bool Odbc::executeQuery(const char *sql, OdbcRecordSet &result)
{
    return executeQuery_local(sql, result);
}

bool Odbc::executeQuery(const wchar_t *sql, OdbcRecordSet &result)
{
    std::string narrow;
    if (!sql || utils::codec::unicode2Utf8(sql, std::wcslen(sql), narrow) != SdkError_Ok) {
        odbcErrorLine("Odbc::executeQuery", "the text does not convert to UTF-8");
        return false;
    }
    return executeQuery_local(narrow.c_str(), result);
}

bool Odbc::executeQuery_local(const char *sql, OdbcRecordSet &result)
{
    if (m_impl->dbc == SQL_NULL_HDBC) {
        odbcErrorLine("Odbc::executeQuery_local", "not connected");
        return false;
    }
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (!odbcSucceeded(SQLAllocHandle(SQL_HANDLE_STMT, m_impl->dbc, &stmt))) {
        odbcErrorLine("Odbc::executeQuery_local", odbcDiagnostic(SQL_HANDLE_DBC, m_impl->dbc));
        return false;
    }
    auto statement = std::make_shared<OdbcStatement>(stmt);
    const SQLRETURN rc = SQLExecDirect(stmt, reinterpret_cast<SQLCHAR *>(const_cast<char *>(sql ? sql : "")), SQL_NTS);
    if (!odbcSucceeded(rc) && rc != SQL_NO_DATA) {
        odbcErrorLine("Odbc::executeQuery_local", odbcDiagnostic(SQL_HANDLE_STMT, stmt));
        return false;
    }
    result.hold(std::move(statement));
    return true;
}
