#include "ExcelReader.h"

#include "filesystem/ExcelReaderImpl.h"
#include "filesystem/Path.h"
#include "filesystem/impl/XlsReaderImpl.h"
#include "filesystem/impl/XlsxReaderImpl.h"
#include "log/LogSource.h"

#include <exception>
#include <memory>

namespace utils {

ExcelReader::ExcelReader() : m_impl(nullptr) {}

ExcelReader::~ExcelReader()
{
    if (m_impl)
        m_impl->close();
    delete m_impl;
}

SdkError ExcelReader::open(const path &file, const std::string &password)
{
    const std::string extension = file.getExtensionA();
    std::unique_ptr<ExcelReaderImpl> impl;
    if (extension == ".xlsx")
        impl.reset(new XlsxReaderImpl);
    else if (extension == ".xls")
        impl.reset(new XlsReaderImpl);
    else
        return SdkError_NotSupported;
    SdkError rc;
    try {
        rc = impl->open(file, password);
        if (rc == SdkError_Ok)
            rc = impl->setActiveWorksheet(0);
    } catch (const std::exception &e) {
        UTILS_LOG(LogLevel_Error, "Utils", "ExcelReader::open failed: %s", e.what());
        rc = SdkError_NotOpen;
    } catch (...) {
        UTILS_LOG(LogLevel_Error, "Utils", "ExcelReader::open failed: unknown reason.");
        rc = SdkError_Failed;
    }
    if (rc != SdkError_Ok)
        return rc;
    if (m_impl)
        m_impl->close();
    delete m_impl;
    m_impl = impl.release();
    return SdkError_Ok;
}

bool ExcelReader::isOpen() const
{
    return m_impl && m_impl->m_open;
}

bool ExcelReader::readable() const
{
    return isOpen() && m_impl->hasActiveWorksheet();
}

bool ExcelReader::hasActiveWorksheet() const
{
    return readable();
}

std::vector<std::string> ExcelReader::worksheets() const
{
    return isOpen() ? m_impl->worksheets() : std::vector<std::string>();
}

SdkError ExcelReader::setActiveWorksheet(std::size_t index)
{
    if (!isOpen())
        return SdkError_NotOpen;
    try {
        return m_impl->setActiveWorksheet(index);
    } catch (const std::exception &e) {
        UTILS_LOG(LogLevel_Error, "Utils", "ExcelReader::setActiveWorksheet failed: %s", e.what());
        return SdkError_NotOpen;
    } catch (...) {
        UTILS_LOG(LogLevel_Error, "Utils", "ExcelReader::setActiveWorksheet failed: unknown reason.");
        return SdkError_Failed;
    }
}

std::size_t ExcelReader::maxRows() const
{
    return readable() ? m_impl->maxRows() : 0;
}

std::size_t ExcelReader::maxCols() const
{
    return readable() ? m_impl->maxCols() : 0;
}

std::size_t ExcelReader::colRowCount(std::size_t column) const
{
    return readable() ? m_impl->colRowCount(column) : 0;
}

std::size_t ExcelReader::rowColCount(std::size_t row) const
{
    return readable() ? m_impl->rowColCount(row) : 0;
}

std::vector<std::string> ExcelReader::colContent(std::size_t column) const
{
    try {
        return readable() ? m_impl->colContent(column) : std::vector<std::string>();
    } catch (const std::exception &e) {
        UTILS_LOG(LogLevel_Error, "Utils", "ExcelReader::colContent failed: %s", e.what());
        return {};
    }
}

std::vector<std::string> ExcelReader::rowContent(std::size_t row) const
{
    try {
        return readable() ? m_impl->rowContent(row) : std::vector<std::string>();
    } catch (const std::exception &e) {
        UTILS_LOG(LogLevel_Error, "Utils", "ExcelReader::rowContent failed: %s", e.what());
        return {};
    }
}

std::string ExcelReader::cellContent(std::size_t column, std::size_t row)
{
    try {
        return readable() ? m_impl->cellContent(column, row) : std::string();
    } catch (const std::exception &e) {
        UTILS_LOG(LogLevel_Error, "Utils", "ExcelReader::cellContent failed: %s", e.what());
        return {};
    }
}

void ExcelReader::close()
{
    if (m_impl)
        m_impl->close();
}

} // namespace utils
