#pragma once

#include "debug/SdkError.h"

#include <cstddef>
#include <string>
#include <vector>

namespace utils {

class path;

// A spreadsheet back end behind ExcelReader. The reader checks the open flag and the active
// worksheet before it calls a reading operation.
struct ExcelReaderImpl
{
    virtual ~ExcelReaderImpl();
    virtual SdkError open(const path &file, const std::string &password) = 0;
    virtual bool hasActiveWorksheet() = 0;
    virtual std::vector<std::string> worksheets() = 0;
    virtual SdkError setActiveWorksheet(std::size_t index) = 0;
    virtual std::size_t maxRows() = 0;
    virtual std::size_t maxCols() = 0;
    virtual std::size_t colRowCount(std::size_t column) = 0;
    virtual std::size_t rowColCount(std::size_t row) = 0;
    virtual std::vector<std::string> colContent(std::size_t column) = 0;
    virtual std::vector<std::string> rowContent(std::size_t row) = 0;
    virtual std::string cellContent(std::size_t column, std::size_t row) = 0;
    virtual void close() = 0;

    bool m_open = false;
};

// A number cell's text: printf's %.15g, whatever the locale.
std::string excelNumberText(double value);

} // namespace utils
