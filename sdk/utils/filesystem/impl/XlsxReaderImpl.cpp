/*
 * Reads zipped XML workbooks. A file and a memory buffer take separate ways in but meet in
 * finishOpen(), where loadWorkbook() follows the package's relationships to the sheet list and the
 * shared strings. Choosing a sheet parses its part into a sparse map of rows and columns, and the
 * reading methods answer from that map alone. Their row and column arguments count from the first
 * used row and column, not from A1. The shared strings must be loaded before a sheet is parsed,
 * since cells refer to them by index.
 */
#include "XlsxReaderImpl.h"

#include "filesystem/Path.h"
#include "filesystem/RoMmFile.h"
#include "filesystem/impl/XlsxXml.h"
#include "log/LogSource.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <fstream>
#include <map>
#include <utility>

namespace utils {

namespace {

const char xlsxCompoundMagic[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

bool xlsxEndsWith(const std::string &text, const char *tail)
{
    const std::size_t n = std::strlen(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

// The folder part of an entry name, with its slash.
std::string xlsxFolder(const std::string &entry)
{
    const std::size_t slash = entry.rfind('/');
    return slash == std::string::npos ? std::string() : entry.substr(0, slash + 1);
}

// A relationship target as an entry name: absolute from the package root, else relative to
// the folder of the part that names it.
std::string xlsxResolve(const std::string &base, const std::string &target)
{
    // From "xl/workbook.xml", the target "worksheets/sheet1.xml" becomes
    // "xl/worksheets/sheet1.xml", and "/xl/styles.xml" becomes "xl/styles.xml". Zip entry names
    // carry no leading slash, so it is cut off.
    const std::string joined = !target.empty() && target[0] == '/' ? target.substr(1) : xlsxFolder(base) + target;
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The bound includes size() so that an empty last part is still visited; start then becomes
    // size() + 1 and the loop ends.
    while (start <= joined.size()) {
        std::size_t slash = joined.find('/', start);
        if (slash == std::string::npos)
            slash = joined.size();
        const std::string part = joined.substr(start, slash - start);
        if (part == "..") {
            // A ".." above the package root is ignored, so the name cannot leave the package.
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    std::string name;
    for (const std::string &part : parts)
        name += (name.empty() ? "" : "/") + part;
    return name;
}

// Relationship Id to (Type, Target) of one .rels part.
struct XlsxRelations : XlsxXml::Handler
{
    std::map<std::string, std::pair<std::string, std::string>> byId;

    void start(const char *name, const char **attributes) override
    {
        if (std::strcmp(name, "Relationship") != 0)
            return;
        const char *id = XlsxXml::attribute(attributes, "Id");
        const char *type = XlsxXml::attribute(attributes, "Type");
        const char *target = XlsxXml::attribute(attributes, "Target");
        // A relationship without an id or target is left out; when an id appears twice, the later
        // one wins. A missing type is kept as empty text, so the entry can still be found by id.
        if (id && target)
            byId[id] = {type ? type : "", target};
    }
    void end(const char *) override {}
    void text(const char *, int) override {}

    // Compares only the end of the type, because the standard's strict and transitional forms put
    // different addresses before the same last word. With several matches, the first in id order
    // is returned; with none, an empty text.
    std::string targetOfType(const char *typeTail) const
    {
        for (const auto &r : byId) {
            if (xlsxEndsWith(r.second.first, typeTail))
                return r.second.second;
        }
        return {};
    }
};

// Collects the sheets in document order, which becomes the index order of worksheets() and
// setActiveWorksheet().
struct XlsxSheetList : XlsxXml::Handler
{
    std::vector<std::pair<std::string, std::string>> sheets; // name, relationship id

    void start(const char *name, const char **attributes) override
    {
        if (std::strcmp(name, "sheet") != 0)
            return;
        const char *title = XlsxXml::attribute(attributes, "name");
        const char *id = XlsxXml::attribute(attributes, "id");
        if (!title || !id)
            failure = "a sheet without name or relationship";
        else
            sheets.emplace_back(title, id);
    }
    void end(const char *) override {}
    void text(const char *, int) override {}
};

// The text runs of a string item (<si> or <is>), less its phonetic runs.
struct XlsxRunText
{
    // Depth of open phonetic runs; a <t> inside one does not open the text.
    int phonetic = 0;
    bool inText = false;
    std::string text;

    void start(const char *name)
    {
        if (std::strcmp(name, "rPh") == 0)
            ++phonetic;
        else if (std::strcmp(name, "t") == 0 && phonetic == 0)
            inText = true;
    }
    void end(const char *name)
    {
        if (std::strcmp(name, "rPh") == 0)
            --phonetic;
        else if (std::strcmp(name, "t") == 0)
            inText = false;
    }
    void add(const char *data, int length)
    {
        // Appends, because rich text is split into several runs: "Hel" and "lo" give "Hello".
        if (inText)
            text.append(data, static_cast<std::size_t>(length));
    }
};

// Cells name a shared string by its position, so each <si> must add exactly one entry, even an
// empty one; a skipped item would shift all later strings.
struct XlsxSharedStrings : XlsxXml::Handler
{
    std::vector<std::string> strings;
    bool inItem = false;
    XlsxRunText run;

    void start(const char *name, const char **) override
    {
        if (std::strcmp(name, "si") == 0) {
            inItem = true;
            run = XlsxRunText();
        } else if (inItem) {
            run.start(name);
        }
    }
    void end(const char *name) override
    {
        if (std::strcmp(name, "si") == 0) {
            inItem = false;
            strings.push_back(std::move(run.text));
        } else if (inItem) {
            run.end(name);
        }
    }
    void text(const char *data, int length) override
    {
        if (inItem)
            run.add(data, length);
    }
};

// "B3" to column 1, row 2; false when malformed or past the largest sheet (too far is told
// apart by the flag).
bool xlsxCellRef(const char *ref, std::size_t &row, std::size_t &col, bool &tooFar)
{
    // For "B3" the letters give 2 and the digits 3, so row becomes 2 and col 1. For "XFD" the
    // letters run 24, 630, 16384. The outputs are written only on success.
    tooFar = false;
    std::size_t letters = 0, digits = 0;
    std::size_t c = 0, r = 0;
    const char *p = ref;
    for (; *p >= 'A' && *p <= 'Z'; ++p, ++letters) {
        // Stops adding after four letters so that a long run cannot overflow c, while letters
        // keeps counting and the length check below still refuses it. The digits are held the same
        // way.
        if (letters < 4)
            c = c * 26 + static_cast<std::size_t>(*p - 'A' + 1);
    }
    for (; *p >= '0' && *p <= '9'; ++p, ++digits) {
        if (digits < 8)
            r = r * 10 + static_cast<std::size_t>(*p - '0');
    }
    // Anything left over makes the reference malformed, such as lower case, "$" or a range; so
    // does row 0, since rows count from 1.
    if (*p || letters == 0 || digits == 0 || r == 0)
        return false;
    if (letters > 3 || digits > 7 || c > XlsxReaderImpl::maxSheetCols || r > XlsxReaderImpl::maxSheetRows) {
        tooFar = true;
        return false;
    }
    row = r - 1;
    col = c - 1;
    return true;
}

// Builds the sparse cell map while the sheet is parsed. Both maps are sorted, so their first and
// last keys are the edges of the used area. It holds only a reference to the shared strings, which
// must outlive it.
struct XlsxSheetCells : XlsxXml::Handler
{
    const std::vector<std::string> &shared;
    std::map<std::size_t, std::map<std::size_t, std::string>> cells;
    std::size_t row = 0;
    // The place taken by a row or cell that carries no "r" of its own: one past the previous one.
    std::size_t nextRow = 0;
    std::size_t nextCol = 0;
    bool inCell = false;
    bool inValue = false;
    bool inInline = false;
    std::size_t cellRow = 0, cellCol = 0;
    std::string type;
    std::string value;
    XlsxRunText run;

    explicit XlsxSheetCells(const std::vector<std::string> &sharedStrings) : shared(sharedStrings) {}

    void start(const char *name, const char **attributes) override
    {
        // Comes first, so that everything inside <is> goes to the run collector and is not taken
        // for a part of the sheet.
        if (inInline) {
            run.start(name);
        } else if (std::strcmp(name, "row") == 0) {
            startRow(XlsxXml::attribute(attributes, "r"));
        } else if (std::strcmp(name, "c") == 0) {
            startCell(XlsxXml::attribute(attributes, "r"), XlsxXml::attribute(attributes, "t"));
        } else if (inCell && std::strcmp(name, "v") == 0) {
            inValue = true;
        } else if (inCell && std::strcmp(name, "is") == 0) {
            inInline = true;
            run = XlsxRunText();
        }
    }

    // r="5" gives row 4 and nextRow 5, so a following row without a number becomes row 5. Each row
    // starts its cells at column 0 again.
    void startRow(const char *r)
    {
        row = nextRow;
        if (r) {
            std::size_t n = 0;
            const char *end = r + std::strlen(r);
            const std::from_chars_result got = std::from_chars(r, end, n);
            // The whole text must be a number: "5x" stops before the end, and a value too large
            // for size_t sets the error code.
            if (got.ec != std::errc() || got.ptr != end || n == 0) {
                failure = std::string("bad row number ") + r;
                return;
            }
            if (n > XlsxReaderImpl::maxSheetRows) {
                failure = "row " + std::string(r) + " lies past 1048576 rows";
                return;
            }
            row = n - 1;
        }
        nextRow = row + 1;
        nextCol = 0;
    }

    void startCell(const char *r, const char *t)
    {
        inCell = true;
        // A cell without a type is a number by the format's rule.
        type = t ? t : "n";
        value.clear();
        cellRow = row;
        cellCol = nextCol;
        if (r) {
            bool tooFar = false;
            // The cell's own reference overrides both the row it stands in and the running column.
            // After "C1" (column 2), nextCol is 3, so a cell without a reference lands in D.
            if (!xlsxCellRef(r, cellRow, cellCol, tooFar)) {
                failure = tooFar ? "cell " + std::string(r) + " lies past 1048576 rows or 16384 columns"
                                 : "bad cell reference " + std::string(r);
                return;
            }
        } else if (cellCol >= XlsxReaderImpl::maxSheetCols) {
            failure = "a cell lies past 16384 columns";
            return;
        }
        nextCol = cellCol + 1;
    }

    void end(const char *name) override
    {
        if (inInline) {
            if (std::strcmp(name, "is") == 0)
                inInline = false;
            else
                run.end(name);
        } else if (std::strcmp(name, "v") == 0) {
            inValue = false;
        } else if (std::strcmp(name, "c") == 0 && inCell) {
            inCell = false;
            // Runs when the cell closes, as type and value are complete only then. A cell without
            // a value is stored as empty text and still counts as used; a repeated reference
            // replaces the earlier text.
            cells[cellRow][cellCol] = cellText();
        }
    }

    void text(const char *data, int length) override
    {
        if (inInline)
            run.add(data, length);
        else if (inValue)
            value.append(data, static_cast<std::size_t>(length));
    }

    std::string cellText() const
    {
        if (type == "inlineStr")
            return run.text;
        if (type == "s") {
            std::size_t index = 0;
            const char *end = value.data() + value.size();
            const std::from_chars_result got = std::from_chars(value.data(), end, index);
            // An index that is no number or lies past the list gives an empty text rather than an
            // error.
            return got.ec == std::errc() && got.ptr == end && index < shared.size() ? shared[index] : std::string();
        }
        if (type == "b")
            return value == "1" ? "TRUE" : "FALSE";
        if (type == "n" && !value.empty()) {
            double number = 0;
            const char *end = value.data() + value.size();
            // std::from_chars ignores the locale, so "1.5" is read the same everywhere. A value
            // that is not wholly a number falls through and is returned as it stands, as are the
            // types not handled above.
            const std::from_chars_result got = std::from_chars(value.data(), end, number);
            if (got.ec == std::errc() && got.ptr == end)
                return excelNumberText(number);
        }
        return value;
    }
};

// An encrypted workbook is not a zip but a compound file with an "EncryptedPackage" stream.
bool xlsxIsCompoundFile(const path &file, bool &encrypted)
{
    char head[8] = {};
    std::ifstream in(file.getPathA(), std::ios::binary);
    // A file that cannot be opened or is shorter than eight bytes also answers false, which leaves
    // the error to the zip step.
    if (!in.read(head, sizeof head) || std::memcmp(head, xlsxCompoundMagic, sizeof head) != 0)
        return false;
    ro_mmfile map;
    encrypted = false;
    if (map.open(file, 0, 0) == SdkError_Ok) {
        // Compound files store stream names as UTF-16 little-endian, hence a zero after each
        // letter. The length less one drops the literal's own terminator but keeps the last
        // letter's zero.
        static const char name[] = "E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0";
        const char *end = map.data() + map.size();
        encrypted = std::search(map.data(), end, name, name + sizeof name - 1) != end;
    }
    return true;
}

} // namespace

SdkError XlsxReaderImpl::open(const path &file, const std::string &)
{
    close();
    bool encrypted = false;
    // Checked before the zip step so that the log can tell an encrypted workbook from a file of
    // another kind. The password parameter is not used.
    if (xlsxIsCompoundFile(file, encrypted)) {
        UTILS_LOG(LogLevel_Error, "Utils", "ExcelReader::open failed: %s",
                  encrypted ? "encrypted workbooks are not supported" : "not a zipped workbook");
        return SdkError_NotOpen;
    }
    return finishOpen(m_zip.openFile(file.getPathA()));
}

SdkError XlsxReaderImpl::openBuffer(const void *data, std::size_t size)
{
    close();
    return finishOpen(m_zip.openBuffer(data, size));
}

SdkError XlsxReaderImpl::finishOpen(const std::string &zipError)
{
    // The workbook is loaded only when the zip step reported no error; an empty text means success
    // throughout.
    std::string error = zipError.empty() ? loadWorkbook() : zipError;
    if (!error.empty()) {
        UTILS_LOG(LogLevel_Error, "Utils", "ExcelReader::open failed: %s", error.c_str());
        // loadWorkbook() may have filled part of m_sheets before it failed; this drops it along
        // with the zip.
        close();
        return SdkError_NotOpen;
    }
    m_open = true;
    return SdkError_Ok;
}

// Goes from the package relationships to the workbook part, from there to its sheets, and through
// the workbook's own relationships to the part of each sheet. Returns the first error, or an empty
// text.
std::string XlsxReaderImpl::loadWorkbook()
{
    // The usual place, used when the package names no other.
    std::string workbook = "xl/workbook.xml";
    std::string bytes;
    if (m_zip.hasEntry("_rels/.rels")) {
        XlsxRelations package;
        std::string error = m_zip.read("_rels/.rels", bytes);
        if (error.empty())
            error = XlsxXml::parse(bytes, package);
        if (!error.empty())
            return error;
        const std::string target = package.targetOfType("/officeDocument");
        if (!target.empty())
            workbook = xlsxResolve(std::string(), target);
    }
    XlsxSheetList list;
    std::string error = m_zip.read(workbook, bytes);
    if (error.empty())
        error = XlsxXml::parse(bytes, list);
    if (!error.empty())
        return error;

    // A part's relationships lie in a "_rels" folder beside it: "xl/workbook.xml" has
    // "xl/_rels/workbook.xml.rels".
    const std::string relsName = xlsxFolder(workbook) + "_rels/" + workbook.substr(xlsxFolder(workbook).size()) + ".rels";
    XlsxRelations rels;
    error = m_zip.read(relsName, bytes);
    if (error.empty())
        error = XlsxXml::parse(bytes, rels);
    if (!error.empty())
        return error;
    for (const auto &sheet : list.sheets) {
        const auto found = rels.byId.find(sheet.second);
        if (found == rels.byId.end())
            return "no relationship " + sheet.second + " for sheet " + sheet.first;
        m_sheets.push_back({sheet.first, xlsxResolve(workbook, found->second.second)});
    }
    const std::string sharedTarget = rels.targetOfType("/sharedStrings");
    // A workbook may have no shared strings, for example when it holds only numbers, so a missing
    // relationship is no error.
    if (!sharedTarget.empty()) {
        XlsxSharedStrings shared;
        error = m_zip.read(xlsxResolve(workbook, sharedTarget), bytes);
        if (error.empty())
            error = XlsxXml::parse(bytes, shared);
        if (!error.empty())
            return error;
        m_shared = std::move(shared.strings);
    }
    return {};
}

bool XlsxReaderImpl::hasActiveWorksheet()
{
    return m_active;
}

std::vector<std::string> XlsxReaderImpl::worksheets()
{
    std::vector<std::string> names;
    for (const SheetEntry &sheet : m_sheets)
        names.push_back(sheet.name);
    return names;
}

// Parses into a local object and takes over its cells only on success, so a bad index or a damaged
// sheet leaves the previous choice readable.
SdkError XlsxReaderImpl::setActiveWorksheet(std::size_t index)
{
    std::string error;
    std::string bytes;
    XlsxSheetCells sheet(m_shared);
    if (index >= m_sheets.size())
        error = "no worksheet at index " + std::to_string(index);
    if (error.empty())
        error = m_zip.read(m_sheets[index].part, bytes);
    if (error.empty())
        error = XlsxXml::parse(bytes, sheet);
    if (!error.empty()) {
        UTILS_LOG(LogLevel_Error, "Utils", "ExcelReader::setActiveWorksheet failed: %s", error.c_str());
        return SdkError_NotOpen;
    }
    m_cells = std::move(sheet.cells);
    m_active = true;
    m_minRow = m_maxRow = m_minCol = m_maxCol = 0;
    if (!m_cells.empty()) {
        m_minRow = m_cells.begin()->first;
        m_maxRow = m_cells.rbegin()->first;
        // Starts above every valid column, so the first row always lowers it.
        m_minCol = maxSheetCols;
        for (const auto &row : m_cells) {
            // A row enters the map only together with a cell, so begin() and rbegin() exist, and
            // sorting makes them its lowest and highest column.
            m_minCol = std::min(m_minCol, row.second.begin()->first);
            m_maxCol = std::max(m_maxCol, row.second.rbegin()->first);
        }
    }
    return SdkError_Ok;
}

// Cells in rows 2 to 5 give 4, gaps included. The emptiness check is needed because the edges are
// 0 for an empty sheet too, which would give 1.
std::size_t XlsxReaderImpl::usedRows() const
{
    return m_cells.empty() ? 0 : m_maxRow - m_minRow + 1;
}

std::size_t XlsxReaderImpl::usedCols() const
{
    return m_cells.empty() ? 0 : m_maxCol - m_minCol + 1;
}

// Counts from the top of the sheet, not from the first used row: a last row index of 4 gives 6, an
// empty sheet 2. Valid indexes for the reading methods end at usedRows() instead.
std::size_t XlsxReaderImpl::maxRows()
{
    return (m_cells.empty() ? 1 : m_maxRow + 1) + 1;
}

std::size_t XlsxReaderImpl::maxCols()
{
    return (m_cells.empty() ? 1 : m_maxCol + 1) + 1;
}

std::size_t XlsxReaderImpl::colRowCount(std::size_t column)
{
    return colContent(column).size();
}

std::size_t XlsxReaderImpl::rowColCount(std::size_t row)
{
    if (row >= usedRows())
        return 0;
    const auto found = m_cells.find(m_minRow + row);
    // Counts the stored cells, not the width: a row with only A and D filled gives 2. A row inside
    // the used area may have none.
    return found == m_cells.end() ? 0 : found->second.size();
}

// Rows without a cell in this column are skipped, so a position in the list is not a row index:
// cells in rows 0 and 4 give two texts.
std::vector<std::string> XlsxReaderImpl::colContent(std::size_t column)
{
    std::vector<std::string> texts;
    if (column >= usedCols())
        return texts;
    for (const auto &row : m_cells) {
        const auto cell = row.second.find(m_minCol + column);
        if (cell != row.second.end())
            texts.push_back(cell->second);
    }
    return texts;
}

// Holds only the stored cells, from left to right; gaps leave no empty entry, so use cellContent()
// where the exact column matters.
std::vector<std::string> XlsxReaderImpl::rowContent(std::size_t row)
{
    std::vector<std::string> texts;
    if (row >= usedRows())
        return texts;
    const auto found = m_cells.find(m_minRow + row);
    if (found != m_cells.end()) {
        for (const auto &cell : found->second)
            texts.push_back(cell.second);
    }
    return texts;
}

std::string XlsxReaderImpl::cellContent(std::size_t column, std::size_t row)
{
    if (column >= usedCols() || row >= usedRows()) {
        UTILS_LOG(LogLevel_Error, "Utils", "ExcelReader::cellContent failed: index out of range.");
        return {};
    }
    // The indexes are shifted by the edges: if the used area starts at B3, column 0, row 0 is B3.
    // A gap inside the area gives an empty text without a log line.
    const auto found = m_cells.find(m_minRow + row);
    if (found == m_cells.end())
        return {};
    const auto cell = found->second.find(m_minCol + column);
    return cell == found->second.end() ? std::string() : cell->second;
}

void XlsxReaderImpl::close()
{
    m_zip.close();
    m_sheets.clear();
    m_shared.clear();
    // The edges may keep old values, since usedRows() and usedCols() answer 0 once the map is
    // empty.
    m_cells.clear();
    m_active = false;
    m_open = false;
}

} // namespace utils
