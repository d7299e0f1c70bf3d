// The helper's reading of the request file, and the answer it writes back.
#include "FileDialogRequestReader.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

FileDialogRequestFields read(const QByteArray &bytes)
{
    FileDialogRequestFields f;
    EXPECT_TRUE(ReadFileDialogRequest(bytes, f)) << bytes.left(80).constData();
    return f;
}

} // namespace

TEST(FileDialogRequestReader, KeysModesAndWhiteSpace)
{
    // The header alone: an open dialog for one file with nothing set.
    const FileDialogRequestFields plain = read("ZTDLG\r\n");
    EXPECT_EQ(plain.owner, 0);
    EXPECT_EQ(plain.filterIndex, 0);
    EXPECT_FALSE(plain.save);
    EXPECT_FALSE(plain.multiple);
    EXPECT_TRUE(plain.title.isEmpty() && plain.folder.isEmpty() && plain.extension.isEmpty() && plain.name.isEmpty());
    EXPECT_TRUE(plain.filterParts.isEmpty());

    const struct {
        const char *request;
        bool save, multiple;
        const char *title;
    } rows[] = {
        {"ZTDLG\nM:s\nO:m\n", false, false, ""},
        {"ZTDLG\nM:S\nO:S\n", true, false, ""},
        {"ZTDLG\nM:Save\nO:Many\n", true, true, ""},
        {"ZTDLG\nM:O\nO:M\n", false, true, ""},
        {"\xEF\xBB\xBFT:With mark\n", false, false, "With mark"},
        {"T:  Cut job  \t\r\n", false, false, "  Cut job"},
        {"T:first\nT:second\n", false, false, "second"},
        // Not keys: lower case, other letters, no colon second, a blank first.
        {"t:lower\nX:other\nT=x\n T:blank\nT\n", false, false, ""},
        {"T:no line end", false, false, "no line end"},
        {"T:\xC3\xA4 \xE2\x82\xAC\n", false, false, "\xC3\xA4 \xE2\x82\xAC"},
    };
    for (const auto &r : rows) {
        const FileDialogRequestFields f = read(r.request);
        EXPECT_EQ(f.save, r.save) << r.request;
        EXPECT_EQ(f.multiple, r.multiple) << r.request;
        EXPECT_EQ(f.title, QString::fromUtf8(r.title)) << r.request;
    }
}

TEST(FileDialogRequestReader, Numbers)
{
    const struct {
        const char *value;
        qint64 owner;
        int index;
    } rows[] = {
        {"0", 0, 0},
        {"4194311", 4194311, 4194311},
        {"-5", -5, -5},
        {"+7", 7, 7},
        {"12abc", 12, 12},
        {"abc", 0, 0},
        {"", 0, 0},
        {"3000000000", 3000000000LL, INT_MAX},
        {"99999999999999999999", LLONG_MAX, INT_MAX},
        {"-99999999999999999999", LLONG_MIN, INT_MIN},
    };
    for (const auto &r : rows) {
        const FileDialogRequestFields f = read(QByteArray("H:") + r.value + "\nI:" + r.value + "\n");
        EXPECT_EQ(f.owner, r.owner) << r.value;
        EXPECT_EQ(f.filterIndex, r.index) << r.value;
    }
}

TEST(FileDialogRequestReader, LengthsAreHeldToTheirLimits)
{
    const FileDialogRequestFields f =
        read("T:" + QByteArray(300, 't') + "\nE:" + QByteArray(40, 'e') + "\nP:/" + QByteArray(5000, 'p') +
             "\nN:" + QByteArray(300, 'n') + "\n");
    EXPECT_EQ(f.title, QString(253, QLatin1Char('t')));
    EXPECT_EQ(f.extension, QString(30, QLatin1Char('e')));
    EXPECT_EQ(f.folder, QStringLiteral("/") + QString(4094, QLatin1Char('p')));
    // A Linux name may be much longer than 259 characters.
    EXPECT_EQ(f.name, QString(300, QLatin1Char('n')));

    // Cut at a whole character: 2048 two-byte letters are 4096 bytes, one too many.
    QByteArray umlauts;
    for (int i = 0; i < 2048; ++i)
        umlauts += "\xC3\xA4";
    const FileDialogRequestFields u = read("N:" + umlauts + "\n");
    EXPECT_EQ(u.name, QString(2047, QChar(0xE4)));
    // A title cut between the halves of a pair would end in half a character.
    const FileDialogRequestFields pair = read("T:" + QByteArray(252, 'a') + "\xF0\x9F\x98\x80\n");
    EXPECT_EQ(pair.title, QString(252, QLatin1Char('a')));
}

TEST(FileDialogRequestReader, ALongLineNeverSetsAKeyWithItsRest)
{
    // 4,095 characters and then "P:/etc": read in pieces, the rest would set the folder.
    const QByteArray line = "N:" + QByteArray(4093, 'a') + "P:/etc";
    const FileDialogRequestFields f = read("ZTDLG\n" + line + "\n");
    EXPECT_TRUE(f.folder.isEmpty());
    EXPECT_EQ(f.name, QString(4093, QLatin1Char('a')) + QStringLiteral("P:"));
}

TEST(FileDialogRequestReader, AnOversizedRequestIsRefused)
{
    FileDialogRequestFields f;
    f.title = QStringLiteral("kept");
    QByteArray big = "ZTDLG\nT:x\n";
    big += QByteArray(int(MaxFileDialogRequestBytes) - big.size() + 1, ' ');
    EXPECT_FALSE(ReadFileDialogRequest(big, f));
    EXPECT_EQ(f.title, QStringLiteral("kept"));
    big.chop(1);
    EXPECT_TRUE(ReadFileDialogRequest(big, f));
    EXPECT_EQ(f.title, QStringLiteral("x"));
}

TEST(FileDialogRequestReader, FiltersBecomeQtNameFilters)
{
    const struct {
        const char *value;
        QStringList expected;
    } rows[] = {
        {"Text (*.txt)|*.txt|All (*)|*", {"Text (*.txt)", "All (*)"}},
        {"Zentrel Files (*.ztrl *.ztrl2)|*.ztrl;*.ztrl2", {"Zentrel Files (*.ztrl *.ztrl2)"}},
        {"Pictures|*.png;*.jpg", {"Pictures (*.png *.jpg)"}},
        // The main program's own project filter ends its list with a blank.
        {"Zentrel Files (*.ztrl2 *.ztrl *.qmon )|*.ztrl2;*.ztrl;*.qmon;", {"Zentrel Files (*.ztrl2 *.ztrl *.qmon )"}},
        {"Pictures (*.png)|*.png;*.jpg", {"Pictures (*.png) (*.png *.jpg)"}},
        {"|*.svg", {"(*.svg)"}},
        {"A|*.a|B", {"A (*.a)"}},
        {"", {}},
    };
    for (const auto &r : rows) {
        const FileDialogRequestFields f = read(QByteArray("F:") + r.value + "\n");
        EXPECT_EQ(QtNameFilters(f.filterParts), r.expected) << r.value;
    }
}

TEST(FileDialogRequestReader, TheAnswerKeepsNamesAsTheyAre)
{
    EXPECT_EQ(FileDialogAnswer({QStringLiteral("/d/a b.txt"), QStringLiteral("/d/ lead and trail "),
                                QStringLiteral("/d/\u00e4.txt")}),
              QByteArray("\xEF\xBB\xBF/d/a b.txt\n/d/ lead and trail \n/d/\xC3\xA4.txt\n"));
    EXPECT_EQ(FileDialogAnswer({}), QByteArray("\xEF\xBB\xBF"));
}
