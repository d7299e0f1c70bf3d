#pragma once

#include "filesystem/ExcelReaderImpl.h"

#include <cstddef>
#include <string>
#include <vector>

namespace utils {

// The older binary workbook through FreeXL. A sheet is a full grid from A1 to its last used
// row and column: lists hold one text per grid cell, empty where a cell has none.
class XlsReaderImpl : public ExcelReaderImpl
{
public:
    XlsReaderImpl() = default;
    XlsReaderImpl(const XlsReaderImpl &) = delete;
    XlsReaderImpl &operator=(const XlsReaderImpl &) = delete;
    ~XlsReaderImpl() override;

    SdkError open(const path &file, const std::string &password) override;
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
    std::string cellText(unsigned int row, unsigned int column) const;

    const void *m_book = nullptr;
    unsigned int m_sheetCount = 0;
    bool m_active = false;
    unsigned int m_rows = 0;
    unsigned int m_cols = 0;
};

} // namespace utils
