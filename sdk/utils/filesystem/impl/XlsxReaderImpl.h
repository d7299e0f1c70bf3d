#pragma once

#include "filesystem/ExcelReaderImpl.h"
#include "filesystem/impl/XlsxZip.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace utils {

// The zipped XML workbook. Only the cells the sheet holds exist: lists skip missing cells and
// count rows and columns of the used area from its first row and column; maxRows and maxCols
// are the highest row and column numbers (from 1, at least 1) plus one.
class XlsxReaderImpl : public ExcelReaderImpl
{
public:
    static constexpr std::size_t maxSheetRows = 1048576;
    static constexpr std::size_t maxSheetCols = 16384;

    SdkError open(const path &file, const std::string &password) override;
    // The same from bytes in memory, which must outlive the workbook.
    SdkError openBuffer(const void *data, std::size_t size);
    bool hasActiveWorksheet() override;
    std::vector<std::string> worksheets() override;
    SdkError setActiveWorksheet(std::size_t index) override;
    std::size_t maxRows() override;
    std::size_t maxCols() override;
    std::size_t colRowCount(std::size_t column) override;
    std::size_t rowColCount(std::size_t row) override;
    std::vector<std::string> colContent(std::size_t column) override;
    std::vector<std::string> rowContent(std::size_t row) override;
    std::string cellContent(std::size_t column, std::size_t row) override;
    void close() override;

private:
    struct SheetEntry
    {
        std::string name;
        std::string part;
    };

    SdkError finishOpen(const std::string &zipError);
    std::string loadWorkbook();
    std::size_t usedRows() const;
    std::size_t usedCols() const;

    XlsxZip m_zip;
    std::vector<SheetEntry> m_sheets;
    std::vector<std::string> m_shared;
    bool m_active = false;
    // Row, then column, counted from 0.
    std::map<std::size_t, std::map<std::size_t, std::string>> m_cells;
    std::size_t m_minRow = 0, m_maxRow = 0, m_minCol = 0, m_maxCol = 0;
};

} // namespace utils
