// The configuration and INI readers the galvo imports share, on texts written by hand.
#include "GalvoConfigReader.h"

#include "EzCadConfigImport.h"
#include "TestFiles.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTextCodec>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Debug lines written while it lives.
class DebugLines
{
public:
    // Qt takes a plain function as handler, with no room for an object, so current() holds the
    // instance that collects. Only one may live at a time, since they share that pointer.
    DebugLines() { previous = qInstallMessageHandler(&DebugLines::handle); current() = this; }
    ~DebugLines()
    {
        qInstallMessageHandler(previous);
        current() = nullptr;
    }
    QStringList lines;

private:
    static DebugLines *&current()
    {
        static DebugLines *c = nullptr;
        return c;
    }
    // Messages are not passed on to the previous handler, so they stay out of the normal output
    // while an instance lives.
    static void handle(QtMsgType, const QMessageLogContext &, const QString &text)
    {
        if (current())
            current()->lines.append(text);
    }
    QtMessageHandler previous = nullptr;
};

// Turns the whole map into one text, so that an extra key fails a comparison just as a missing one
// does.
QString describe(const ConfigValueMap &map)
{
    QStringList out;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        out << QStringLiteral("%1=%2").arg(it.key(), it.value().toString());
    return out.join(QLatin1Char('|'));
}

} // namespace

TEST(GalvoConfigReader, HeaderAndPairRules)
{
    // When valid is false the values text is not used; the map must then still hold what it held
    // before the call.
    struct Case
    {
        const char *name;
        QByteArray text;
        bool valid;
        const char *values; // "key=value|..." in key order
    };
    // The line is split at '=' and only the value is trimmed for its number: "A = 1" gives the key
    // "A " and the value 1, shown as "A =1". Reading does not stop at a later section, so its
    // pairs join the same map. 1e39 is dropped because a float ends near 3.4e38.
    const Case cases[] = {
        {"header after blanks is not one", "  [LMC_CFG]\nA=1\n", false, ""},
        {"text after the header", "[LMC_CFG] EZCad\nA=1\n", true, "A=1"},
        {"header in the last line", "A=1\n[LMC_CFG]", true, ""},
        {"nothing before the header", "A=1\n[LMC_CFG]\nB=2\n", true, "B=2"},
        {"two = or none are skipped", "[LMC_CFG]\nA=1=2\nB\n\nC=3\n", true, "C=3"},
        {"an empty value is dropped", "[LMC_CFG]\nA=\nB=2\n", true, "B=2"},
        {"blanks around = stay in the key", "[LMC_CFG]\nA = 1\n", true, "A =1"},
        {"the later line wins", "[LMC_CFG]\nA=1\nA=2\n", true, "A=2"},
        {"also after a later section", "[LMC_CFG]\nA=1\n[OTHER]\nA=3\nB=4\n", true, "A=3|B=4"},
        {"only CORFILE keeps a text", "[LMC_CFG]\nCORFILE=C:\\lens\\a.cor\nNAME=abc\n", true, "CORFILE=C:\\lens\\a.cor"},
        {"CRLF line ends", "[LMC_CFG]\r\nA=1.5\r\nB=-2\r\n", true, "A=1.5|B=-2"},
        {"no words or out-of-range numbers", "[LMC_CFG]\nA=inf\nB=nan\nC=1e39\nD=1,5\nE= 7 \n", true, "E=7"},
    };
    for (const Case &c : cases) {
        ConfigValueMap values;
        // This entry must vanish when parsing succeeds and survive when it fails: the map is
        // replaced as a whole or not touched.
        values.insert(QStringLiteral("stale"), 1.0f);
        EXPECT_EQ(parseGalvoConfigValues(c.text, QStringLiteral("[LMC_CFG]"), values), c.valid) << c.name;
        if (c.valid)
            EXPECT_EQ(describe(values), QLatin1String(c.values)) << c.name;
        else
            EXPECT_EQ(describe(values), QStringLiteral("stale=1")) << c.name << ": left as it was";
    }
}

TEST(GalvoConfigReader, UnicodeByteOrderMarksSelectTheirEncoding)
{
    const QString text = QStringLiteral("[default]\nLASERTYPE=4\n");
    // The UTF-32LE mark begins with the two bytes of the UTF-16LE mark, so a reader has to test
    // for the longer one first.
    for (const char *codec : {"UTF-8", "UTF-16LE", "UTF-16BE", "UTF-32LE"}) {
        QTextCodec *c = QTextCodec::codecForName(codec);
        ASSERT_NE(c, nullptr);
        QByteArray bytes = c->fromUnicode(QString(QChar(0xFEFF)) + text);
        // The mark is added only if the codec left it out, so the text never starts with two.
        if (QByteArray(codec) == "UTF-8" && !bytes.startsWith("\xEF\xBB\xBF"))
            bytes.prepend("\xEF\xBB\xBF");
        ConfigValueMap values;
        ASSERT_TRUE(parseGalvoConfigValues(bytes, QStringLiteral("[default]"), values)) << codec;
        EXPECT_EQ(describe(values), QStringLiteral("LASERTYPE=4")) << codec;
    }
}

TEST(GalvoConfigReader, IniSectionsAndValues)
{
    // QJsonObject keeps its keys sorted, so the expected text is in key order and not in file
    // order: "e" comes before "n", and "S" before "untitled".
    struct Case
    {
        const char *name;
        QByteArray text;
        const char *json;
    };
    // Blanks are ignored around a number but kept in a text: " 42 " becomes 42, while "; note = x"
    // keeps the key "; note " and the value " x". A line without '=' leaves nothing, so "# other"
    // disappears.
    const Case cases[] = {
        {"a repeated section keeps the later", "[S]\na=1\n[S]\nb=2\n", R"({"S":{"b":2}})"},
        {"an empty section is absent", "[Empty]\n[Full]\nx=1\n", R"({"Full":{"x":1}})"},
        {"the name between the brackets", "[Default]\nJUMPSPEED=3000\n", R"({"Default":{"JUMPSPEED":3000}})"},
        {"numbers, texts and empty", "[S]\nn= 42 \nt=abc\ne=\n", R"({"S":{"e":"","n":42,"t":"abc"}})"},
        {"pairs before a section", "a=1\n[S]\nb=2\n", R"({"S":{"b":2},"untitled":{"a":1}})"},
        {"no comment syntax", "[S]\n; note = x\n# other\n", R"({"S":{"; note ":" x"}})"},
    };
    for (const Case &c : cases) {
        const QByteArray json = QJsonDocument(parseIniText(c.text)).toJson(QJsonDocument::Compact);
        EXPECT_EQ(json, QByteArray(c.json)) << c.name;
    }
}

TEST(GalvoConfigReader, FilesThatAreMissingTooLargeOrNoFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Filled beforehand to show that a failed read leaves the object as it was.
    QJsonObject out{{QStringLiteral("kept"), 1}};
    const QString missing = dir.filePath(QStringLiteral("missing.lib"));
    {
        DebugLines log;
        EXPECT_FALSE(readIniFile(missing, out));
        ASSERT_EQ(log.lines.size(), 1);
        EXPECT_EQ(log.lines.first(), QStringLiteral("Couldn't open \"%1\" for reading").arg(missing));
    }
    EXPECT_EQ(out, (QJsonObject{{QStringLiteral("kept"), 1}}));

    // One byte above 1 MiB: refused, for the pen library and the configuration alike.
    const QString big = dir.filePath(QStringLiteral("big"));
    const QByteArray head = "[LMC_CFG]\n[Default]\nJUMPSPEED=1\n";
    // The first lines suit both readers and the rest is line feeds, so only the size can be the
    // reason for refusing it.
    writeFileBytes(big, head + QByteArray(1024 * 1024 + 1 - head.size(), '\n'));
    ASSERT_EQ(QFileInfo(big).size(), 1024 * 1024 + 1);
    EXPECT_FALSE(readIniFile(big, out));
    ConfigValueMap values;
    EXPECT_FALSE(readGalvoConfigValues(big, QStringLiteral("[LMC_CFG]"), values));
    QFile f(big);
    // Cutting one line feed leaves exactly 1 MiB, which is still accepted: the limit itself is
    // allowed.
    ASSERT_TRUE(f.resize(1024 * 1024));
    EXPECT_TRUE(readIniFile(big, out));
    EXPECT_TRUE(readGalvoConfigValues(big, QStringLiteral("[LMC_CFG]"), values));

    // A device or a pipe never ends or blocks the read: refused at once.
    const QString fifo = dir.filePath(QStringLiteral("markcfg"));
    // Opening a pipe for reading waits for a writer, so the file type must be checked before the
    // open. A size check would not stop /dev/zero either, as a device reports size 0.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(readGalvoConfigValues(fifo, QStringLiteral("[LMC_CFG]"), values));
    EXPECT_FALSE(readGalvoConfigValues(QStringLiteral("/dev/zero"), QStringLiteral("[LMC_CFG]"), values));
    EXPECT_FALSE(readIniFile(QStringLiteral("/dev/zero"), out));

    EzCadConfigImport import;
    import.load(big);
    // The file is swapped after load(), so isValid() has to answer for the content that is there
    // when it is called.
    writeFileBytes(big, QByteArray(1024 * 1024 + 1, '\n'));
    DebugLines log;
    EXPECT_FALSE(import.isValid());
    EXPECT_TRUE(log.lines.contains(QStringLiteral("Invalid EZCad Config!")));
}

TEST(GalvoConfigReader, PenLibraryTwoFoldersUpInParamWhenThere)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString config = dir.filePath(QStringLiteral("EZCad/plug/markcfg7"));
    writeFileBytes(config, "[LMC_CFG]\n");
    EXPECT_EQ(penLibraryPath(config), dir.filePath(QStringLiteral("EZCad/MarkParam.lib")));
    // Only the folder is made, not the library in it: the folder alone decides the path, and the
    // returned file need not exist.
    QDir().mkpath(dir.filePath(QStringLiteral("EZCad/PARAM")));
    EXPECT_EQ(penLibraryPath(config), dir.filePath(QStringLiteral("EZCad/PARAM/MarkParam.lib")));
}
