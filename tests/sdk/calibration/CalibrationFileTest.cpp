// The calibration file: the binary layout the writer makes and the reader takes back, the
// text layout's rules, the refusal of damaged or hostile files, and the point exchange with
// callers' buffers.
#include "ScratchFolder.h"
#include "UcfBytes.h"

#include "LenPar.h"
#include "MvkCal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using ucftest::get;
using ucftest::put;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A set whose every member the readers can take differs from the defaults, so a test sees
// which ones a load changed.
tagLenPar markedSet()
{
    tagLenPar par;
    par.fieldSize = 150.0;
    par.valSize = 140.0;
    par.resolution = 100000;
    // The derived members agree with the resolution of 100000: the centre is its half, and
    // barrelNorm is its square, 1e10.
    par.centre = 50000;
    par.barrelNorm = 1e10;
    par.xyFlip = par.xInvert = par.yInvert = 1;
    par.calPar.lenXYFlip = par.calPar.lenXInvert = par.calPar.lenYInvert = 1;
    par.calPar.lineCount = 7;
    par.calPar.grid = 5;
    par.calPar.pt9.gainX = 3.0;
    par.lineXT[0] = 42.0;
    // One empty grid is enough, since the tests look at the number of grids to see whether a load
    // dropped them.
    par.calPar.grids.resize(1);
    return par;
}

// Covers the members that markedSet changes, not the whole set. The nine-point block is compared
// byte by byte, while of the line tables only the first lineXT entry counts, and of the grids only
// their number. A member added to markedSet has to be added here too, or a refused load could
// change it unnoticed.
bool sameSet(const tagLenPar &a, const tagLenPar &b)
{
    return a.fieldSize == b.fieldSize && a.valSize == b.valSize && a.resolution == b.resolution &&
           a.centre == b.centre && a.barrelNorm == b.barrelNorm && a.xyFlip == b.xyFlip && a.xInvert == b.xInvert &&
           a.yInvert == b.yInvert && a.calPar.lenXYFlip == b.calPar.lenXYFlip &&
           a.calPar.lenXInvert == b.calPar.lenXInvert && a.calPar.lenYInvert == b.calPar.lenYInvert &&
           a.calPar.lineCount == b.calPar.lineCount && a.calPar.grid == b.calPar.grid &&
           std::memcmp(&a.calPar.pt9, &b.calPar.pt9, sizeof a.calPar.pt9) == 0 && a.lineXT[0] == b.lineXT[0] &&
           a.calPar.grids.size() == b.calPar.grids.size();
}

class CalibrationFile : public testing::Test
{
protected:
    // The bytes saveUcf writes for a default set.
    std::string defaultFile()
    {
        tagLenPar par;
        const std::string path = m_dir.file("default.ucf");
        EXPECT_TRUE(m_cal.saveUcf(path.c_str(), par));
        return ScratchFolder::read(path);
    }

    ScratchFolder m_dir;
    MvkCal m_cal;
};

TEST_F(CalibrationFile, DefaultSetWritesTheBinaryLayout)
{
    tagLenPar par;
    const std::string path = m_dir.file("out.ucf");
    ASSERT_TRUE(m_cal.saveUcf(path.c_str(), par));
    const std::string bytes = ScratchFolder::read(path);
    ASSERT_EQ(bytes.size(), 4772u); // 4100 + 21 line entries of 32 bytes, no grids
    // The explicit length of 8 keeps the zero byte at index 7 in the comparison. That byte follows
    // the seven letters of the magic and is the one the load table below changes as the version.
    EXPECT_EQ(bytes.substr(0, 8), std::string("MVKCLDT\0", 8));
    // The header is packed: the doubles at 10, 18 and 26 lie on no multiple of 8, so they have to
    // be read by byte offset and not through a struct laid over the file. Field size, value size,
    // line count and resolution are at 10, 18, 34 and 38.
    EXPECT_EQ(get<double>(bytes, 10), 100.0);
    EXPECT_EQ(get<double>(bytes, 18), 80.0);
    EXPECT_EQ(get<double>(bytes, 26), 0.0);
    EXPECT_EQ(get<std::int32_t>(bytes, 34), 21);
    EXPECT_EQ(get<std::int32_t>(bytes, 38), 65535);
    EXPECT_EQ(get<double>(bytes, 54), 4.0);
    EXPECT_EQ(std::memcmp(bytes.data() + 256, &par.calPar.pt9, 600), 0); // the fitted block
    EXPECT_EQ(get<std::int32_t>(bytes, 4096), 0);
    // The last header value is the double at 54, which ends at 62. From there to the fitted block
    // at 256 are 194 bytes.
    EXPECT_EQ(bytes.substr(62, 194), std::string(194, '\0')) << "the gap after the header is zero";
}

TEST_F(CalibrationFile, FlagWordsHoldTheBoxFlagLowAndTheFileFlagAbove)
{
    tagLenPar par;
    par.xyFlip = 1;
    par.calPar.lenXInvert = 1;
    par.yInvert = 1;
    par.calPar.lenYInvert = 1;
    const std::string path = m_dir.file("flags.ucf");
    ASSERT_TRUE(m_cal.saveUcf(path.c_str(), par));
    const std::string bytes = ScratchFolder::read(path);
    // The three words cover the three mixtures: box flag alone gives 0x001, file flag alone 0x100,
    // and both give 1 + 0x100 = 0x101. Loading has to take them apart again, so that neither flag
    // leaks into the other.
    EXPECT_EQ(get<std::int32_t>(bytes, 42), 0x001);
    EXPECT_EQ(get<std::int32_t>(bytes, 46), 0x100);
    EXPECT_EQ(get<std::int32_t>(bytes, 50), 0x101);

    tagLenPar back;
    ASSERT_TRUE(m_cal.loadUcf(path.c_str(), back));
    EXPECT_EQ(back.xyFlip, 1);
    EXPECT_EQ(back.calPar.lenXYFlip, 0);
    EXPECT_EQ(back.xInvert, 0);
    EXPECT_EQ(back.calPar.lenXInvert, 1);
    EXPECT_EQ(back.yInvert, 1);
    EXPECT_EQ(back.calPar.lenYInvert, 1);
}

TEST_F(CalibrationFile, GridsAndLineEntriesRoundTrip)
{
    tagLenPar par;
    par.calPar.lineCount = 3;
    for (int i = 0; i < 3; ++i) {
        par.lineXT[i] = i + 0.5;
        par.lineYT[i] = -i;
        par.lineXA[i] = 10.0 * i;
        par.lineYA[i] = 0.25 * i;
    }
    StackData grid;
    grid.gridSize = 2;
    grid.flag = 0;
    // All sixteen numbers differ, so a reader that swapped two members or two points would be
    // caught by the last one, 16.
    grid.points = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    par.calPar.grids = {grid, grid};
    par.calPar.grids[1].flag = 7;
    const std::string path = m_dir.file("grids.ucf");
    ASSERT_TRUE(m_cal.saveUcf(path.c_str(), par));
    const std::string bytes = ScratchFolder::read(path);
    EXPECT_EQ(get<std::int32_t>(bytes, 60000), 2);
    EXPECT_EQ(get<std::int32_t>(bytes, 60004), 2);
    // A grid record is 8 bytes of size and flag, then 16 bytes for each point, which is four
    // floats. Two grids of 2 × 2 points give 64000 + 2 * (8 + 64) = 64144 bytes. The line entries
    // end far earlier, at 4100 + 3 * 32 = 4196, so the file is stretched to reach the fixed place
    // of the grids.
    EXPECT_EQ(bytes.size(), 64000u + 2 * (8 + 4 * 16));

    tagLenPar back;
    ASSERT_TRUE(m_cal.loadUcf(path.c_str(), back));
    ASSERT_EQ(back.calPar.grids.size(), 2u);
    EXPECT_EQ(back.calPar.grids[0].gridSize, 2);
    EXPECT_EQ(back.calPar.grids[0].flag, 0);
    EXPECT_EQ(back.calPar.grids[1].flag, 7);
    ASSERT_EQ(back.calPar.grids[1].points.size(), 4u);
    EXPECT_EQ(back.calPar.grids[1].points[3].actualY, 16.0f);
    EXPECT_EQ(back.lineXT[2], 2.5);
    EXPECT_EQ(back.lineYT[2], -2.0);
    EXPECT_EQ(back.lineXA[1], 10.0);
    EXPECT_EQ(back.lineYA[2], 0.5);
    EXPECT_EQ(back.calPar.lineCount, 3);
}

// One binary file changed in one place, loaded over a set whose members all differ from the
// defaults.
struct BinaryLoadCase
{
    const char *name;
    // Changes the bytes of a default file in place. It may also shorten or lengthen them.
    std::function<void(std::string &)> edit;
    bool loaded;
    // May be null when only the answer of the load matters. It is not called for a refused file,
    // which is instead compared with the set from before the load.
    std::function<void(const tagLenPar &)> check;
};

TEST_F(CalibrationFile, BinaryLoadTable)
{
    const BinaryLoadCase cases[] = {
        {"version '3' is refused", [](std::string &b) { b[7] = '3'; }, false, nullptr},
        {"any other version byte is taken", [](std::string &b) { b[7] = '4'; }, true, nullptr},
        {"resolution below 65535 is raised",
         [](std::string &b) { put<std::int32_t>(b, 38, 4096); }, true,
         [](const tagLenPar &p) {
             // The 4096 in the file is replaced before anything is derived from it: centre and
             // barrelNorm follow from 65535, not from 4096. The centre is half the resolution
             // rounded up, so 32767.5 becomes 32768.
             EXPECT_EQ(p.resolution, 65535);
             EXPECT_EQ(p.centre, 32768);
             EXPECT_EQ(p.barrelNorm, 65535.0 * 65535.0);
         }},
        {"a larger resolution derives its centre",
         [](std::string &b) { put<std::int32_t>(b, 38, 1048575); }, true,
         [](const tagLenPar &p) {
             EXPECT_EQ(p.resolution, 1048575);
             EXPECT_EQ(p.centre, 524288);
         }},
        {"a field size of 0.5 keeps the caller's",
         [](std::string &b) { put<double>(b, 10, 0.5); }, true,
         [](const tagLenPar &p) {
             // The 150 is the caller's mark, while the 80 comes from the file: one size that is
             // not taken does not stop the other from being read.
             EXPECT_EQ(p.fieldSize, 150.0);
             EXPECT_EQ(p.valSize, 80.0);
         }},
        {"a value size of 1.0 keeps the caller's",
         [](std::string &b) { put<double>(b, 18, 1.0); }, true,
         [](const tagLenPar &p) { EXPECT_EQ(p.valSize, 140.0); }},
        {"a file ending inside the header keeps what lies beyond and clears the flags",
         [](std::string &b) { b.resize(42); }, true,
         [](const tagLenPar &p) {
             // The 42 bytes end right after the resolution at 38, so the sizes and the line count
             // come from the file. The first flag word would start at 42. Flags and grids are
             // reset even though the file holds none, while the nine-point block and the grid
             // number keep the caller's marks.
             EXPECT_EQ(p.fieldSize, 100.0);
             EXPECT_EQ(p.calPar.lineCount, 21);
             EXPECT_EQ(p.xyFlip, 0);
             EXPECT_EQ(p.calPar.lenXYFlip, 0);
             EXPECT_EQ(p.yInvert, 0);
             EXPECT_EQ(p.calPar.lenYInvert, 0);
             EXPECT_EQ(p.calPar.pt9.gainX, 3.0);
             EXPECT_EQ(p.calPar.grid, 5);
             EXPECT_TRUE(p.calPar.grids.empty());
         }},
        {"a file of the magic alone is loaded",
         [](std::string &b) { b.resize(7); }, true,
         [](const tagLenPar &p) { EXPECT_EQ(p.resolution, 100000); }},
        {"an infinite field size is refused",
         [](std::string &b) { put<double>(b, 10, std::numeric_limits<double>::infinity()); }, false, nullptr},
        {"a NaN value size is refused", [](std::string &b) { put<double>(b, 18, kNaN); }, false, nullptr},
        {"a NaN in the nine-point block is refused", [](std::string &b) { put<double>(b, 256 + 288, kNaN); }, false,
         nullptr},
        {"a NaN point of the nine is refused",
         [](std::string &b) { put<float>(b, 256 + 4, std::numeric_limits<float>::infinity()); }, false, nullptr},
        {"a NaN line entry is refused", [](std::string &b) { put<double>(b, 4100 + 32 * 20 + 24, kNaN); }, false,
         nullptr},
        {"a resolution of 2^31 - 1 is refused",
         [](std::string &b) { put<std::int32_t>(b, 38, std::numeric_limits<std::int32_t>::max()); }, false,
         nullptr},
        {"a grid count of 0 means no grids",
         [](std::string &b) { put<std::int32_t>(b, 60000, 0); }, true,
         [](const tagLenPar &p) { EXPECT_TRUE(p.calPar.grids.empty()); }},
        {"a negative grid size is refused",
         [](std::string &b) {
             // The default file ends at 4772, so this edit also makes it reach the grid area. The
             // grid count stands at 60000, and the first record starts at 64000 with its size,
             // followed by its flag at 64004.
             put<std::int32_t>(b, 60000, 1);
             put<std::int32_t>(b, 64000, -3);
         },
         false, nullptr},
        {"grid points past the end of the file are refused",
         [](std::string &b) {
             // After the three writes the file ends at 64008, just behind the head of the record,
             // so none of the 1000 * 1000 points is there.
             put<std::int32_t>(b, 60000, 1);
             put<std::int32_t>(b, 64000, 1000); // 16 MB of points the file does not hold
             put<std::int32_t>(b, 64004, 1);
         },
         false, nullptr},
        {"a grid record cut short is refused",
         [](std::string &b) {
             put<std::int32_t>(b, 60000, 1);
             put<std::int32_t>(b, 64000, 2);
             put<std::int32_t>(b, 64004, 1);
             // A size of 2 asks for four points, up to 64072. The file stops after three, at
             // 64056.
             b.resize(64008 + 3 * 16);
         },
         false, nullptr},
        {"more grids than the cap are refused",
         [](std::string &b) { put<std::int32_t>(b, 60000, 1000000); }, false, nullptr},
        {"a NaN grid point is refused",
         [](std::string &b) {
             put<std::int32_t>(b, 60000, 1);
             put<std::int32_t>(b, 64000, 2);
             put<std::int32_t>(b, 64004, 1);
             b.resize(64008 + 4 * 16);
             // This is the last of the four points, and byte 8 within it is the third float,
             // actualX. The record is complete otherwise, so the NaN alone is the ground for
             // refusal.
             put<float>(b, 64008 + 3 * 16 + 8, std::numeric_limits<float>::quiet_NaN());
         },
         false, nullptr},
        {"a well-formed grid record is taken",
         [](std::string &b) {
             put<std::int32_t>(b, 60000, 1);
             put<std::int32_t>(b, 64000, 2);
             put<std::int32_t>(b, 64004, 0);
             b.resize(64008 + 4 * 16);
             // The resize fills the points with zeros, and 9.5 then goes into the first float of
             // the last point, which is setX.
             put<float>(b, 64008 + 3 * 16, 9.5f);
         },
         true,
         [](const tagLenPar &p) {
             // A failed ASSERT leaves only this lambda, but that is enough to keep the lines below
             // from indexing an empty vector.
             ASSERT_EQ(p.calPar.grids.size(), 1u);
             EXPECT_EQ(p.calPar.grids[0].flag, 0);
             EXPECT_EQ(p.calPar.grids[0].points[3].setX, 9.5f);
         }},
    };
    // The default file is written once and copied for each case, so the edits of one case do not
    // carry over into the next.
    const std::string base = defaultFile();
    for (const BinaryLoadCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = base;
        c.edit(bytes);
        const std::string path = m_dir.write("case.ucf", bytes);
        tagLenPar par = markedSet();
        const tagLenPar before = par;
        EXPECT_EQ(m_cal.loadUcf(path.c_str(), par), c.loaded);
        // Loading is all or nothing: damage found late, such as in the last grid point, must leave
        // the caller's set as it was. A reader that filled par while still checking would fail
        // here.
        if (!c.loaded)
            EXPECT_TRUE(sameSet(par, before)) << "a refused file changed the set";
        else if (c.check)
            c.check(par);
    }
}

TEST_F(CalibrationFile, LineCountAboveTheTableReadsAndWritesAHundredEntries)
{
    tagLenPar par;
    par.calPar.lineCount = 150;
    for (int i = 0; i < 100; ++i)
        par.lineXT[i] = i;
    const std::string path = m_dir.file("lines.ucf");
    ASSERT_TRUE(m_cal.saveUcf(path.c_str(), par));
    std::string bytes = ScratchFolder::read(path);
    // The entries stop at a hundred although the count says 150, which gives 4100 + 3200 = 7300
    // bytes.
    EXPECT_EQ(bytes.size(), 4100u + 32 * 100);
    // Bytes past the hundredth entry are not line entries.
    put<double>(bytes, 4100 + 32 * 100, 777.0);
    m_dir.write("lines.ucf", bytes);
    tagLenPar back;
    ASSERT_TRUE(m_cal.loadUcf(path.c_str(), back));
    // The count comes back as stored and is not cut to 100. It is therefore no bound for a loop
    // over the line tables, which get just a hundred entries from the file.
    EXPECT_EQ(back.calPar.lineCount, 150);
    EXPECT_EQ(back.lineXT[99], 99.0);
}

TEST_F(CalibrationFile, MissingAndOversizedFilesAreRefused)
{
    tagLenPar par = markedSet();
    const tagLenPar before = par;
    EXPECT_FALSE(m_cal.loadUcf(m_dir.file("none.ucf").c_str(), par));
    EXPECT_FALSE(m_cal.loadUcf(nullptr, par));
    std::string big = defaultFile();
    // The front is a well-formed default file and the added bytes are zero, which reads as no
    // grids, so the length of 40 MiB alone is what gets it refused.
    big.resize(40u * 1024u * 1024u, '\0');
    const std::string path = m_dir.write("big.ucf", big);
    EXPECT_FALSE(m_cal.loadUcf(path.c_str(), par));
    EXPECT_TRUE(sameSet(par, before));
}

TEST_F(CalibrationFile, SaveFailsOnlyWhenTheFileCannotBeCreated)
{
    tagLenPar par;
    // Saving does not make the folders of the path, so a path through folders that do not exist
    // fails.
    EXPECT_FALSE(m_cal.saveUcf(m_dir.file("no/such/folder.ucf").c_str(), par));
}

// Text files: each case is a whole file and what loading it gives.
struct TextLoadCase
{
    const char *name;
    // The whole content of the file, not an edit as in the binary table. An empty text is an empty
    // file.
    std::string text;
    bool loaded;
    std::function<void(const tagLenPar &)> check;
};

TEST_F(CalibrationFile, TextLoadTable)
{
    using ucftest::gridLines;
    using ucftest::textUcf;
    // A 3 × 3 grid with a spacing of 50, its last point at 50, -50. Several cases keep the text up
    // to PNT8 and write that last line themselves, so that a single point decides whether the file
    // is taken.
    const std::string nine = gridLines(3, 50.0, 9);
    const TextLoadCase cases[] = {
        {"nine points and no keys: the defaults, then the fit", textUcf(""), true,
         [](const tagLenPar &p) {
             // The caller's marks of 140, 100000 and 7 give way to the text defaults: a key left
             // out of a text file resets its member, whereas a short binary file leaves it alone.
             // The field size below stays at the caller's 150.
             EXPECT_EQ(p.valSize, 100.0);
             EXPECT_EQ(p.resolution, 65535);
             EXPECT_EQ(p.centre, 32768);
             EXPECT_EQ(p.calPar.lineCount, 0);
             EXPECT_EQ(p.calPar.pt9.points[8].actualY, -50.0f);
             EXPECT_EQ(p.calPar.pt9.axisXL, 50.0); // from the fit
             EXPECT_EQ(p.calPar.pt9.kValues[4], 1.0); // the text default, not the fit's
             EXPECT_EQ(p.fieldSize, 150.0);
         }},
        {"eight of the nine points are refused", textUcf("", 8), false, nullptr},
        {"keys and section names are exact", "[cal3]\n" + nine, false, nullptr},
        {"a trailing space is well-formed",
         "[Cal3]\n" + nine.substr(0, nine.find("PNT8")) + "PNT8=50 -50 50 -50 \n", true, nullptr},
        {"a double space is not",
         "[Cal3]\n" + nine.substr(0, nine.find("PNT8")) + "PNT8=50  -50 50 -50\n", false, nullptr},
        {"carriage returns are ignored",
         "[CalCoefs]\r\nResolution=100000\r\n[Cal3]\r\n" + nine.substr(0, nine.find("PNT8")) + "PNT8=50 -50 50 -50\r\n",
         true, [](const tagLenPar &p) { EXPECT_EQ(p.resolution, 100000); }},
        {"comments and lines before a section are skipped",
         "PNT0=x\n;[Cal3]\n\n" + textUcf("ValSize=90\n;ValSize=10\n"), true,
         [](const tagLenPar &p) { EXPECT_EQ(p.valSize, 90.0); }},
        {"the flags set both the box and the file's flags",
         textUcf("LEN_XYFLIP=1\nLEN_YINVERT=1\n"), true,
         [](const tagLenPar &p) {
             // One text key sets both flags of its pair, unlike the binary layout, where the two
             // are stored apart and can differ.
             EXPECT_EQ(p.xyFlip, 1);
             EXPECT_EQ(p.calPar.lenXYFlip, 1);
             EXPECT_EQ(p.yInvert, 1);
             EXPECT_EQ(p.calPar.lenYInvert, 1);
             EXPECT_EQ(p.xInvert, 0);
         }},
        {"a grid of 5 with 24 points is dropped", textUcf("", 9, "[Cal5]\n" + gridLines(5, 10.0, 24)), true,
         [](const tagLenPar &p) { EXPECT_TRUE(p.calPar.grids.empty()); }},
        {"a grid of 5 with 25 points is taken, flag 0 under order 3",
         textUcf("", 9, "[Cal5]\n" + gridLines(5, 10.0, 25)), true,
         [](const tagLenPar &p) {
             // The grid is taken only when all 5 * 5 points are there. One point short, as in the
             // case before, drops the grid but not the file. The points lie around 0, so the last
             // setX is two steps of 10, or 20.
             ASSERT_EQ(p.calPar.grids.size(), 1u);
             EXPECT_EQ(p.calPar.grids[0].gridSize, 5);
             EXPECT_EQ(p.calPar.grids[0].flag, 0);
             EXPECT_EQ(p.calPar.grids[0].points[24].setX, 20.0f);
         }},
        {"order 9 gives flag 1 to a grid of 9, grids in their section order",
         textUcf("order=9.7\n", 9, "[Cal25]\n" + gridLines(25, 4.0, 625) + "[Cal9]\n" + gridLines(9, 10.0, 81)), true,
         [](const tagLenPar &p) {
             // The file names the section of 25 first, yet the grid of 9 comes first in the set,
             // so the order in the file does not decide the index. The flag is 1 for a grid size
             // within the order: 9 is within it, 25 is not.
             ASSERT_EQ(p.calPar.grids.size(), 2u);
             EXPECT_EQ(p.calPar.grids[0].gridSize, 9);
             EXPECT_EQ(p.calPar.grids[0].flag, 1);
             EXPECT_EQ(p.calPar.grids[1].gridSize, 25);
             EXPECT_EQ(p.calPar.grids[1].flag, 0);
         }},
        {"line keys with their defaults",
         textUcf("", 9, "LineCount=3\nXT1=7.5\nYR2=0.5\n"), true,
         [](const tagLenPar &p) {
             // Line keys count from 0, so XT1 replaces the second entry. Entries without a key are
             // spread over the field size, here the caller's 150 because the text gives none: -75,
             // 0 and 75. A caller with another field size would get other positions from the same
             // file.
             EXPECT_EQ(p.calPar.lineCount, 3);
             EXPECT_EQ(p.lineXT[0], -75.0); // step 150 / 2 from -75
             EXPECT_EQ(p.lineXT[1], 7.5);
             EXPECT_EQ(p.lineYT[2], 75.0);
             EXPECT_EQ(p.lineXA[0], -100000.0);
             EXPECT_EQ(p.lineXR[1], 1.0);
             EXPECT_EQ(p.lineYR[2], 0.5);
         }},
        {"a resolution of 0 is refused", textUcf("Resolution=0\n"), false, nullptr},
        {"a resolution of 2^31 - 1 is refused", textUcf("Resolution=2147483647\n"), false, nullptr},
        {"a resolution of 2^24 is taken", textUcf("Resolution=16777216\n"), true,
         [](const tagLenPar &p) { EXPECT_EQ(p.centre, 8388608); }},
        {"a value size that is no finite number is refused", textUcf("ValSize=inf\n"), false, nullptr},
        {"a NaN coefficient is refused", textUcf("", 9, "k7=nan\n"), false, nullptr},
        {"a NaN point is refused",
         "[Cal3]\n" + nine.substr(0, nine.find("PNT8")) + "PNT8=50 -50 nan -50\n", false, nullptr},
        {"a point past float range is refused",
         "[Cal3]\n" + nine.substr(0, nine.find("PNT8")) + "PNT8=50 -50 1e300 -50\n", false, nullptr},
        {"a NaN grid point is refused",
         textUcf("", 9, "[Cal5]\n" + gridLines(5, 10.0, 24) + "PNT24=1 1 nan 1\n"), false, nullptr},
        {"text that is no number reads as 0", textUcf("LEN_XINVERT=yes\n"), true,
         [](const tagLenPar &p) { EXPECT_EQ(p.xInvert, 0); }},
        {"a foreign file is refused", std::string("\x89PNG\r\n\x1a\n", 8), false, nullptr},
        {"an empty file is refused", "", false, nullptr},
    };
    for (const TextLoadCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = m_dir.write("case.txt", c.text);
        tagLenPar par = markedSet();
        const tagLenPar before = par;
        EXPECT_EQ(m_cal.loadUcf(path.c_str(), par), c.loaded);
        if (!c.loaded)
            EXPECT_TRUE(sameSet(par, before)) << "a refused file changed the set";
        else if (c.check)
            c.check(par);
    }
}

TEST_F(CalibrationFile, TextWithoutValSizeGivesAHundred)
{
    const std::string path = m_dir.write("t.txt", ucftest::textUcf(""));
    tagLenPar par;
    // 42 is neither the 80 of a new set nor the 100 of the text default, so the result can only
    // come from the load.
    par.valSize = 42.0;
    ASSERT_TRUE(m_cal.loadUcf(path.c_str(), par));
    EXPECT_EQ(par.valSize, 100.0);
}

TEST_F(CalibrationFile, BaseParametersComeFromTheHeader)
{
    tagLenPar par;
    par.fieldSize = 175.0;
    par.valSize = 160.0;
    par.calPar.lineCount = 11;
    const std::string path = m_dir.file("b.ucf");
    ASSERT_TRUE(m_cal.saveUcf(path.c_str(), par));
    double field = 0, val = 0;
    int lines = 0;
    EXPECT_TRUE(m_cal.getBasePara(path.c_str(), field, val, lines));
    EXPECT_EQ(field, 175.0);
    EXPECT_EQ(val, 160.0);
    EXPECT_EQ(lines, 11);

    // A short file leaves what it does not hold; a NaN is not handed out.
    std::string bytes = ScratchFolder::read(path);
    // The cut at 30 leaves the field size at 10, now a NaN, and the whole value size at 18 to 25.
    // The line count at 34 is gone. Only the value size is therefore handed out, and the other two
    // keep their -1.
    put<double>(bytes, 10, kNaN);
    bytes.resize(30);
    m_dir.write("b.ucf", bytes);
    field = val = -1.0;
    lines = -1;
    EXPECT_TRUE(m_cal.getBasePara(path.c_str(), field, val, lines));
    EXPECT_EQ(field, -1.0);
    EXPECT_EQ(val, 160.0);
    EXPECT_EQ(lines, -1);
    // The answer is true even when there is no file, so it does not tell whether anything was
    // filled in. A caller has to give the three variables sensible values beforehand.
    EXPECT_TRUE(m_cal.getBasePara(m_dir.file("none").c_str(), field, val, lines));
}

TEST_F(CalibrationFile, NinePointsOfAMissingFileAreTheDefaults)
{
    int size = 3;
    std::vector<tagCalData> buffer(9, tagCalData{7, 7, 7, 7});
    // Index -1 stands for the nine-point table, and indices from 0 up stand for the grids. The 7s
    // in the buffer must be overwritten by the zeros of a default set.
    EXPECT_TRUE(m_cal.getCalibPnts(m_dir.file("none.ucf").c_str(), -1, size, buffer.data()));
    EXPECT_EQ(size, 3);
    EXPECT_EQ(buffer[8].actualY, 0.0f);
}

// The caller's buffer holds size × size points, the stored table nine or gridSize²: only what
// both hold is copied. ASan sees a copy beyond either.
TEST_F(CalibrationFile, CalibPointsCopyNoMoreThanStoredOrRoom)
{
    tagLenPar par;
    for (int i = 0; i < 9; ++i)
        par.calPar.pt9.points[i] = CalData{float(i), 0, 0, 0};
    StackData grid;
    grid.gridSize = 2;
    grid.points = {{10, 0, 0, 0}, {11, 0, 0, 0}, {12, 0, 0, 0}, {13, 0, 0, 0}};
    par.calPar.grids = {grid};
    const std::string path = m_dir.file("p.ucf");
    ASSERT_TRUE(m_cal.saveUcf(path.c_str(), par));

    struct Case
    {
        int index;
        // On the way in, size is the edge length of the caller's square buffer. On the way out it
        // is the edge length of what is stored, even if less was copied, so a call with 0 tells
        // how much room is needed. An index with no grid leaves it as it was.
        int size;
        int sizeAfter;
        int copied;
        bool result;
    };
    const Case cases[] = {
        {-1, 4, 3, 9, true}, // sixteen asked, nine stored
        {-1, 2, 3, 4, true}, // nine stored, room for four
        {-1, 0, 3, 0, true},  {-1, -5, 3, 0, true}, {0, 3, 2, 4, true},
        {0, 1, 2, 1, true},   {0, 0, 2, 0, true},   {1, 3, 3, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index << " size " << c.size);
        // The sign has to be looked at before squaring: -5 * -5 would give room for 25 points
        // where there is none.
        const std::size_t room = c.size > 0 ? std::size_t(c.size * c.size) : 0;
        std::vector<tagCalData> buffer(room, tagCalData{-1, -1, -1, -1});
        int size = c.size;
        EXPECT_EQ(m_cal.getCalibPnts(path.c_str(), c.index, size, buffer.empty() ? nullptr : buffer.data()),
                  c.result);
        EXPECT_EQ(size, c.sizeAfter);
        for (std::size_t i = 0; i < room; ++i) {
            const float base = c.index < 0 ? 0.0f : 10.0f;
            // The stored setX values count up from 0 in the nine points and from 10 in the grid,
            // so each copied value shows which table and place it came from. The -1 marks what was
            // not touched.
            EXPECT_EQ(buffer[i].setX, int(i) < c.copied ? base + float(i) : -1.0f) << i;
        }
    }
}

TEST_F(CalibrationFile, SetCalibPointsStoresAndRewrites)
{
    const std::string path = m_dir.write("t.txt", ucftest::textUcf(""));
    std::vector<tagCalData> nine(9, tagCalData{1, 2, 3, 4});
    ASSERT_TRUE(m_cal.setCalibPnts(path.c_str(), -1, 3, nine.data()));
    const std::string bytes = ScratchFolder::read(path);
    // The name still ends in .txt, and the load below succeeds, so the content and not the
    // extension decides which reader is used.
    EXPECT_EQ(bytes.substr(0, 7), "MVKCLDT") << "a text file is rewritten in the binary layout";
    tagLenPar par;
    ASSERT_TRUE(m_cal.loadUcf(path.c_str(), par));
    EXPECT_EQ(par.calPar.pt9.points[5].actualX, 3.0f);
    EXPECT_TRUE(par.calPar.grids.empty());

    // A new grid goes to the end with flag 1; a size that differs from the stored grid's
    // changes nothing; a matching size overwrites.
    std::vector<tagCalData> four(4, tagCalData{5, 6, 7, 8});
    // The file has no grids yet, so index 0 is the place just past the end, and the grid is
    // appended.
    ASSERT_TRUE(m_cal.setCalibPnts(path.c_str(), 0, 2, four.data()));
    std::vector<tagCalData> nineB(9, tagCalData{9, 9, 9, 9});
    // The stored grid has size 2, so these nine points are not taken, and yet the answer is true.
    // A caller cannot read true as proof that the points were stored.
    ASSERT_TRUE(m_cal.setCalibPnts(path.c_str(), 0, 3, nineB.data()));
    four[3].setX = 50;
    ASSERT_TRUE(m_cal.setCalibPnts(path.c_str(), 0, 2, four.data()));
    tagLenPar after;
    ASSERT_TRUE(m_cal.loadUcf(path.c_str(), after));
    ASSERT_EQ(after.calPar.grids.size(), 1u);
    EXPECT_EQ(after.calPar.grids[0].gridSize, 2);
    EXPECT_EQ(after.calPar.grids[0].flag, 1);
    EXPECT_EQ(after.calPar.grids[0].points[3].setX, 50.0f);
    // Still the 5 of the first call: the 9s of the refused size did not get in, and only the
    // fourth point was changed by the last call.
    EXPECT_EQ(after.calPar.grids[0].points[0].setX, 5.0f);
}

TEST_F(CalibrationFile, SetCalibPointsRefusesWhatNoReaderTakesBack)
{
    const std::string path = m_dir.file("s.ucf");
    std::vector<tagCalData> points(9, tagCalData{1, 1, 1, 1});
    EXPECT_FALSE(m_cal.setCalibPnts(path.c_str(), 0, 1, points.data()));
    EXPECT_FALSE(m_cal.setCalibPnts(path.c_str(), 0, 0, points.data()));
    EXPECT_FALSE(m_cal.setCalibPnts(path.c_str(), 0, 3, nullptr));
    points[4].actualY = std::numeric_limits<float>::infinity();
    // Non-finite points are turned away before the file is opened for writing. Loading refuses
    // such values, so a file holding them could not be read back.
    EXPECT_FALSE(m_cal.setCalibPnts(path.c_str(), -1, 3, points.data()));
    EXPECT_FALSE(std::ifstream(path).good()) << "nothing was written";
}

TEST_F(CalibrationFile, EqualPointsFillNoMoreThanTheCallerHolds)
{
    // equiCorNum 21 of a freshly built set: the count says 21, two entries fit.
    std::vector<tagTolPointF> buffer(3, tagTolPointF{-1, -1});
    // Count goes in as the room and comes out as the number in the set, so afterwards it may be
    // larger than the buffer and must not be used to walk it. The buffer has three entries for a
    // room of two, and the third shows whether the copy stopped in time.
    int count = 2;
    EXPECT_TRUE(m_cal.getEqualPnts(m_dir.file("none").c_str(), 0, count, buffer.data()));
    EXPECT_EQ(count, 21);
    EXPECT_EQ(buffer[1].x, 0.0f);
    EXPECT_EQ(buffer[2].x, -1.0f);

    // No buffer at all is no room.
    count = 5;
    EXPECT_TRUE(m_cal.getEqualPnts(m_dir.file("none").c_str(), 1, count, nullptr));
    int size = 3;
    EXPECT_TRUE(m_cal.getCalibPnts(m_dir.file("none").c_str(), -1, size, nullptr));
    EXPECT_TRUE(m_cal.setEqualPnts(m_dir.file("none").c_str(), 0, 5, nullptr));

    std::vector<tagTolPointF> points(200, tagTolPointF{1, 2});
    // The call answers true for any of these points but stores nothing, which the check for the
    // file below confirms.
    EXPECT_TRUE(m_cal.setEqualPnts(m_dir.file("none").c_str(), 1, 200, points.data()));
    EXPECT_FALSE(std::ifstream(m_dir.file("none")).good()) << "nothing is written";
}

} // namespace

namespace {

// The fuzzer's starting files, made by data/make_fixtures.py, as the loader takes them.
TEST(CalibrationFixtures, CorpusFilesLoadAsWritten)
{
    struct Case
    {
        const char *file;
        bool loaded;
        std::function<void(const tagLenPar &)> check;
    };
    const Case cases[] = {
        {"binary_plain.ucf", true,
         [](const tagLenPar &p) {
             EXPECT_EQ(p.calPar.lineCount, 2);
             EXPECT_EQ(p.lineXT[1], 50.0);
             // The product is formed in float, as the point holds floats. The double 40.4 would
             // not be equal to it.
             EXPECT_EQ(p.calPar.pt9.points[8].actualX, 40.0f * 1.01f);
         }},
        {"binary_grid.ucf", true,
         [](const tagLenPar &p) {
             ASSERT_EQ(p.calPar.grids.size(), 2u);
             EXPECT_EQ(p.calPar.grids[1].gridSize, 3);
             EXPECT_EQ(p.calPar.grids[1].flag, 0);
             EXPECT_EQ(p.xyFlip, 1);
             EXPECT_EQ(p.calPar.lenXYFlip, 1);
             EXPECT_EQ(p.calPar.lenYInvert, 1);
             EXPECT_EQ(p.yInvert, 0);
         }},
        {"binary_version3.ucf", false, nullptr},
        {"binary_header_only.ucf", true, [](const tagLenPar &p) { EXPECT_EQ(p.calPar.pt9.axisXL, 50.0); }},
        {"text_nine.txt", true,
         [](const tagLenPar &p) {
             EXPECT_EQ(p.valSize, 80.0);
             EXPECT_EQ(p.xInvert, 1);
             // The axis is a double that carries the float product, so the expected value needs
             // the float rounding as well. EXPECT_DOUBLE_EQ would not bridge the gap to a double
             // 40.4.
             EXPECT_DOUBLE_EQ(p.calPar.pt9.axisXR, 40.0f * 1.01f);
         }},
        {"text_grid5.txt", true,
         [](const tagLenPar &p) {
             ASSERT_EQ(p.calPar.grids.size(), 1u);
             EXPECT_EQ(p.calPar.grids[0].flag, 1); // 5 is within order 5
         }},
        {"text_lines.txt", true,
         [](const tagLenPar &p) {
             EXPECT_EQ(p.calPar.grid, 1);
             EXPECT_EQ(p.calPar.lineCount, 3);
             EXPECT_EQ(p.lineXT[1], 0.5);
             EXPECT_FLOAT_EQ(p.lineXR[2], 1.1f);
         }},
        {"text_crlf.txt", true, [](const tagLenPar &p) { EXPECT_EQ(p.calPar.lenXYFlip, 1); }},
    };
    MvkCal cal;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        // A new default set for each file, not the marked one of the tables above, so a member
        // that the file does not hold shows its default.
        tagLenPar par;
        EXPECT_EQ(cal.loadUcf((std::string(ZT_UCF_CORPUS) + "/" + c.file).c_str(), par), c.loaded);
        if (c.loaded && c.check)
            c.check(par);
    }
}

} // namespace
