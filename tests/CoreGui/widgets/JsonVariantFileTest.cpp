/*
 * Checks a class that loads JSON files into a QVariant tree and saves such a tree back as JSON.
 * The loading tests write raw bytes into a temporary folder, let a JsonVariantFile read them, and
 * check the tree, the error text and the opened flag. The saving tests go the other way and
 * compare the bytes on disk. The folder lives as long as one test's fixture, so tests do not see
 * each other's files.
 */
#include "JsonVariantFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

struct JsonFileTest : ::testing::Test
{
    QString pathOf(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    // The file is closed when f goes out of scope, so the bytes are on disk before the caller gets
    // the path. EXPECT is used because a fatal ASSERT cannot stand in a function that returns a
    // value.
    QString write(const char *name, const QByteArray &bytes) const
    {
        const QString path = pathOf(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(JsonFileTest, TextIsDecodedBeforeItIsParsed)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QString expected;   // the value of "k"
    };
    // The zero-byte row passes its length, 18 (10 bytes of document, the zero, 7 of garbage),
    // since a plain literal would end at the zero. In the last row the literal is split after
    // \xFF, or the b would be read as one more hex digit; the bad byte becomes U+FFFD.
    const std::vector<Case> cases = {
        {"plain", "{\"k\": \"v\"}", QStringLiteral("v")},
        {"byte-order mark", "\xEF\xBB\xBF{\"k\": \"v\"}", QStringLiteral("v")},
        {"stops at a zero byte", QByteArray("{\"k\": \"v\"}\0garbage", 18), QStringLiteral("v")},
        {"bad UTF-8", "{\"k\": \"a\xFF" "b\"}", QStringLiteral("a\uFFFDb")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        JsonVariantFile file(write("f.json", c.bytes));
        EXPECT_TRUE(file.opened());
        EXPECT_EQ(file.errorText(), QString());
        ASSERT_EQ(file.root().userType(), QMetaType::QVariantMap);
        EXPECT_EQ(file.root().toMap().value(QStringLiteral("k")).toString(), c.expected);
    }
}

TEST_F(JsonFileTest, TextThatIsNoDocumentFailsAndKeepsTheTree)
{
    // None of these yields an object or array: no bytes, a bare number, a bare string, a cut-off
    // object, and three bytes whose leading zero ends the text before the braces.
    for (const QByteArray &bytes : {QByteArray(), QByteArray("5"), QByteArray("\"text\""),
                                    QByteArray("{\"a\": [1, 2"), QByteArray("\0{}", 3)}) {
        SCOPED_TRACE(bytes.toStdString());
        JsonVariantFile file(QVariant(QVariantMap{{QStringLiteral("kept"), true}}));
        EXPECT_FALSE(file.load(write("bad.json", bytes)));
        // opened tells that the file could be opened, not that it held JSON, so it is true
        // although load failed.
        EXPECT_TRUE(file.opened());
        EXPECT_FALSE(file.errorText().isEmpty());
        EXPECT_EQ(file.root().toMap().value(QStringLiteral("kept")), QVariant(true));
        EXPECT_FALSE(file.parse(bytes));
    }
    JsonVariantFile missing;
    EXPECT_FALSE(missing.load(pathOf("none.json")));
    EXPECT_FALSE(missing.opened());
    EXPECT_TRUE(missing.errorText().startsWith(
            QStringLiteral("Unable to open file: %1\n").arg(pathOf("none.json"))));
    EXPECT_FALSE(missing.root().isValid());
}

TEST_F(JsonFileTest, SavedTreeReadsBackWithNumbersAsDoubles)
{
    // QVariantMap iterates in key order, so the saved members run from bool to text whatever the
    // order here.
    const QVariantMap map = {
        {QStringLiteral("int"), 5},
        {QStringLiteral("double"), 2.5},
        {QStringLiteral("bool"), true},
        {QStringLiteral("text"), QStringLiteral("x")},
        {QStringLiteral("list"), QVariantList{1, QStringLiteral("y")}},
        {QStringLiteral("null"), QVariant::fromValue(nullptr)},
    };
    JsonVariantFile out{QVariant(map)};
    ASSERT_TRUE(out.save(pathOf("out.json")));
    EXPECT_EQ(read(pathOf("out.json")),
              QByteArray("{\n    \"bool\": true,\n    \"double\": 2.5,\n    \"int\": 5,\n"
                         "    \"list\": [\n        1,\n        \"y\"\n    ],\n    \"null\": null,\n"
                         "    \"text\": \"x\"\n}\n"));
    // JSON has a single number type: the int 5 is written as 5 and comes back as the double 5.0.
    JsonVariantFile in(pathOf("out.json"));
    const QVariantMap back = in.root().toMap();
    EXPECT_EQ(back.value(QStringLiteral("int")).userType(), QMetaType::Double);
    EXPECT_EQ(back.value(QStringLiteral("int")).toDouble(), 5.0);
    EXPECT_EQ(back.value(QStringLiteral("double")).toDouble(), 2.5);
    EXPECT_EQ(back.value(QStringLiteral("bool")), QVariant(true));
    EXPECT_EQ(back.value(QStringLiteral("text")), QVariant(QStringLiteral("x")));
    EXPECT_EQ(back.value(QStringLiteral("list")).toList(), (QVariantList{1.0, QStringLiteral("y")}));
    EXPECT_EQ(back.value(QStringLiteral("null")).userType(), QMetaType::Nullptr);
}

TEST_F(JsonFileTest, TypesWithoutAJsonFormAreLeftOut)
{
    // The keys b, c, d and f vanish altogether. Inside e the quint64 and the byte array are
    // dropped too, so four elements shrink to [1,2] and the last one moves up. The float in g is
    // widened to double, which is where the extra digits come from.
    const QVariantMap map = {
        {QStringLiteral("a"), 1},
        {QStringLiteral("b"), QStringList{QStringLiteral("s")}},
        {QStringLiteral("c"), QVariant(qint64(1) << 40)},
        {QStringLiteral("d"), QVariant(7u)},
        {QStringLiteral("e"), QVariantList{1, QVariant(quint64(3)), QByteArray("raw"), 2}},
        {QStringLiteral("f"), QVariant()},
        {QStringLiteral("g"), QVariant(0.1f)},
    };
    const JsonVariantFile file{QVariant(map)};
    EXPECT_EQ(file.toJson(false), QStringLiteral("{\"a\":1,\"e\":[1,2],\"g\":0.10000000149011612}"));
    // Starts true, so the false has to come from the call.
    bool converted = true;
    JsonVariantFile::jsonFromVariant(QVariant(QStringList()), &converted);
    EXPECT_FALSE(converted);
    EXPECT_EQ(JsonVariantFile{QVariant(5)}.toJson(true), QString());
    EXPECT_EQ(JsonVariantFile{QVariant(QVariantList{})}.toJson(false), QStringLiteral("[]"));
}

TEST_F(JsonFileTest, AnEmptyPathReusesTheStoredOne)
{
    JsonVariantFile file{QVariant(QVariantMap{{QStringLiteral("n"), 1}})};
    ASSERT_TRUE(file.save(pathOf("kept.json")));
    // Replaces the file without telling the object; a list in place of the map then proves that
    // load() read the path remembered from save().
    write("kept.json", "[3]");
    ASSERT_TRUE(file.load());
    EXPECT_EQ(file.path(), pathOf("kept.json"));
    EXPECT_EQ(file.root().toList(), QVariantList{3.0});
    file.setRoot(QVariantList{4});
    ASSERT_TRUE(file.save());
    EXPECT_EQ(read(pathOf("kept.json")), QByteArray("[\n    4\n]\n"));
}

TEST_F(JsonFileTest, AFolderThatDoesNotExistFailsTheSave)
{
    JsonVariantFile file{QVariant(QVariantMap{{QStringLiteral("n"), 1}})};
    const QString path = pathOf("missing/folder.json");
    // The parent folder is not created by save, so opening the file fails.
    EXPECT_FALSE(file.save(path));
    EXPECT_EQ(file.errorText(), QStringLiteral("Unable to open file: %1").arg(path));
    EXPECT_FALSE(QFile::exists(path));
}
