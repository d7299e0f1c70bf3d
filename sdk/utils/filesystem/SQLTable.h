#pragma once

#include "UtilsExport.h"

namespace utils {

// A whole query result as texts: row 0 the column names, rows 1 to rows() the values (null for
// NULL), columns 1 to cols(). Owns the array and releases it.
class UTILS_API SQLTable
{
public:
    SQLTable();
    // Takes ownership of a sqlite3_get_table result.
    SQLTable(char **array, int rows, int cols);
    SQLTable(SQLTable &&other) noexcept;
    SQLTable &operator=(SQLTable &&other) noexcept;
    SQLTable(const SQLTable &) = delete;
    SQLTable &operator=(const SQLTable &) = delete;
    ~SQLTable();

    void swap(SQLTable &other) noexcept;
    int rows() const;
    int cols() const;
    // Null outside 1 to cols() or without a result.
    const char *columnName(int column) const;
    // Null for a NULL value and outside 0 to rows(), 1 to cols().
    const char *at(int row, int column) const;

private:
    char **m_array;
    int m_rows;
    int m_cols;
};

} // namespace utils
