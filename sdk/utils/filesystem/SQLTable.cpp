/*
 * Owns the flat array that sqlite3_get_table hands out and frees it once. A move leaves its source
 * empty, so two tables never share one array.
 */
#include "SQLTable.h"

#include <sqlite3.h>

#include <utility>

namespace utils {

SQLTable::SQLTable() : m_array(nullptr), m_rows(0), m_cols(0) {}

SQLTable::SQLTable(char **array, int rows, int cols) : m_array(array), m_rows(rows), m_cols(cols) {}

SQLTable::SQLTable(SQLTable &&other) noexcept
    : m_array(std::exchange(other.m_array, nullptr)), m_rows(std::exchange(other.m_rows, 0)),
      m_cols(std::exchange(other.m_cols, 0))
{
}

SQLTable &SQLTable::operator=(SQLTable &&other) noexcept
{
    if (this != &other) {
        // The old array ends up in taken, whose destructor frees it.
        SQLTable taken(std::move(other));
        swap(taken);
    }
    return *this;
}

SQLTable::~SQLTable()
{
    if (m_array)
        sqlite3_free_table(m_array);
}

void SQLTable::swap(SQLTable &other) noexcept
{
    std::swap(m_array, other.m_array);
    std::swap(m_rows, other.m_rows);
    std::swap(m_cols, other.m_cols);
}

int SQLTable::rows() const
{
    return m_rows;
}

int SQLTable::cols() const
{
    return m_cols;
}

const char *SQLTable::columnName(int column) const
{
    return at(0, column);
}

const char *SQLTable::at(int row, int column) const
{
    if (!m_array || row < 0 || row > m_rows || column < 1 || column > m_cols)
        return nullptr;
    // The cells lie row after row, names first: with 3 columns, row 2, column 1 is element 6. The
    // wide product cannot overflow int.
    return m_array[static_cast<long long>(row) * m_cols + (column - 1)];
}

} // namespace utils
