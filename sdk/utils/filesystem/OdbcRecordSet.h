#pragma once

#include "UtilsExport.h"

#include <memory>
#include <string>

struct OdbcStatement;

// One result set of a query, read row by row; columns count from 1. Every read answers false
// without a result; NULL reads as 0 or the empty text.
class UTILS_API OdbcRecordSet
{
public:
    OdbcRecordSet();
    OdbcRecordSet(const OdbcRecordSet &) = delete;
    OdbcRecordSet &operator=(const OdbcRecordSet &) = delete;
    ~OdbcRecordSet();

    // True while a result is held.
    bool hasQueryResult() const;
    // The first call moves to the first row; false after the last.
    bool nextRow() const;
    bool get(int column, int &value) const;
    bool get(int column, long long &value) const;
    bool get(int column, double &value) const;
    bool get(int column, std::string &value) const;
    // Reads into the caller's buffer *data of size bytes; size becomes the bytes read.
    bool get(int column, void **data, int &size) const;

private:
    friend class Odbc;
    friend class OdbcCommand;

    void hold(std::shared_ptr<OdbcStatement> statement);
    void release();

    std::shared_ptr<OdbcStatement> m_result;
};
