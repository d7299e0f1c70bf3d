/*
 * Checks the settings behind variable text: loading comma-separated rows, stepping the counters,
 * storing both in XML, and turning placeholder patterns into text. Splitting a file into records
 * and those into fields is tested first, then whole files through loadFile, then the formatters
 * that read the rows, the current number or a cut setting. Several tests write program-wide state
 * such as GlobalVariableText, CurrentDocument, CurrentDevice and the display units, and put it
 * back to defaults at their end. The shape test near the end joins the parts, with a text shape
 * evaluated through the installed formatters.
 */
#include "DeviceProfile.h"
#include "DisplayUnits.h"
#include "ProgramPointers.h"
#include "ProjectFileFixtures.h"
#include "TestFiles.h"
#include "TextShape.h"
#include "VariableTextFormat.h"
#include "VariableTextSettings.h"
#include "VariableTextSettingsFormatters.h"

#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <gtest/gtest.h>

namespace {

using Rows = QList<QStringList>;

struct SplitCase
{
    // Becomes part of the test's name, so it must be unique within its suite and hold only
    // letters, digits and underscores.
    const char *name;
    const char *input;
    QStringList expected;
};

class RecordSplitting : public testing::TestWithParam<SplitCase>
{
};

TEST_P(RecordSplitting, KeepsQuotedLineBreaksAndSkipsBlankLines)
{
    // Quotes are only tracked at this stage and stay in the record, because splitFields still
    // needs them.
    EXPECT_EQ(VariableTextSettings::splitRecords(QString::fromUtf8(GetParam().input)), GetParam().expected);
}

// A break ends a record only outside quotes. The doubled quote in a""b opens and closes at once,
// so the break after it still splits. Runs of breaks after a record are swallowed, but a break at
// the very start ends an empty first record.
INSTANTIATE_TEST_SUITE_P(
    Texts, RecordSplitting,
    testing::Values(SplitCase{"Plain", "a,b\nc,d", {"a,b", "c,d"}},
                    SplitCase{"BlankLinesAndFinalBreak", "a\n\n\r\nb\n", {"a", "b"}},
                    SplitCase{"QuotedBreak", "\"x\ny\",1\nz,2", {"\"x\ny\",1", "z,2"}},
                    SplitCase{"DoubledQuoteDoesNotOpen", "a\"\"b\nc", {"a\"\"b", "c"}},
                    SplitCase{"LeadingBreakGivesEmptyRecord", "\na\nb", {"", "a", "b"}},
                    SplitCase{"UnclosedQuoteTakesTheRest", "a\n\"b\nc", {"a", "\"b\nc"}},
                    SplitCase{"Empty", "", {}}),
    [](const testing::TestParamInfo<SplitCase> &info) { return info.param.name; });

class FieldSplitting : public testing::TestWithParam<SplitCase>
{
};

TEST_P(FieldSplitting, FollowsCommasAndQuotes)
{
    EXPECT_EQ(VariableTextSettings::splitFields(QString::fromUtf8(GetParam().input)), GetParam().expected);
}

// Two quotes together stand for one quote character even outside a quoted part, so a field of just
// "" reads as a quote and not as empty text. In "say ""hi""" the last three quotes are one such
// pair followed by the closing quote. An empty record gives no fields, not one empty field.
INSTANTIATE_TEST_SUITE_P(
    Records, FieldSplitting,
    testing::Values(SplitCase{"Plain", "a,b,c", {"a", "b", "c"}},
                    SplitCase{"NothingTrimmed", " a , b", {" a ", " b"}},
                    SplitCase{"TrailingCommaAddsEmptyField", "a,b,", {"a", "b", ""}},
                    SplitCase{"EmptyMiddleField", "a,,b", {"a", "", "b"}},
                    SplitCase{"QuotedComma", "\"x,y\",z", {"x,y", "z"}},
                    SplitCase{"QuotedLineBreak", "\"x\ny\",z", {"x\ny", "z"}},
                    SplitCase{"DoubledQuoteInsideQuotes", "\"say \"\"hi\"\"\",1", {"say \"hi\"", "1"}},
                    SplitCase{"TwoQuotesAreOneQuote", "a,\"\"", {"a", "\""}},
                    SplitCase{"TextAfterClosingQuoteSameField", "\"ab\"cd,e", {"abcd", "e"}},
                    SplitCase{"UnclosedQuoteTakesTheRest", "a,\"b,c", {"a", "b,c"}},
                    SplitCase{"EmptyRecordHasNoFields", "", {}}),
    [](const testing::TestParamInfo<SplitCase> &info) { return info.param.name; });

class DataFiles : public testing::Test
{
protected:
    // Cleaning up in the destructor also covers tests that stop early at an ASSERT.
    // CurrentDocument may point to a document local to the test, which is gone by now.
    ~DataFiles() override
    {
        GlobalVariableText = VariableTextSettings();
        CurrentDocument = nullptr;
    }

    // Returns the full path, ready to be used as fileName. The directory is deleted together with
    // the fixture.
    QString write(const char *name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(QString::fromUtf8(name));
        writeFileBytes(path, bytes);
        return path;
    }

    QTemporaryDir dir;
};

TEST_F(DataFiles, CrLfFileWithBlankLineLoadsTwoRowsAndResetsTheCounters)
{
    VariableTextSettings s;
    s.fileName = write("two.csv", "Anna,3\r\n\r\nBen,4\r\n");
    // Set to values other than the defaults, so that the checks below show that loadFile(true)
    // really resets them.
    s.current = 7;
    s.increment = 5;
    ASSERT_EQ(s.loadFile(true), VariableTextSettings::LoadOk);
    EXPECT_EQ(s.rows, (Rows{{"Anna", "3"}, {"Ben", "4"}}));
    EXPECT_EQ(s.recordCount, 2);
    EXPECT_EQ(s.start, 0);
    // end is the index of the last row and not a count: two rows give 1.
    EXPECT_EQ(s.end, 1);
    EXPECT_EQ(s.increment, 1);
    EXPECT_EQ(s.current, 0);
}

TEST_F(DataFiles, ARecordOfAnotherWidthFailsAndKeepsTheRows)
{
    VariableTextSettings s;
    s.rows = Rows{{"old"}};
    s.end = 50;
    // The first record sets the width of two fields, and "e" with one field breaks it.
    s.fileName = write("bad.csv", "a,b\n\nc,d\ne\nf,g\n");
    EXPECT_EQ(s.loadFile(true), VariableTextSettings::LoadBadFields);
    // After a failure recordCount tells how many records were good before the bad one: a,b and
    // c,d, with the blank line not counted. The rows and counters are replaced only when the whole
    // file is good, so the old ones are still there.
    EXPECT_EQ(s.recordCount, 2);
    EXPECT_EQ(s.rows, Rows{{"old"}});
    EXPECT_EQ(s.end, 50);
}

TEST_F(DataFiles, AFileStartingWithABlankLineHasAnEmptyFirstRow)
{
    VariableTextSettings s;
    s.fileName = write("lead.csv", "\nx,y\n");
    ASSERT_EQ(s.loadFile(true), VariableTextSettings::LoadOk);
    // The empty first row has no fields and does not set the width, so x,y after it is accepted.
    // The row keeps its index 0, yet recordCount is 1, so the two sizes can differ.
    EXPECT_EQ(s.rows, (Rows{{}, {"x", "y"}}));
    EXPECT_EQ(s.recordCount, 1);
}

struct KeptCountersCase
{
    // end and current are the values before the load; the expected ones are after it.
    int end, current;
    int expectedEnd, expectedCurrent;
};

// DataFiles already derives from testing::Test, so the parameter comes from WithParamInterface.
// TestWithParam would bring in a second Test base.
class KeptCounters : public DataFiles, public testing::WithParamInterface<KeptCountersCase>
{
};

// Ten rows: the last row a job may use is 9, never the row count.
TEST_P(KeptCounters, EndStopsAtTheLastRow)
{
    const KeptCountersCase &c = GetParam();
    QByteArray ten;
    for (int i = 0; i < 10; ++i)
        ten += QByteArray::number(i) + ",v\n";
    VariableTextSettings s;
    s.fileName = write("ten.csv", ten);
    s.start = 2;
    s.end = c.end;
    s.current = c.current;
    s.increment = 4;
    // With false the load keeps the counters and only corrects those that no longer fit the rows.
    ASSERT_EQ(s.loadFile(false), VariableTextSettings::LoadOk);
    EXPECT_EQ(s.end, c.expectedEnd);
    EXPECT_EQ(s.current, c.expectedCurrent);
    EXPECT_EQ(s.start, 2);
    EXPECT_EQ(s.increment, 4);
    // Ties the limit to the data: the row at end must exist.
    EXPECT_FALSE(s.cell(s.end, 0).isEmpty());
}

// An end of 999 is cut to 9, while 6 lies within the rows and stays. A current above the resulting
// end goes to 0 and not to start, which is 2 here: 12 is above 9, and 7 is above 6. A current
// equal to end is still valid.
INSTANTIATE_TEST_SUITE_P(Counters, KeptCounters,
                         testing::Values(KeptCountersCase{999, 5, 9, 5}, KeptCountersCase{999, 12, 9, 0},
                                         KeptCountersCase{999, 9, 9, 9}, KeptCountersCase{6, 5, 6, 5},
                                         KeptCountersCase{6, 7, 6, 0}));

TEST_F(DataFiles, NoFileNamedIsSuccessAndChangesNothing)
{
    VariableTextSettings s;
    s.rows = Rows{{"kept"}};
    // Even with the reset asked for, an empty name returns before anything is touched; 999 is the
    // default end.
    EXPECT_EQ(s.loadFile(true), VariableTextSettings::LoadOk);
    EXPECT_EQ(s.rows, Rows{{"kept"}});
    EXPECT_EQ(s.end, 999);
}

TEST_F(DataFiles, AMissingFileIsLookedForBesideTheProject)
{
    QTemporaryDir elsewhere;
    ProjectDocument doc;
    // Only the folder of this path matters; the project file itself is never created.
    doc.filePath = dir.filePath(QStringLiteral("job.zpj"));
    CurrentDocument = &doc;
    const QString beside = write("names.csv", "Anna\nBen\n");

    VariableTextSettings s;
    s.fileName = elsewhere.filePath(QStringLiteral("names.csv"));
    ASSERT_EQ(s.loadFile(true), VariableTextSettings::LoadOk);
    // The name is rewritten to the place where the file was found, so the settings now refer to
    // the copy beside the project.
    EXPECT_EQ(s.fileName, beside);
    EXPECT_EQ(s.cell(1, 0), QStringLiteral("Ben"));
}

TEST_F(DataFiles, UnreadableNamesAreNotFoundAndChangeNothing)
{
    const QString big = dir.filePath(QStringLiteral("big.csv"));
    {
        // The inner block closes the file before loadFile opens it.
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(VariableTextSettings::maxFileBytes + 1)); // sparse: costs no disk
    }
    // Four ways to fail: no such file, a device that would deliver data without end, a directory,
    // and a file one byte over the size limit. The device and the big file must be refused before
    // their contents are read.
    const QString names[] = {dir.filePath(QStringLiteral("none.csv")), QStringLiteral("/dev/zero"), dir.path(), big};
    for (const QString &name : names) {
        VariableTextSettings s;
        s.fileName = name;
        s.rows = Rows{{"kept"}};
        s.current = 3;
        EXPECT_EQ(s.loadFile(true), VariableTextSettings::LoadNotFound) << qPrintable(name);
        EXPECT_EQ(s.fileName, name);
        EXPECT_EQ(s.rows, Rows{{"kept"}});
        // The counters stay as well, although loadFile(true) would reset them on success.
        EXPECT_EQ(s.current, 3);
    }
}

TEST(VariableTextCells, OutsideTheRowsAreEmpty)
{
    VariableTextSettings s;
    s.rows = Rows{{"a", "b"}, {"c"}};
    // Rows may differ in length, so column 1 exists in row 0 but not in row 1. Negative and too
    // large indexes give an empty string, which lets callers pass a counter without checking it
    // first.
    EXPECT_EQ(s.cell(0, 1), QStringLiteral("b"));
    EXPECT_EQ(s.cell(-1, 0), QString());
    EXPECT_EQ(s.cell(0, -1), QString());
    EXPECT_EQ(s.cell(0, 99), QString());
    EXPECT_EQ(s.cell(1, 1), QString());
    EXPECT_EQ(s.cell(2, 0), QString());
}

struct StepCase
{
    const char *name;
    int start, end, increment, current;
    bool forward;
    int expected;
};

class VariableTextSteps : public testing::TestWithParam<StepCase>
{
};

TEST_P(VariableTextSteps, WrapWithinTheSequence)
{
    const StepCase &c = GetParam();
    VariableTextSettings s;
    s.start = c.start;
    s.end = c.end;
    s.increment = c.increment;
    s.current = c.current;
    if (c.forward)
        s.advance();
    else
        s.previous();
    EXPECT_EQ(s.current, c.expected);
}

// Going forward past end restarts at start without carrying the rest: 8 + 3 is above 9, so 2.
// Going back below start lands on start + (whole steps in the range − 1) · step: 0 to 9 holds
// three whole steps of 3, giving 6, and 5 to 14 holds two of 4, giving 9. Steps below 1 count as
// 1. In the last row 2147483640 + 10 does not fit an int, so the comparison must not form that
// sum.
INSTANTIATE_TEST_SUITE_P(
    Steps, VariableTextSteps,
    testing::Values(StepCase{"NextInside", 0, 9, 1, 3, true, 4}, StepCase{"NextPastEnd", 2, 9, 3, 8, true, 2},
                    StepCase{"BackInside", 0, 9, 3, 7, false, 4}, StepCase{"BackFromStartByOne", 0, 9, 1, 0, false, 9},
                    StepCase{"BackFromStartByThree", 0, 9, 3, 0, false, 6},
                    StepCase{"BackFromOffsetStart", 5, 14, 4, 6, false, 9},
                    StepCase{"ZeroStepMovesByOne", 0, 9, 0, 4, true, 5},
                    StepCase{"NegativeStepBacksByOne", 0, 9, -3, 4, false, 3},
                    StepCase{"ZeroStepBackFromStart", 0, 9, 0, 0, false, 9},
                    StepCase{"NoOverflowAtTheTop", 0, 2147483647, 10, 2147483640, true, 0}),
    [](const testing::TestParamInfo<StepCase> &info) { return info.param.name; });

TEST(VariableTextState, ResetUnloadAndResetToStart)
{
    VariableTextSettings s;
    s.fileName = QStringLiteral("/tmp/x.csv");
    s.rows = Rows{{"a"}};
    s.recordCount = 4;
    s.start = 3;
    s.end = 8;
    s.current = 6;
    s.increment = 2;
    s.autoAdvance = true;

    s.resetToStart();
    EXPECT_EQ(s.current, 3);
    s.unload();
    EXPECT_TRUE(s.fileName.isEmpty());
    EXPECT_TRUE(s.rows.isEmpty());
    // unload forgets the file and its rows but leaves the counters alone.
    EXPECT_EQ(s.end, 8);
    s.fileName = QStringLiteral("/tmp/y.csv");
    s.reset();
    EXPECT_TRUE(s.fileName.isEmpty());
    EXPECT_EQ(s.start, 0);
    EXPECT_EQ(s.end, 999);
    EXPECT_EQ(s.current, 0);
    EXPECT_EQ(s.increment, 1);
    EXPECT_FALSE(s.autoAdvance);
    // reset restores the counters and drops the file, yet recordCount keeps its value.
    EXPECT_EQ(s.recordCount, 4);
}

// The shapes read VariableTextCounter; every way current changes on the program-wide settings
// must reach it.
TEST(VariableTextState, TheShapesCounterFollowsTheProgramWideCurrent)
{
    VariableTextSettings &g = GlobalVariableText;
    g.start = 0;
    g.end = 9;
    g.current = 4;
    g.advance();
    EXPECT_EQ(VariableTextCounter, 5);
    g.previous();
    EXPECT_EQ(VariableTextCounter, 4);
    g.start = 2;
    g.resetToStart();
    EXPECT_EQ(VariableTextCounter, 2);
    g.current = 8;
    // Writing current directly does not reach the shapes' counter, so code that does this must
    // call publishCurrent afterwards.
    g.publishCurrent();
    EXPECT_EQ(VariableTextCounter, 8);
    g.reset();
    EXPECT_EQ(VariableTextCounter, 0);

    VariableTextSettings other;
    other.current = 6;
    other.advance();
    // Only the program-wide object publishes; stepping another one leaves the counter as it was.
    EXPECT_EQ(VariableTextCounter, 0);
    g = other;
    // Assigning to the program-wide object publishes too: other went from 6 to 7.
    EXPECT_EQ(VariableTextCounter, 7);
    // This also leaves defaults behind for the tests that run later, since no fixture does it
    // here.
    g = VariableTextSettings();
    EXPECT_EQ(VariableTextCounter, 0);
}

struct CsvCase
{
    const char *name;
    const char *text;
    bool dropEmptyLines;
    const char *expected;
};

class CsvPlaceholders : public testing::TestWithParam<CsvCase>
{
};

TEST_P(CsvPlaceholders, FillFromTheRow)
{
    const CsvCase &c = GetParam();
    VariableTextSettings s;
    // Column 2 is empty on purpose, for the cases that keep or drop empty lines.
    s.rows = Rows{{"A", "B", "", "D"}};
    EXPECT_EQ(csvFieldsOf(s, QString::fromUtf8(c.text), 0, c.dropEmptyLines), QString::fromUtf8(c.expected));
}

// In %0 %%%1 the parts are %0, a space, %% for a percent sign, and %1. All digits after a percent
// belong to the column, so %01 is column 1, and a number too long to read gives ---. When empty
// lines are dropped, one line break goes with the line: the one after it for a first line, the one
// before it for a last line.
INSTANTIATE_TEST_SUITE_P(
    Texts, CsvPlaceholders,
    testing::Values(CsvCase{"TwoFieldsAndAPercent", "%0 %%%1", false, "A %B"},
                    CsvCase{"TrailingPercentVanishes", "100%", false, "100"},
                    CsvCase{"PercentBeforeLetterGivesTheLetter", "%x9", false, "x9"},
                    CsvCase{"DigitsWithoutPercentCopied", "12%3", false, "12D"},
                    CsvCase{"ColumnBeyondTheRowIsEmpty", "<%9>", false, "<>"},
                    CsvCase{"MultiDigitColumn", "%01", false, "B"},
                    CsvCase{"ElevenDigitColumn", "[%12345678901]", false, "[---]"},
                    CsvCase{"EmptyCellKept", "x\n%2\ny", false, "x\n\ny"},
                    CsvCase{"EmptyCellLineDropped", "x\n%2\ny", true, "x\ny"},
                    CsvCase{"EmptyCellFirstLineDropped", "%2\ny", true, "y"},
                    CsvCase{"EmptyCellLastLineDropped", "x\n%2", true, "x"},
                    CsvCase{"FullCellNotDropped", "x\n%0\ny", true, "x\nA\ny"}),
    [](const testing::TestParamInfo<CsvCase> &info) { return info.param.name; });

TEST(CsvPlaceholderRows, ARowNotInTheFileGivesEmptyCells)
{
    VariableTextSettings s;
    s.rows = Rows{{"A"}};
    EXPECT_EQ(csvFieldsOf(s, QStringLiteral("[%0]"), 1, false), QStringLiteral("[]"));
    EXPECT_EQ(csvFieldsOf(s, QStringLiteral("[%0]"), -1, false), QStringLiteral("[]"));
}

struct SerialCase
{
    const char *pattern;
    int value;
    const char *expected;
};

class SerialPatterns : public testing::TestWithParam<SerialCase>
{
};

TEST_P(SerialPatterns, WriteTheNumber)
{
    const SerialCase &c = GetParam();
    EXPECT_EQ(serialNumberOf(QString::fromUtf8(c.pattern), c.value), QString::fromUtf8(c.expected)) << c.pattern;
}

// A 0 right before the digit letters asks for zero filling and adds no width: 0ddd writes 42 as
// 042. In 00ddd the first zero is plain text, so 7 gives 0 and 007. Too long a number keeps its
// last digits, so 12345 in dddd gives 2345. A minus sign takes one of the places: −42 in 0dddd is
// -042. A second group of digit letters makes the pattern invalid.
INSTANTIATE_TEST_SUITE_P(
    Patterns, SerialPatterns,
    testing::Values(SerialCase{"ddd", 42, "42"}, SerialCase{"0ddd", 42, "042"},
                    SerialCase{"'SN-'0dddd", 42, "SN-0042"}, SerialCase{"0hh", 42, "2a"},
                    SerialCase{"0HHHH", 42, "002A"}, SerialCase{"d", 42, "2"},
                    SerialCase{"dd-dd", 42, "bad serial format"}, SerialCase{"d'x'h", 1, "bad serial format"},
                    SerialCase{"00ddd", 7, "0007"}, SerialCase{"A0", 1, "A0"}, SerialCase{"0A", 1, "0A"},
                    SerialCase{"''d", 5, "'5"}, SerialCase{"d'-x", 5, "5-x"}, SerialCase{"", 5, ""},
                    SerialCase{"#dddd#", 12345, "#2345#"}, SerialCase{"0dddd", -42, "-042"}));

class CutSettingCodes : public testing::Test
{
protected:
    CutSettingCodes()
    {
        own.name = QStringLiteral("Own");
        own.subLayers.first().speed = 100;
        own.subLayers.first().maxPower = 55.5f;
        own.subLayers.first().minPower = 10;
        own.subLayers.first().frequency = 20500;
        own.subLayers.first().QPulseWidth = 200;
        own.subLayers.first().numPasses = 3;
        own.subLayers.first().interval = 0.1f;
        own.subLayers.first().zOffset = 2.5f;
        own.dpi = 300;
        // Each layer gets its own speed, so the number written shows which layer a code has
        // picked.
        vectorLayers[0]->subLayers.first().speed = 11;
        vectorLayers[4]->subLayers.first().speed = 44;
        imageLayers[2]->subLayers.first().speed = 222;
        SetDisplayUnits(0);
    }
    ~CutSettingCodes() override
    {
        // Units and device are program-wide, and CurrentDevice may point to a profile local to the
        // test.
        SetDisplayUnits(0);
        CurrentDevice = nullptr;
    }

    TestLayers layers;
    CutSetting own;
};

TEST_F(CutSettingCodes, WriteTheSettingsValues)
{
    const struct
    {
        const char *text;
        const char *expected;
    } cases[] = {
        {"CS", "100 mm/sec"},
        {"s|P|p|M", "100|55.5%|55.5|10%"},
        {"K k", "20.5 kHz 20.5"},
        {"Q n", "200ns 3"},
        {"I Z", "0.1 mm 2.5 mm"},
        {"D d", "300 DPI 300"},
        {"c", "Own"},
        {"C4s c", "44 L4"},
        {"C99s", "11"},
        {"CI2s", "222"},
        {"CIs", "100"},
        {"Cx", "x"},
        {"'Speed' s", "Speed 100"},
        {"''", "'"},
        {"'open", "open"},
        {"ab", "ab"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cutSettingFieldsOf(QString::fromUtf8(c.text), &own), QString::fromUtf8(c.expected)) << c.text;
}

TEST_F(CutSettingCodes, FollowTheDisplayUnits)
{
    SetDisplayUnits(1);
    // 100 mm/sec times 60 gives 6000 mm/min.
    EXPECT_EQ(cutSettingFieldsOf(QStringLiteral("S"), &own), QStringLiteral("6000 mm/min"));
}

TEST_F(CutSettingCodes, DeviceNameParts)
{
    // Without a device the code yields nothing, while the brackets around it are still copied.
    EXPECT_EQ(cutSettingFieldsOf(QStringLiteral("[L]"), &own), QStringLiteral("[]"));
    DeviceProfile device;
    device.DisplayName = QStringLiteral("Workshop");
    CurrentDevice = &device;
    const struct
    {
        const char *text;
        const char *expected;
    } cases[] = {
        {"L", "Workshop"}, {"L4", "shop"}, {"L0,4", "Work"}, {"L2,3", "rks"},
        {"L20", "Workshop"}, {"L6,9", "op"}, {"L,3", "Wor"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cutSettingFieldsOf(QString::fromUtf8(c.text), &own), QString::fromUtf8(c.expected)) << c.text;
}

TEST_F(CutSettingCodes, WithoutASettingOnlyTextRemains)
{
    // The codes for speed and name vanish, but the two spaces around them remain.
    EXPECT_EQ(cutSettingFieldsOf(QStringLiteral("a S c"), nullptr), QStringLiteral("a  "));
}

// The formatters are installed for real: a text shape evaluates through them.
TEST(VariableTextShapes, EvaluateThroughTheInstalledFormatters)
{
    GlobalVariableText.rows = Rows{{"zero"}, {"one", "uno"}};
    GlobalVariableText.current = 1;
    // Needed because current was written directly; the shape would otherwise evaluate with the old
    // counter.
    GlobalVariableText.publishCurrent();
    TextShape text;
    text.setText(QStringLiteral("%0/%1"));
    text.evalType = 2;
    ShowEvaluatedVariableText = true;
    EXPECT_EQ(text.evaluatedText(), QStringLiteral("one/uno"));
    // Type 2 fills columns from the current row, and type 3 writes a serial number from the
    // counter plus the shape's offset: 1 + 41 = 42, written as 042.
    text.evalType = 3;
    text.setText(QStringLiteral("0ddd"));
    text.variableOffset = 41;
    EXPECT_EQ(text.evaluatedText(), QStringLiteral("042"));
    ShowEvaluatedVariableText = false;
    // With the switch off the shape shows its pattern unchanged.
    EXPECT_EQ(text.evaluatedText(), QStringLiteral("0ddd"));
    GlobalVariableText = VariableTextSettings();
}

class VariableTextElement : public DataFiles
{
protected:
    static bool read(VariableTextSettings &s, const QString &xml)
    {
        QXmlStreamReader r(xml);
        // readXml expects the reader to stand on the opening element already.
        r.readNextStartElement();
        return s.readXml(r);
    }
};

TEST_F(VariableTextElement, WritesCountersThenTheFileNameWhenThereIsOne)
{
    VariableTextSettings s;
    s.start = 1;
    s.end = 20;
    s.current = 4;
    s.increment = 3;
    s.autoAdvance = true;
    QString xml;
    {
        QXmlStreamWriter w(&xml);
        // writeXml writes only the children, so the surrounding element is opened and closed here.
        w.writeStartElement(QStringLiteral("VariableText"));
        EXPECT_TRUE(s.writeXml(w));
        w.writeEndElement();
    }
    // No file is named in these settings, so there is no Filename element. The order of the
    // elements is part of what is checked.
    EXPECT_EQ(xml, QStringLiteral("<VariableText><Start Value=\"1\"/><End Value=\"20\"/><Current Value=\"4\"/>"
                                  "<Increment Value=\"3\"/><AutoAdvance Value=\"1\"/></VariableText>"));

    VariableTextSettings back;
    ASSERT_TRUE(read(back, xml));
    EXPECT_EQ(back.start, 1);
    EXPECT_EQ(back.end, 20);
    EXPECT_EQ(back.current, 4);
    EXPECT_EQ(back.increment, 3);
    EXPECT_TRUE(back.autoAdvance);
}

TEST_F(VariableTextElement, AFileThatLoadsReplacesTheStoredCounters)
{
    const QString csv = write("rows.csv", "a\nb\nc\n");
    VariableTextSettings s;
    ASSERT_TRUE(read(s, QStringLiteral("<VariableText><Current Value=\"7\"/><End Value=\"50\"/>"
                                       "<Filename Value=\"%1\"/></VariableText>")
                            .arg(csv)));
    // Loading the named file resets the counters, so the stored 7 and 50 give way to 0 and 2, the
    // last index of three rows.
    EXPECT_EQ(s.current, 0);
    EXPECT_EQ(s.end, 2);
    EXPECT_EQ(s.fileName, csv);
}

TEST_F(VariableTextElement, AStepBelowOneIsReadAsOne)
{
    for (const char *value : {"0", "-4"}) {
        VariableTextSettings s;
        ASSERT_TRUE(read(s, QStringLiteral("<VariableText><Increment Value=\"%1\"/></VariableText>")
                                .arg(QLatin1String(value))));
        // A step of 0 or less would never move the sequence forward, so it is corrected while
        // reading.
        EXPECT_EQ(s.increment, 1) << value;
    }
}

TEST_F(VariableTextElement, OnlyAValueAttributeCounts)
{
    VariableTextSettings s;
    ASSERT_TRUE(read(s, QStringLiteral("<VariableText><Start Other=\"5\" Value=\"6\"/><End/>"
                                       "<Current Value=\"x\"/><Unknown Value=\"3\"/></VariableText>")));
    // Value="6" is not taken because another attribute stands before it. An element without
    // attributes, text that is no number, and an unknown element also leave the defaults, and the
    // read still succeeds.
    EXPECT_EQ(s.start, 0);
    EXPECT_EQ(s.end, 999);
    EXPECT_EQ(s.current, 0);
}

} // namespace
