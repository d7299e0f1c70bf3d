#pragma once

#include "UtilsExport.h"
#include "debug/SdkError.h"

#include <cstddef>
#include <string>
#include <vector>

namespace utils {

class path;
struct ExcelReaderImpl;

// The cell texts of a workbook, one worksheet at a time; ".xlsx" and ".xls" by the file's
// extension. Rows and columns count from 0. Reads without an open workbook and an active
// worksheet give 0, an empty list or an empty text. Not copyable: the back end has one owner.
class UTILS_API ExcelReader
{
public:
    ExcelReader();
    ExcelReader(const ExcelReader &) = delete;
    ExcelReader &operator=(const ExcelReader &) = delete;
    ~ExcelReader();

    // 0x230002 for another extension; a failure keeps the workbook there was.
    SdkError open(const path &file, const std::string &password);
    bool isOpen() const;
    bool hasActiveWorksheet() const;
    std::vector<std::string> worksheets() const;
    SdkError setActiveWorksheet(std::size_t index);
    std::size_t maxRows() const;
    std::size_t maxCols() const;
    std::size_t colRowCount(std::size_t column) const;
    std::size_t rowColCount(std::size_t row) const;
    std::vector<std::string> colContent(std::size_t column) const;
    std::vector<std::string> rowContent(std::size_t row) const;
    std::string cellContent(std::size_t column, std::size_t row);
    void close();

private:
    bool readable() const;

    ExcelReaderImpl *m_impl;
};

} // namespace utils
