#include "DisplayUnits.h"
#include "GCodeBlocks.h"

#include <gtest/gtest.h>

namespace {

struct UnitsGuard
{
    explicit UnitsGuard(int index) { SetDisplayUnits(index); }
    ~UnitsGuard() { SetDisplayUnits(0); }
};

GCodeBlocks blocksWith(const QMap<QString, QString> &defaults)
{
    GCodeBlocks blocks;
    blocks.SetSyntaxOptions(QLatin1Char(';'), QChar(), false);
    blocks.SetBlocks(defaults, {});
    return blocks;
}

void setValue(GCodeValues &values, int id, float v)
{
    values[id].value = v;
    values[id].set = true;
}

QByteArray build(GCodeBlocks &blocks, const char *name, GCodeValues &values,
                 bool immediate = false)
{
    QByteArray out;
    EXPECT_TRUE(blocks.BuildCommand(QLatin1String(name), out, values, immediate)) << name;
    return out;
}

} // namespace

TEST(GCodeBlocks, OptionalWordsAreWrittenOnlyWhenChanged)
{
    UnitsGuard units(0);
    GCodeBlocks blocks = blocksWith({{"move", "G1 [X]{x}[Y]{y}"}});
    GCodeValues values = MakeGCodeValues();
    setValue(values, GCodeVar::X, 10);
    setValue(values, GCodeVar::Y, 20);
    EXPECT_EQ(build(blocks, "move", values), QByteArray("G1 X10Y20\n"));
    EXPECT_EQ(build(blocks, "move", values), QByteArray("G1 \n"));
    setValue(values, GCodeVar::Y, 25.5f);
    EXPECT_EQ(build(blocks, "move", values), QByteArray("G1 Y25.5\n"));
    // Immediate expansions write every word, unset ones as 0.
    GCodeValues fresh = MakeGCodeValues();
    EXPECT_EQ(build(blocks, "move", fresh, true), QByteArray("G1 X0Y0\n"));
}

TEST(GCodeBlocks, ChangedOnlyLineVanishesWithItsLineBreak)
{
    UnitsGuard units(0);
    GCodeBlocks blocks = blocksWith({{"b", "M3\nG0 X{*x} Y{*y}\nM5"}});
    GCodeValues values = MakeGCodeValues();
    setValue(values, GCodeVar::X, 1);
    setValue(values, GCodeVar::Y, 2);
    EXPECT_EQ(build(blocks, "b", values), QByteArray("M3\nG0 X1 Y2\nM5\n"));
    EXPECT_EQ(build(blocks, "b", values), QByteArray("M3\nM5\n"));
    values[GCodeVar::X].forced = true;
    values[GCodeVar::X].forcedValue = 7;
    EXPECT_EQ(build(blocks, "b", values), QByteArray("M3\nG0 X7 Y2\nM5\n"));
}

TEST(GCodeBlocks, WindowsLineEndsDropWithTheirLine)
{
    UnitsGuard units(0);
    GCodeBlocks blocks = blocksWith({{"b", "G0 X{*x}\r\nM5\r\n[X]{x"}, {"c", "G0 X{*x}\r\n  M5"}});
    EXPECT_FALSE(blocks.blocks.contains("b"));
    GCodeBlock broken = blocks.Parse("G0\r\nG1 [X]{x");
    EXPECT_EQ(broken.errorLine, 2);
    GCodeValues values = MakeGCodeValues();
    setValue(values, GCodeVar::X, 1);
    EXPECT_EQ(build(blocks, "c", values), QByteArray("G0 X1\r\n  M5\n"));
    EXPECT_EQ(build(blocks, "c", values), QByteArray("M5\n"));
}

TEST(GCodeBlocks, ModeMarkersAndAutomaticRestore)
{
    UnitsGuard units(0);
    GCodeBlocks blocks = blocksWith({{"rel", "|REL|\nG0 Z{z}"}, {"lit", "G91"},
                                     {"next", "G0 X{x}"}});
    GCodeValues values = MakeGCodeValues();
    values[GCodeVar::AbsoluteMode].value = 1.0f;
    values[GCodeVar::AbsoluteMode].set = true;
    setValue(values, GCodeVar::Z, 5);
    EXPECT_EQ(build(blocks, "rel", values), QByteArray("G91\nG0 Z5\nG90\n"));

    // A literal G91 leaves the controller relative; the next block restores the job's mode.
    EXPECT_EQ(build(blocks, "lit", values), QByteArray("G91\n"));
    EXPECT_FALSE(blocks.currentAbsolute);
    setValue(values, GCodeVar::X, 3);
    EXPECT_EQ(build(blocks, "next", values), QByteArray("G90;Restore absolute mode\nG0 X3\n"));
    EXPECT_TRUE(blocks.currentAbsolute);
}

TEST(GCodeBlocks, HexEscapeIsOneRawByte)
{
    GCodeBlocks blocks = blocksWith({{"abort", "\\x18"}, {"jogcancel", "\\x85"}});
    GCodeValues values = MakeGCodeValues();
    EXPECT_EQ(build(blocks, "abort", values), QByteArray("\x18\n"));
    // Real-time bytes above 0x7f must reach the controller as themselves, not as UTF-8.
    EXPECT_EQ(build(blocks, "jogcancel", values), QByteArray("\x85\n"));
}

struct ParseErrorCase
{
    const char *name;
    const char *text;
    const char *message; // with line and column filled in, or a prefix
    int line;
    int column;
};

class GCodeParseErrors : public ::testing::TestWithParam<ParseErrorCase>
{
};

TEST_P(GCodeParseErrors, RefusedWithPosition)
{
    const ParseErrorCase &c = GetParam();
    GCodeBlocks blocks;
    const GCodeBlock block = blocks.Parse(QString::fromUtf8(c.text));
    EXPECT_FALSE(block.valid);
    EXPECT_TRUE(block.error.startsWith(QString::fromUtf8(c.message))) << block.error.toStdString();
    EXPECT_EQ(block.errorLine, c.line);
    EXPECT_EQ(block.errorColumn, c.column);

    // Such a block is never defined, so nothing of it is ever expanded.
    blocks.SetBlocks({{"b", QString::fromUtf8(c.text)}}, {});
    EXPECT_FALSE(blocks.allValid);
    EXPECT_TRUE(blocks.errors.contains("b"));
    QByteArray out;
    GCodeValues values = MakeGCodeValues();
    EXPECT_FALSE(blocks.BuildCommand("b", out, values, false));
    EXPECT_TRUE(out.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Templates, GCodeParseErrors,
    ::testing::Values(
        ParseErrorCase{"ShortHex", "\\x1", "Malformed hex code entry @ Line 1, Column 1", 1, 1},
        ParseErrorCase{"BadHex", "\\xZZ", "Invalid hex value @ Line 1, Column 1", 1, 1},
        ParseErrorCase{"HexBlankDigit", "G0\n\\x 1", "Invalid hex value @ Line 2, Column 1", 2, 1},
        ParseErrorCase{"UpperVariable", "X{X}", "Invalid variable character @ Line 1, Column 3", 1, 3},
        ParseErrorCase{"TwoLetterCommand", "[XY]{x}",
                       "Commands may only be 1 character @ Line 1, Column 3", 1, 3},
        ParseErrorCase{"VariableInsideCommand", "[X{x}]",
                       "Failed to close optional command @ Line 1, Column 3", 1, 3},
        ParseErrorCase{"DigitInCommand", "G1 [1]{x}",
                       "Invalid command character @ Line 1, Column 5", 1, 5},
        ParseErrorCase{"UnclosedVariable", "G1 {speed", "Failed to escape variable: {speed", 1, 4},
        ParseErrorCase{"UnknownVariable", "M3\nG1 S{pwr}", "Unknown variable provided: {pwr}", 2, 5},
        ParseErrorCase{"UnclosedCommand", "G1 [X", "Failed to escape command: X", 1, 4},
        ParseErrorCase{"BadMode", "G0\n  |FOO|", "Invalid mode specified @ Line 2, Column 3", 2, 3},
        ParseErrorCase{"EmptyMode", "||", "Invalid mode specified @ Line 1, Column 1", 1, 1}),
    [](const ::testing::TestParamInfo<ParseErrorCase> &info) { return info.param.name; });

TEST(GCodeBlocks, SpeedIsPerMinuteAndDecimalsFollowUnits)
{
    UnitsGuard units(0);
    GCodeBlocks blocks = blocksWith({{"b", "G1 S{s} P{power}"}, {"c", "G0 X{x} F{speed}"}});
    GCodeValues values = MakeGCodeValues();
    setValue(values, GCodeVar::Speed, 10);
    setValue(values, GCodeVar::Power, 12.34f);
    // "s" is the speed, not the power.
    EXPECT_EQ(build(blocks, "b", values), QByteArray("G1 S600 P12.3\n"));

    QByteArray out;
    EXPECT_TRUE(blocks.SetMode(4, out, values));
    EXPECT_EQ(out, QByteArray("G20;Restore imperial mode\n"));
    EXPECT_EQ(blocks.coordinateDecimals, 4);
    setValue(values, GCodeVar::X, 1.23456f);
    setValue(values, GCodeVar::Speed, 1.23456f);
    EXPECT_EQ(build(blocks, "c", values), QByteArray("G0 X1.2346 F74.074\n"));
}

TEST(GCodeBlocks, InchUnitsScaleLengthsOnly)
{
    UnitsGuard units(3);
    GCodeBlocks blocks = blocksWith({{"b", "G0 X{x}\nG4 P{dwell}\nT{tool}"}});
    GCodeValues values = MakeGCodeValues();
    setValue(values, GCodeVar::X, 25.4f);
    setValue(values, GCodeVar::Dwell, 500);
    setValue(values, GCodeVar::Tool, 2);
    EXPECT_EQ(build(blocks, "b", values), QByteArray("G0 X1\nG4 P500\nT2\n"));
}

TEST(GCodeBlocks, CommentsAndSuppression)
{
    GCodeBlocks blocks;
    blocks.SetSyntaxOptions(QLatin1Char(';'), QChar(), true);
    blocks.SetBlocks({{"b", "G0 ;go"}, {"p", "G0 (paren)"}}, {});
    GCodeValues values = MakeGCodeValues();
    EXPECT_EQ(build(blocks, "b", values), QByteArray("G0 \n"));
    EXPECT_EQ(build(blocks, "p", values), QByteArray("G0 \n"));
    QByteArray out;
    blocks.SetMode(1, out, values);
    EXPECT_EQ(out, QByteArray("G90\n"));

    blocks.SetSyntaxOptions(QLatin1Char('('), QLatin1Char(')'), false);
    EXPECT_EQ(blocks.Comment(QStringLiteral("hi")), QByteArray("(hi)\n"));
    blocks.SetSyntaxOptions(QLatin1Char('!'), QChar(), false);
    blocks.SetBlocks({{"b", "G0 !note {not a variable"}}, {});
    EXPECT_TRUE(blocks.allValid);
    EXPECT_EQ(build(blocks, "b", values), QByteArray("G0 !note {not a variable\n"));
}

TEST(GCodeBlocks, EmptyBlocksAndFallback)
{
    GCodeBlocks blocks = blocksWith({{"raster", ""}, {"move_cut", "G1 X{x}"}, {"pause", ""}});
    GCodeValues values = MakeGCodeValues();
    setValue(values, GCodeVar::X, 4);
    EXPECT_EQ(build(blocks, "raster", values), QByteArray("G1 X4\n"));
    EXPECT_EQ(build(blocks, "pause", values), QByteArray());
    EXPECT_FALSE(blocks.HasCommand("pause"));
    EXPECT_TRUE(blocks.HasCommand("move_cut"));
    QByteArray out;
    EXPECT_FALSE(blocks.BuildCommand("home", out, values, false));
}

TEST(GCodeBlocks, OverridesReplaceDefaultsOnlyForKnownNames)
{
    GCodeBlocks blocks;
    blocks.SetBlocks({{"home", "G28"}, {"end_cmd", "M2"}}, {{"home", "G28.2"}, {"extra", "M0"}});
    GCodeBlock home;
    ASSERT_TRUE(blocks.Block("home", home));
    EXPECT_EQ(home.text, QStringLiteral("G28.2"));
    EXPECT_EQ(home.defaultText, QStringLiteral("G28"));
    EXPECT_FALSE(blocks.blocks.contains("extra"));
}

TEST(GCodeBlocks, CatalogueHidesInternalBlocks)
{
    GCodeBlocks blocks;
    EXPECT_EQ(blocks.blockNames.size(), 22);
    EXPECT_EQ(blocks.blockNames.at(9), QStringLiteral("dwell"));
    EXPECT_FALSE(blocks.blockInfo.contains("probe_z"));
    EXPECT_FALSE(blocks.blockInfo.contains("tool_change"));
    EXPECT_EQ(blocks.blockInfo.value("home").first, QStringLiteral("Home"));
}

namespace {
struct BlockNumberCase
{
    float x;
    int decimals;
    const char *text;
};
} // namespace

TEST(GCodeBlocks, FormatNumber)
{
    const BlockNumberCase cases[] = {
        {12.5f, 3, "12.5"}, {0.05f, 3, "0.05"}, {3.0f, 3, "3"}, {2.9996f, 3, "3"},
        {-1.25f, 3, "-1.25"}, {2.5f, 0, "3"}, {-0.0001f, 3, "-0"}, {0.0f, 3, "0"},
        {-2.9996f, 3, "-3"}, {1000.001f, 3, "1000.001"}, {123456.0f, 2, "123456"},
    };
    for (const BlockNumberCase &c : cases)
        EXPECT_EQ(GCodeBlocks::FormatNumber(c.x, c.decimals), QLatin1String(c.text))
            << c.x << " " << c.decimals;
    // Nothing a controller cannot parse, whatever the input.
    EXPECT_EQ(GCodeBlocks::FormatNumber(std::numeric_limits<float>::quiet_NaN(), 3), "0");
    EXPECT_EQ(GCodeBlocks::FormatNumber(std::numeric_limits<float>::infinity(), 3), "0");
    EXPECT_FALSE(GCodeBlocks::FormatNumber(1e30f, 3).contains('e'));
}

TEST(GCodeBlocks, ResetValuesClearsModalState)
{
    GCodeBlocks blocks = blocksWith({{"m", "G1 [X]{x}"}});
    GCodeValues values = MakeGCodeValues();
    setValue(values, GCodeVar::X, 5);
    build(blocks, "m", values);
    GCodeBlocks::ResetValues(values);
    EXPECT_FALSE(values[GCodeVar::X].set);
    EXPECT_FALSE(values[GCodeVar::X].written);
    setValue(values, GCodeVar::X, 5);
    EXPECT_EQ(build(blocks, "m", values), QByteArray("G1 X5\n"));
    EXPECT_FLOAT_EQ(blocks.Round(1.23456f, false), 1.235f);
}
