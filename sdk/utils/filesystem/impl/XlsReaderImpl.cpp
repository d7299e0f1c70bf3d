/*
 * Reads binary workbooks through a FreeXL handle kept in m_book. open() sets the handle and the
 * sheet count, setActiveWorksheet() sets the grid size, and the content methods check their
 * indexes against that size before cellText() asks FreeXL for the cell. Until a sheet is chosen
 * the size is 0 by 0, so every cell lies out of range. close() returns everything to that state.
 */
#include "XlsReaderImpl.h"

#include "filesystem/Path.h"
#include "filesystem/RoMmFile.h"
#include "log/LogSource.h"

#include <freexl.h>

namespace utils {

namespace {

// Groups FreeXL's codes into a few causes for the log; codes not listed share the last text.
const char *xlsErrorText(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        return "the file cannot be read";
    case FREEXL_INSUFFICIENT_MEMORY:
        return "out of memory";
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
        return "not a compound document";
    case FREEXL_CFBF_READ_ERROR:
    case FREEXL_CFBF_SEEK_ERROR:
    case FREEXL_CFBF_INVALID_SECTOR_SIZE:
    case FREEXL_CFBF_EMPTY_FAT_CHAIN:
    case FREEXL_CFBF_ILLEGAL_FAT_ENTRY:
        return "the compound document is damaged";
    case FREEXL_BIFF_INVALID_BOF:
    case FREEXL_BIFF_INVALID_SST:
    case FREEXL_BIFF_ILLEGAL_SST_INDEX:
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return "the workbook stream is damaged or missing";
    case FREEXL_BIFF_ILLEGAL_SHEET_INDEX:
        return "no such worksheet";
    case FREEXL_BIFF_UNSELECTED_SHEET:
        return "no worksheet chosen";
    case FREEXL_ILLEGAL_CELL_ROW_COL:
        return "cell outside the worksheet";
    default:
        return "unknown error";
    }
}

} // namespace

XlsReaderImpl::~XlsReaderImpl()
{
    close();
}

SdkError XlsReaderImpl::open(const path &file, const std::string &)
{
    close();
    {
        // The mapping's codes tell a missing file from an empty one.
        ro_mmfile map;
        // Opened only for its error code. The block ends the mapping before FreeXL opens the file
        // itself.
        const SdkError mapped = map.open(file, 0, 0);
        if (mapped != SdkError_Ok)
            return mapped;
    }
    const void *book = nullptr;
    const int rc = freexl_open(file.getPathA().c_str(), &book);
    if (rc != FREEXL_OK) {
        // FreeXL may hand out a handle even for a failed open, and it has to be closed as well.
        if (book)
            freexl_close(book);
        UTILS_LOG(LogLevel_Error, "Utils", "ExcelReader::open failed: %s", xlsErrorText(rc));
        return SdkError_NotOpen;
    }
    unsigned int info = 0;
    // An encrypted book can open without an error, so it is asked for here; its cells could not be
    // read. From here on each failure must close book, because m_book does not hold it yet.
    if (freexl_get_info(book, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
        freexl_close(book);
        UTILS_LOG(LogLevel_Error, "Utils", "ExcelReader::open failed: encrypted workbooks are not supported");
        return SdkError_NotOpen;
    }
    if (freexl_get_info(book, FREEXL_BIFF_SHEET_COUNT, &info) != FREEXL_OK) {
        freexl_close(book);
        UTILS_LOG(LogLevel_Error, "Utils", "ExcelReader::open failed: no worksheet count");
        return SdkError_NotOpen;
    }
    // The members are set only once all checks have passed, so a failed open leaves the object
    // closed.
    m_book = book;
    m_sheetCount = info;
    m_open = true;
    return SdkError_Ok;
}

bool XlsReaderImpl::hasActiveWorksheet()
{
    return m_active;
}

std::vector<std::string> XlsReaderImpl::worksheets()
{
    std::vector<std::string> names;
    // FreeXL takes the index as 16 bits; without the second bound, sheet 65536 would wrap round to
    // sheet 0.
    for (unsigned int i = 0; i < m_sheetCount && i <= 0xFFFF; ++i) {
        const char *name = nullptr;
        // A name that cannot be read becomes an empty text instead of being left out, so a
        // position in the list stays the index for setActiveWorksheet().
        names.push_back(freexl_get_worksheet_name(m_book, static_cast<unsigned short>(i), &name) == FREEXL_OK && name
                            ? name
                            : "");
    }
    return names;
}

SdkError XlsReaderImpl::setActiveWorksheet(std::size_t index)
{
    // An index out of range returns before anything changes, so the sheet chosen earlier stays
    // active.
    if (index >= m_sheetCount || index > 0xFFFF)
        return SdkError_OutOfRange;
    // Cleared before FreeXL is asked, so that a failure further down leaves no sheet marked
    // active.
    m_active = false;
    int rc = freexl_select_active_worksheet(m_book, static_cast<unsigned short>(index));
    unsigned short cols = 0;
    if (rc == FREEXL_OK)
        rc = freexl_worksheet_dimensions(m_book, &m_rows, &cols);
    if (rc != FREEXL_OK) {
        UTILS_LOG(LogLevel_Error, "Utils", "ExcelReader::setActiveWorksheet failed: %s", xlsErrorText(rc));
        return SdkError_NotOpen;
    }
    m_cols = cols;
    m_active = true;
    return SdkError_Ok;
}

std::size_t XlsReaderImpl::maxRows()
{
    return m_rows;
}

std::size_t XlsReaderImpl::maxCols()
{
    return m_cols;
}

// The sheet is a full grid, so every column inside it has the same count, empty cells included;
// outside it the count is 0.
std::size_t XlsReaderImpl::colRowCount(std::size_t column)
{
    return column < m_cols ? m_rows : 0;
}

std::size_t XlsReaderImpl::rowColCount(std::size_t row)
{
    return row < m_rows ? m_cols : 0;
}

// Row and column count from 0 and must be inside the grid, which the callers check: the cast to 16
// bits would otherwise turn column 65536 into 0. A cell that FreeXL cannot deliver reads as empty.
std::string XlsReaderImpl::cellText(unsigned int row, unsigned int column) const
{
    FreeXL_CellValue value;
    if (freexl_get_cell_value(m_book, row, static_cast<unsigned short>(column), &value) != FREEXL_OK)
        return {};
    switch (value.type) {
    case FREEXL_CELL_INT:
        return excelNumberText(value.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return excelNumberText(value.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    // FreeXL delivers dates and times as finished text, so they share the path of strings.
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return value.value.text_value ? value.value.text_value : "";
    default:
        return {};
    }
}

std::vector<std::string> XlsReaderImpl::colContent(std::size_t column)
{
    std::vector<std::string> texts;
    if (column >= m_cols) {
        UTILS_LOG(LogLevel_Error, "Utils", "ExcelReader::colContent failed: index out of range.");
        return texts;
    }
    // Empty cells are added too, so the position in the list is the row index.
    for (unsigned int r = 0; r < m_rows; ++r)
        texts.push_back(cellText(r, static_cast<unsigned int>(column)));
    return texts;
}

std::vector<std::string> XlsReaderImpl::rowContent(std::size_t row)
{
    std::vector<std::string> texts;
    if (row >= m_rows) {
        UTILS_LOG(LogLevel_Error, "Utils", "ExcelReader::rowContent failed: : index out of range.");
        return texts;
    }
    for (unsigned int c = 0; c < m_cols; ++c)
        texts.push_back(cellText(static_cast<unsigned int>(row), c));
    return texts;
}

std::string XlsReaderImpl::cellContent(std::size_t column, std::size_t row)
{
    if (row >= m_rows || column >= m_cols) {
        UTILS_LOG(LogLevel_Error, "Utils", "ExcelReader::cellContent failed: index out of range.");
        return {};
    }
    return cellText(static_cast<unsigned int>(row), static_cast<unsigned int>(column));
}

void XlsReaderImpl::close()
{
    // m_book may be null: open() and the destructor call this in any state.
    if (m_book)
        freexl_close(m_book);
    m_book = nullptr;
    m_sheetCount = 0;
    m_active = false;
    m_rows = m_cols = 0;
    m_open = false;
}

} // namespace utils
