#include "OdbcCommand.h"

#include "filesystem/OdbcImpl.h"
#include "string/Codec.h"

#include <cstring>
#include <utility>

OdbcCommand::OdbcCommand() : m_odbc(nullptr) {}

OdbcCommand::OdbcCommand(const OdbcCommand &other) : m_odbc(other.m_odbc), m_stmt(other.m_stmt) {}

OdbcCommand::OdbcCommand(OdbcCommand &&other) noexcept
    : m_odbc(std::exchange(other.m_odbc, nullptr)), m_stmt(std::move(other.m_stmt))
{
}

OdbcCommand &OdbcCommand::operator=(const OdbcCommand &other)
{
    m_odbc = other.m_odbc;
    m_stmt = other.m_stmt;
    return *this;
}

OdbcCommand &OdbcCommand::operator=(OdbcCommand &&other) noexcept
{
    std::swap(m_odbc, other.m_odbc);
    std::swap(m_stmt, other.m_stmt);
    return *this;
}

OdbcCommand::~OdbcCommand()
{
    m_result.release();
}

SdkError OdbcCommand::prepare(OdbcImpl *odbc, const char *sql)
{
    finalize();
    if (!odbc) {
        odbcErrorLine("OdbcCommand::prepare", "odbc is nullptr");
        return SdkError_InvalidArgument;
    }
    if (odbc->dbc == SQL_NULL_HDBC) {
        odbcErrorLine("OdbcCommand::prepare", "not connected");
        return SdkError_Failed;
    }
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (!odbcSucceeded(SQLAllocHandle(SQL_HANDLE_STMT, odbc->dbc, &stmt))) {
        odbcErrorLine("OdbcCommand::prepare", "stmt is nullptr");
        return SdkError_Failed;
    }
    auto statement = std::make_shared<OdbcStatement>(stmt);
    if (!odbcSucceeded(SQLPrepare(stmt, reinterpret_cast<SQLCHAR *>(const_cast<char *>(sql ? sql : "")), SQL_NTS))) {
        odbcErrorLine("OdbcCommand::prepare", odbcDiagnostic(SQL_HANDLE_STMT, stmt));
        return SdkError_Failed;
    }
    m_odbc = odbc;
    m_stmt = std::move(statement);
    return SdkError_Ok;
}

bool OdbcCommand::isPrepared() const
{
    return m_odbc && m_stmt;
}

SdkError OdbcCommand::bindValue(int index, short valueType, short sqlType, const void *data, long long size,
                                bool isNull)
{
    if (!isPrepared())
        return SdkError_NotPrepared;
    if (index < 1 || index > 0xFFFF) {
        odbcErrorLine("OdbcCommand::bind", "parameter index " + std::to_string(index) + " is outside 1 to 65535");
        return SdkError_Failed;
    }
    // The copy lives in the statement until it is rebound, cleared or freed.
    OdbcStatement::Parameter &parameter = m_stmt->parameters[index];
    const char *bytes = static_cast<const char *>(data);
    parameter.bytes.assign(bytes, bytes + (isNull ? 0 : size));
    if (parameter.bytes.empty())
        parameter.bytes.push_back('\0');
    parameter.indicator = isNull ? SQL_NULL_DATA : static_cast<SQLLEN>(size);
    const SQLULEN columnSize = static_cast<SQLULEN>(size > 0 ? size : 1);
    const SQLRETURN rc = SQLBindParameter(m_stmt->stmt, static_cast<SQLUSMALLINT>(index), SQL_PARAM_INPUT, valueType,
                                          sqlType, columnSize, 0, parameter.bytes.data(),
                                          static_cast<SQLLEN>(parameter.bytes.size()), &parameter.indicator);
    if (!odbcSucceeded(rc)) {
        odbcErrorLine("OdbcCommand::bind", odbcDiagnostic(SQL_HANDLE_STMT, m_stmt->stmt));
        return SdkError_Failed;
    }
    return SdkError_Ok;
}

SdkError OdbcCommand::bind(int index, int value)
{
    const SQLINTEGER v = value;
    return bindValue(index, SQL_C_SLONG, SQL_INTEGER, &v, sizeof v, false);
}

SdkError OdbcCommand::bind(int index, long long value)
{
    const SQLBIGINT v = value;
    return bindValue(index, SQL_C_SBIGINT, SQL_BIGINT, &v, sizeof v, false);
}

SdkError OdbcCommand::bind(int index, double value)
{
    return bindValue(index, SQL_C_DOUBLE, SQL_DOUBLE, &value, sizeof value, false);
}

SdkError OdbcCommand::bind(int index, const char *data, unsigned long long length)
{
    return bindValue(index, SQL_C_CHAR, SQL_VARCHAR, data, static_cast<long long>(length), data == nullptr);
}

SdkError OdbcCommand::bind(int index, const std::string &text)
{
    return bind(index, text.data(), text.size());
}

SdkError OdbcCommand::bind(int index, const wchar_t *text, unsigned long long length)
{
    std::string narrow;
    if (!text || utils::codec::unicode2Utf8(text, static_cast<std::size_t>(length), narrow) != SdkError_Ok)
        narrow.clear();
    return bind(index, narrow);
}

SdkError OdbcCommand::bind(int index, const std::wstring &text)
{
    return bind(index, text.c_str(), text.size());
}

SdkError OdbcCommand::bind(int index, const void *data, unsigned long long size)
{
    return bindValue(index, SQL_C_BINARY, SQL_VARBINARY, data, static_cast<long long>(size), data == nullptr);
}

SdkError OdbcCommand::executeQuery(const OdbcRecordSet **result)
{
    if (!isPrepared())
        return SdkError_NotPrepared;
    m_result.release();
    const SQLRETURN rc = SQLExecute(m_stmt->stmt);
    if (!odbcSucceeded(rc) && rc != SQL_NO_DATA) {
        odbcErrorLine("OdbcCommand::executeQuery", odbcDiagnostic(SQL_HANDLE_STMT, m_stmt->stmt));
        return SdkError_Failed;
    }
    m_result.hold(m_stmt);
    if (result)
        *result = &m_result;
    return SdkError_Ok;
}

SdkError OdbcCommand::executeUpdate(unsigned long long *rows)
{
    if (!isPrepared())
        return SdkError_NotPrepared;
    m_result.release();
    const SQLRETURN rc = SQLExecute(m_stmt->stmt);
    if (!odbcSucceeded(rc) && rc != SQL_NO_DATA) {
        odbcErrorLine("OdbcCommand::executeUpdate", odbcDiagnostic(SQL_HANDLE_STMT, m_stmt->stmt));
        return SdkError_Failed;
    }
    SQLLEN count = 0;
    if (rows)
        *rows = odbcSucceeded(SQLRowCount(m_stmt->stmt, &count)) && count > 0 ? static_cast<unsigned long long>(count) : 0;
    SQLFreeStmt(m_stmt->stmt, SQL_CLOSE);
    return SdkError_Ok;
}

void OdbcCommand::reset_bind()
{
    if (!isPrepared())
        return;
    SQLFreeStmt(m_stmt->stmt, SQL_RESET_PARAMS);
    m_stmt->parameters.clear();
}

void OdbcCommand::reset()
{
    m_result.release();
}

void OdbcCommand::finalize()
{
    reset_bind();
    m_result.release();
    m_stmt.reset();
    m_odbc = nullptr;
}
