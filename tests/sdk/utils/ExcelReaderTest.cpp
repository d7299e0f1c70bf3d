// Workbooks written by the script in data/spreadsheets (see its header); each book lists its
// cells in a .expected file beside it.
#include "LogCapture.h"
#include "ScratchFolder.h"
#include "filesystem/ExcelReader.h"
#include "filesystem/Path.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

using namespace utils;

static_assert(!std::is_copy_constructible<ExcelReader>::value && !std::is_copy_assignable<ExcelReader>::value,
              "two readers would destroy one back end");

namespace {

// The macro must expand to a string literal, since it is joined to the literal beside it at
// compile time. The closing slash lets tests append a bare file name.
const std::string kData = ZT_SDK_UTILS_TEST_DATA "/spreadsheets/";

using Texts = std::vector<std::string>;

// Positions are zero-based and count from A1 of the sheet, whatever the format: the reference C3
// is stored as row 2, col 2.
struct ExpectedCell
{
    std::string sheet;
    std::size_t row;
    std::size_t col;
    std::string text;
};

// Splits each line into sheet, reference and text at the first two tabs; the text takes the rest
// of the line, so it may hold tabs itself. A list that cannot be opened gives an empty vector, not
// an error, so the caller has to check for that.
std::vector<ExpectedCell> expectedCells(const std::string &book)
{
    std::vector<ExpectedCell> cells;
    std::ifstream in(kData + book + ".expected");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string sheet, ref, text;
        std::getline(fields, sheet, '\t');
        std::getline(fields, ref, '\t');
        std::getline(fields, text);
        std::size_t col = 0, i = 0;
        // Column letters are read as base 26 digits with A as 1: AB gives 1 * 26 + 2 = 28, stored
        // as 27 once the 1 is taken off below. The loop stops at the first digit, which is where
        // the row number starts; std::stoul throws if there is none.
        for (; i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z'; ++i)
            col = col * 26 + static_cast<std::size_t>(ref[i] - 'A' + 1);
        cells.push_back({sheet, std::stoul(ref.substr(i)) - 1, col - 1, text});
    }
    return cells;
}

// Binary mode keeps the bytes as they are, which the cut-down copies in the broken file test
// depend on. A file that cannot be opened gives an empty string.
std::string fileBytes(const std::string &file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

using ExcelReaderTest = CapturedLogTest;

} // namespace

TEST_F(ExcelReaderTest, EveryListedCellReadsBackInBothFormats)
{
    for (const char *book : {"book.xlsx", "book.xls"}) {
        const bool xlsx = std::string(book) == "book.xlsx";
        const std::vector<ExpectedCell> cells = expectedCells(book);
        // Without this check a missing list would leave nothing to compare, and the cell loop
        // would pass unseen.
        ASSERT_FALSE(cells.empty()) << book;
        ExcelReader reader;
        ASSERT_EQ(reader.open(path((kData + book).c_str()), ""), SdkError_Ok) << book;
        EXPECT_TRUE(reader.isOpen());
        // No sheet has been chosen at this point, so open itself must have made one active.
        EXPECT_TRUE(reader.hasActiveWorksheet());
        const Texts sheets = reader.worksheets();
        ASSERT_EQ(sheets, (Texts{"First", "Zweite \u00fc", "Third"})) << book;
        for (std::size_t s = 0; s < sheets.size(); ++s) {
            ASSERT_EQ(reader.setActiveWorksheet(s), SdkError_Ok) << book << " " << s;
            // .xlsx counts from the used area's first row and column, .xls from A1.
            std::size_t minRow = 1u << 20, minCol = 1u << 14;
            // The start values lie above every valid index, so the smallest listed row and column
            // win. If a sheet's first listed cells begin at B3, minRow is 2 and minCol 1, and B3
            // is asked for as cellContent(0, 0). The list must therefore name a cell in the first
            // used row and one in the first used column. The unsigned subtraction below cannot
            // wrap, as no listed cell of the sheet lies under the minimum.
            for (const ExpectedCell &c : cells) {
                if (c.sheet == sheets[s] && xlsx) {
                    minRow = std::min(minRow, c.row);
                    minCol = std::min(minCol, c.col);
                }
            }
            if (!xlsx)
                minRow = minCol = 0;
            for (const ExpectedCell &c : cells) {
                // cellContent takes the column first and then the row, the reverse of the order in
                // the failure message.
                if (c.sheet == sheets[s])
                    EXPECT_EQ(reader.cellContent(c.col - minCol, c.row - minRow), c.text)
                        << book << " " << c.sheet << " " << c.row << "," << c.col;
            }
        }
    }
    EXPECT_TRUE(capturedTexts().empty());
}

TEST_F(ExcelReaderTest, XlsListsAreGridPositionsXlsxListsHoldTheCellsThatExist)
{
    ExcelReader xls;
    ExcelReader xlsx;
    ASSERT_EQ(xls.open(path((kData + "book.xls").c_str()), ""), SdkError_Ok);
    ASSERT_EQ(xlsx.open(path((kData + "book.xlsx").c_str()), ""), SdkError_Ok);
    // First: A1 alpha, C1 2.5, A2 42, B3 text, C3 0.1.
    EXPECT_EQ(xls.rowContent(0), (Texts{"alpha", "", "2.5"}));
    EXPECT_EQ(xlsx.rowContent(0), (Texts{"alpha", "2.5"}));
    EXPECT_EQ(xls.colContent(2), (Texts{"2.5", "", "0.1"}));
    EXPECT_EQ(xlsx.colContent(2), (Texts{"2.5", "0.1"}));

    // The member pointer lets one loop put the same question to both readers. Column 0 holds A1
    // and A2, so .xlsx answers 2, while .xls answers 3 for the full height of the grid. Index 3
    // lies past the last column and row and gives 0 in both.
    const struct
    {
        const char *what;
        std::size_t xlsValue;
        std::size_t xlsxValue;
        std::size_t (ExcelReader::*count)(std::size_t) const;
        std::size_t index;
    } counts[] = {
        {"colRowCount(0)", 3, 2, &ExcelReader::colRowCount, 0},
        {"colRowCount(1)", 3, 1, &ExcelReader::colRowCount, 1},
        {"colRowCount(3)", 0, 0, &ExcelReader::colRowCount, 3},
        {"rowColCount(1)", 3, 1, &ExcelReader::rowColCount, 1},
        {"rowColCount(3)", 0, 0, &ExcelReader::rowColCount, 3},
    };
    for (const auto &c : counts) {
        EXPECT_EQ((xls.*c.count)(c.index), c.xlsValue) << "xls " << c.what;
        EXPECT_EQ((xlsx.*c.count)(c.index), c.xlsxValue) << "xlsx " << c.what;
    }
    // .xls: counts; .xlsx: the highest number (from 1) plus one.
    EXPECT_EQ(xls.maxRows(), 3u);
    EXPECT_EQ(xls.maxCols(), 3u);
    // The last used row is 3, so this is 4, yet row index 3 is already refused below. A loop over
    // zero-based rows must not take this value as its upper bound.
    EXPECT_EQ(xlsx.maxRows(), 4u);
    EXPECT_EQ(xlsx.maxCols(), 4u);
    // The counts asked for with index 3 gave 0 without logging. The content calls below, given an
    // index just as far out, do log a line each.
    EXPECT_TRUE(capturedTexts().empty());

    EXPECT_TRUE(xls.rowContent(3).empty());
    EXPECT_EQ(countMatching(R"(\(XlsReaderImpl\.cpp:\d+\) ExcelReader::rowContent failed: : index out of range\.)"), 1);
    EXPECT_EQ(xlsx.cellContent(0, 3), "");
    EXPECT_EQ(countMatching(R"(\(XlsxReaderImpl\.cpp:\d+\) ExcelReader::cellContent failed: index out of range\.)"), 1);
}

TEST_F(ExcelReaderTest, SheetOutsideTheWorkbookHasEachFormatsCode)
{
    ExcelReader xls;
    ASSERT_EQ(xls.open(path((kData + "book.xls").c_str()), ""), SdkError_Ok);
    EXPECT_EQ(xls.setActiveWorksheet(5), SdkError_OutOfRange);
    EXPECT_TRUE(capturedTexts().empty());

    ExcelReader xlsx;
    ASSERT_EQ(xlsx.open(path((kData + "book.xlsx").c_str()), ""), SdkError_Ok);
    // This is also the code a reader without a workbook returns, so the code alone does not tell
    // the two apart; only the logged line does.
    EXPECT_EQ(xlsx.setActiveWorksheet(5), SdkError_NotOpen);
    EXPECT_EQ(countMatching(R"(\(XlsxReaderImpl\.cpp:\d+\) ExcelReader::setActiveWorksheet failed: .+)"), 1);
}

TEST_F(ExcelReaderTest, ExtensionChoosesTheBackEndAfterLowerCasing)
{
    ExcelReader reader;
    EXPECT_EQ(reader.open(path((kData + "notes.csv").c_str()), ""), SdkError_NotSupported);
    EXPECT_FALSE(reader.isOpen());
    // A comparison that minded case would answer SdkError_NotSupported here.
    ASSERT_EQ(reader.open(path((kData + "UPPER.XLSX").c_str()), ""), SdkError_Ok);
    EXPECT_EQ(reader.cellContent(0, 0), "alpha");
    EXPECT_EQ(reader.open(path((kData + "notes.csv").c_str()), ""), SdkError_NotSupported);
    EXPECT_EQ(reader.cellContent(0, 0), "alpha") << "the workbook there was stays";
    EXPECT_TRUE(capturedTexts().empty());
}

TEST_F(ExcelReaderTest, NeverOpenedAndClosedReadersGiveNeutralValues)
{
    ExcelReader reader;
    // The reader is captured by reference, so each call checks the state it has at that moment.
    auto expectNeutral = [&](const char *when) {
        EXPECT_FALSE(reader.isOpen()) << when;
        EXPECT_FALSE(reader.hasActiveWorksheet()) << when;
        EXPECT_TRUE(reader.worksheets().empty()) << when;
        // The counts are unsigned, so barring a wrap the sum is 0 only if all four are.
        EXPECT_EQ(reader.maxRows() + reader.maxCols() + reader.colRowCount(0) + reader.rowColCount(0), 0u) << when;
        EXPECT_TRUE(reader.colContent(0).empty()) << when;
        EXPECT_TRUE(reader.rowContent(0).empty()) << when;
        EXPECT_EQ(reader.cellContent(0, 0), "") << when;
        EXPECT_EQ(reader.setActiveWorksheet(0), SdkError_NotOpen) << when;
    };
    expectNeutral("never opened");
    // Closing a reader that holds nothing must be harmless and log nothing.
    reader.close();
    EXPECT_TRUE(capturedTexts().empty());

    // Each round ends with the workbook open, so the second round's first open replaces an .xlsx
    // workbook with an .xls one and covers the change of back end.
    for (const char *book : {"book.xlsx", "book.xls"}) {
        ASSERT_EQ(reader.open(path((kData + book).c_str()), ""), SdkError_Ok) << book;
        reader.close();
        expectNeutral(book);
        ASSERT_EQ(reader.open(path((kData + book).c_str()), ""), SdkError_Ok) << book;
        EXPECT_EQ(reader.cellContent(0, 0), "alpha") << book;
    }
    EXPECT_TRUE(capturedTexts().empty());
}

TEST_F(ExcelReaderTest, WorkbookPartsBeyondTheBasics)
{
    ExcelReader reader;
    ASSERT_EQ(reader.open(path((kData + "minimal.xlsx").c_str()), ""), SdkError_Ok);
    // B2 inline text in two runs, C2 a boolean, D2 the number 3.0.
    EXPECT_EQ(reader.rowContent(0), (Texts{"inline", "TRUE", "3"}));
    ASSERT_EQ(reader.open(path((kData + "shared.xlsx").c_str()), ""), SdkError_Ok);
    // The phonetic run is no part of the text; index 7 names no string.
    EXPECT_EQ(reader.rowContent(0), (Texts{"rich ", "first", ""}));
    EXPECT_TRUE(capturedTexts().empty());
}

TEST_F(ExcelReaderTest, HostileOrBrokenFilesFailTheOpenWithALine)
{
    ScratchFolder scratch;
    const std::string book = fileBytes(kData + "book.xlsx");
    // An .xlsx file is a zip archive, whose directory stands at the end, so the first half has
    // lost it.
    const std::string truncated = scratch.write("truncated.xlsx", book.substr(0, book.size() / 2));
    const std::string xls = fileBytes(kData + "book.xls");
    // 1000 bytes keep the 512-byte header of a compound document but cut off nearly all that it
    // points to. The garbage file is long enough for a header but lacks the signature.
    const std::string truncatedXls = scratch.write("truncated.xls", xls.substr(0, 1000));
    const std::string garbageXls = scratch.write("garbage.xls", std::string(2048, 'x'));
    // The row and column cases sit one step past the limit. XFE is 24 * 676 + 6 * 26 + 5 = 16385,
    // the first column after 16384. Where a pattern has \w+ in place of a method name, the test
    // leaves open which method reports the failure.
    const struct
    {
        std::string file;
        SdkError code;
        const char *line;
    } cases[] = {
        {kData + "encrypted.xlsx", SdkError_NotOpen,
         R"(\(XlsxReaderImpl\.cpp:\d+\) ExcelReader::open failed: encrypted workbooks are not supported)"},
        {kData + "big-entry.xlsx", SdkError_NotOpen, R"(.*ExcelReader::\w+ failed: entry .* unpacks to more than 64 MiB)"},
        {kData + "ratio.xlsx", SdkError_NotOpen,
         R"(.*ExcelReader::\w+ failed: entry .* unpacks to more than 100 times its packed size)"},
        {kData + "deep.xlsx", SdkError_NotOpen, R"(.*ExcelReader::\w+ failed: XML nested deeper than 256 elements)"},
        {kData + "rows.xlsx", SdkError_NotOpen, R"(.*ExcelReader::\w+ failed: row 1048577 lies past 1048576 rows)"},
        {kData + "cols.xlsx", SdkError_NotOpen,
         R"(.*ExcelReader::\w+ failed: cell XFE1 lies past 1048576 rows or 16384 columns)"},
        {kData + "laughs.xlsx", SdkError_NotOpen, R"(.*ExcelReader::\w+ failed: .*amplification.*)"},
        {truncated, SdkError_NotOpen, R"(.*ExcelReader::open failed: .+)"},
        {scratch.file("missing.xlsx"), SdkError_NotOpen, R"(.*ExcelReader::open failed: .+)"},
        {truncatedXls, SdkError_NotOpen, R"(.*ExcelReader::open failed: .+)"},
        {garbageXls, SdkError_NotOpen, R"(.*ExcelReader::open failed: not a compound document)"},
    };
    // A good workbook is opened first so that each failed open has something to lose. As it is an
    // .xls, the failing .xlsx files also show that the old back end survives an attempt with the
    // other one.
    ExcelReader reader;
    ASSERT_EQ(reader.open(path((kData + "book.xls").c_str()), ""), SdkError_Ok);
    for (const auto &c : cases) {
        // Lines from the case before would otherwise count towards this one's single match.
        captureRecord().clear();
        // A password is given every time, and the encrypted workbook is refused all the same.
        EXPECT_EQ(reader.open(path(c.file.c_str()), "secret"), c.code) << c.file;
        EXPECT_EQ(countMatching(c.line), 1) << c.file << testing::PrintToString(capturedTexts());
        EXPECT_EQ(reader.cellContent(0, 0), "alpha") << "a failed open keeps the workbook there was: " << c.file;
    }
    captureRecord().clear();
    // A missing .xls has its own code, whereas the missing .xlsx in the table gives
    // SdkError_NotOpen.
    EXPECT_EQ(reader.open(path(scratch.file("missing.xls").c_str()), ""), SdkError_NotFound);
}
