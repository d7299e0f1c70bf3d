// The preferences' device list: type renames, device file import and export, GUID and name clashes.
#include "Prefs.h"

#include "DeviceProfile.h"
#include "PrefsDeviceList.h"
#include "PrefsTestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test works in a temporary folder that disappears with the fixture. The connection kinds are
// registered before any device is read, since an entry with an unknown kind is not imported.
class PrefsDeviceList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterTestConnectionKinds();
        ASSERT_TRUE(dir.isValid());
    }

    // Uses EXPECT_TRUE because gtest's ASSERT macros need a function that returns void. The file
    // is flushed and closed when f goes out of scope, so the returned path can be read at once.
    QString writeFile(const char *name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    QTemporaryDir dir;
};

// The GUID already has the valid form of ten letters or digits, so a first import can keep it
// unchanged.
const QByteArray kLaserFile = R"({"DeviceList": [{"Type": "Serial", "Name": "GRBL", "DisplayName": "Laser", "GUID": "abcdefghij"}]})";

bool isGuid(const QString &id)
{
    return QRegularExpression(QStringLiteral("^[A-Za-z0-9]{10}$")).match(id).hasMatch();
}

} // namespace

TEST_F(PrefsDeviceList, OldTypeNamesAreBroughtUpToDate)
{
    // Names are compared whole and with case. "Vantrel Laser" and "Vantrel Laser - HP" lead to
    // different types, so a match by prefix would send one of them to the wrong controller.
    struct Case
    {
        const char *stored;
        const char *now;
    } cases[] = {
        {"Smoothie", "Smoothieware"},
        {"Cohesion3D (Smoothie)", "Smoothieware"},
        {"Cohesion3D (GRBL)", "GRBL-LPC"},
        {"Gerbil (GRBL)", "GRBL"},
        {"Gistroy (GRBL)", "GRBL"},
        {"Due (GRBL)", "GRBL"},
        {"LaserLine NX-01", "GRBL"},
        {"Kent Lasers Solo-SE", "Trocen-AWC"},
        {"Vantrel Laser - HP", "Trocen-AWC"},
        {"LaserUp (Ruida)", "Ruida"},
        {"Vantrel Laser", "Ruida"},
        {"Kivlaser 2", "Kivlaser 2 / Core"},
        {"smoothie", "smoothie"}, // case-sensitive
        {"GRBL", "GRBL"},
    };
    Prefs p;
    for (const Case &c : cases) {
        // No GUID is given, so the check below also shows that the reader generates one for an
        // entry without it.
        QJsonObject o;
        o.insert(QStringLiteral("Type"), QStringLiteral("Serial"));
        o.insert(QStringLiteral("Name"), QString::fromLatin1(c.stored));
        o.insert(QStringLiteral("DisplayName"), QStringLiteral("Mine"));
        const QVector<DeviceProfile *> list = p.deviceListFromJson(QJsonArray{o});
        ASSERT_EQ(list.size(), 1) << c.stored;
        EXPECT_EQ(list[0]->Name, QString::fromLatin1(c.now)) << c.stored;
        EXPECT_EQ(list[0]->DisplayName, QStringLiteral("Mine"));
        EXPECT_TRUE(isGuid(list[0]->GUID));
        // The profiles returned here belong to the caller, so every row frees its own list.
        qDeleteAll(list);
    }
}

TEST_F(PrefsDeviceList, KivlasterCoreNeverHomesOnStartup)
{
    Prefs p;
    // The entry asks for homing under the old type name. The new name must be in effect when the
    // flag is decided, or the stored true would slip through.
    const QJsonObject root = QJsonDocument::fromJson(R"({"DeviceList": [
        {"Type": "Serial", "Name": "Kivlaser 2", "HomeOnStartup": true}]})").object();
    DeviceProfile *d = p.importDeviceList(root);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Name, QStringLiteral("Kivlaser 2 / Core"));
    EXPECT_FALSE(d->HomeOnStartup);
}

TEST_F(PrefsDeviceList, ImportingOneFileRepeatedlyNumbersTheNameAndRenewsTheGuid)
{
    Prefs p;
    const QString path = writeFile("laser.ztdev", kLaserFile);
    DeviceProfile *first = p.importDeviceFile(path);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->DisplayName, QStringLiteral("Laser"));
    EXPECT_EQ(first->GUID, QStringLiteral("abcdefghij"));
    EXPECT_TRUE(first->nameBeforeImport.isEmpty());

    // The same name and GUID are now taken. The name gets the first free number, the GUID is
    // generated anew, and the name from the file is kept in nameBeforeImport, which stays empty
    // when there was no clash.
    DeviceProfile *second = p.importDeviceFile(path);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->DisplayName, QStringLiteral("Laser (1)"));
    EXPECT_EQ(second->nameBeforeImport, QStringLiteral("Laser"));
    EXPECT_NE(second->GUID, QStringLiteral("abcdefghij"));
    EXPECT_TRUE(isGuid(second->GUID));

    // "Laser" and "Laser (1)" both exist by now, so the search goes on to 2. It starts from the
    // name in the file, which is why the result is not "Laser (1) (1)".
    DeviceProfile *third = p.importDeviceFile(path);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->DisplayName, QStringLiteral("Laser (2)"));
    EXPECT_EQ(third->nameBeforeImport, QStringLiteral("Laser"));
    ASSERT_EQ(p.deviceList.size(), 3);
    EXPECT_NE(third->GUID, second->GUID);

    // The name it arrived with is not stored.
    EXPECT_FALSE(third->toJson().contains(QStringLiteral("nameBeforeImport")));
    // Importing adds devices but does not choose one as the default.
    EXPECT_EQ(p.defaultDevice, -1);
}

TEST_F(PrefsDeviceList, TwoEntriesOfOneNewNameInOneFile)
{
    Prefs p;
    // Neither name is known beforehand, so the clash exists only between the two entries. Each has
    // to be checked against the list including those just added from the same file. The return
    // value is the last one.
    DeviceProfile *last = p.importDeviceList(QJsonDocument::fromJson(R"({"DeviceList": [
        {"Type": "Serial", "Name": "GRBL", "DisplayName": "Shop", "GUID": "AAAAAAAAAA"},
        {"Type": "Serial", "Name": "GRBL", "DisplayName": "Shop", "GUID": "AAAAAAAAAA"}]})").object());
    ASSERT_EQ(p.deviceList.size(), 2);
    EXPECT_EQ(last, p.deviceList[1]);
    EXPECT_EQ(p.deviceList[0]->DisplayName, QStringLiteral("Shop"));
    EXPECT_EQ(p.deviceList[1]->DisplayName, QStringLiteral("Shop (1)"));
    EXPECT_NE(p.deviceList[0]->GUID, p.deviceList[1]->GUID);
}

TEST_F(PrefsDeviceList, FilesThatImportNothing)
{
    // Valid JSON of the wrong shape, an unknown connection kind and text that does not parse all
    // end the same way: null is returned and the device list stays empty.
    struct Case
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"root array", R"([{"DeviceList": [{"Type": "Serial", "Name": "GRBL"}]}])"},
        {"empty list", R"({"DeviceList": []})"},
        {"missing list", R"({"Other": 1})"},
        {"list not an array", R"({"DeviceList": {"Type": "Serial"}})"},
        {"unknown kind", R"({"DeviceList": [{"Type": "Pigeon", "Name": "GRBL"}]})"},
        {"not JSON", "{\"DeviceList\": [tru"},
        {"empty", ""},
    };
    Prefs p;
    for (const Case &c : cases) {
        const QString path = writeFile("in.ztdev", c.bytes);
        EXPECT_EQ(p.importDeviceFile(path), nullptr) << c.name;
        EXPECT_TRUE(p.deviceList.isEmpty()) << c.name;
    }
    // A file that does not exist gives the same null as one without usable content.
    EXPECT_EQ(p.importDeviceFile(dir.filePath(QStringLiteral("missing.ztdev"))), nullptr);
}

TEST_F(PrefsDeviceList, OversizedFileIsRefusedUnread)
{
    QByteArray big = kLaserFile;
    // Trailing spaces leave the JSON valid, so the size is the sole reason for refusal: the length
    // is the limit plus that of the profile text.
    big.append(QByteArray(int(MaxDeviceFileSize), ' '));
    const QString path = writeFile("big.ztdev", big);
    Prefs p;
    EXPECT_EQ(p.importDeviceFile(path), nullptr);
    EXPECT_TRUE(p.deviceList.isEmpty());
}

TEST_F(PrefsDeviceList, ExportWritesOneIndentedProfileThatImportsBack)
{
    Prefs p;
    auto *d = new DeviceProfile;
    d->Name = QStringLiteral("GRBL");
    d->DisplayName = QStringLiteral("Shop");
    d->GUID = QStringLiteral("0123456789");
    d->connectionKind = 0;
    d->Width = 400;
    d->Height = 300;
    p.deviceList.append(d);
    const QString path = dir.filePath(QStringLiteral("out.ztdev"));
    ASSERT_TRUE(p.exportDeviceProfile(d, path));

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The four spaces before the key are the indented form of QJsonDocument; the compact form
    // would have none.
    EXPECT_TRUE(bytes.contains("\n    \"DeviceList\": ["));
    const QJsonObject root = QJsonDocument::fromJson(bytes).object();
    EXPECT_EQ(root.keys(), QStringList{QStringLiteral("DeviceList")});
    EXPECT_EQ(root.value(QStringLiteral("DeviceList")).toArray().size(), 1);

    // A separate Prefs has no device yet, so name and GUID meet no clash and must come back
    // unchanged. Importing into p would number the name.
    Prefs other;
    DeviceProfile *back = other.importDeviceFile(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->DisplayName, QStringLiteral("Shop"));
    EXPECT_EQ(back->GUID, QStringLiteral("0123456789"));
    EXPECT_FLOAT_EQ(back->Width, 400.0f);

    // A folder that is not there: no file and a failure.
    EXPECT_FALSE(p.exportDeviceProfile(d, dir.filePath(QStringLiteral("no/such/out.ztdev"))));
}

TEST_F(PrefsDeviceList, ClearingKeepsTheDefaultIndex)
{
    Prefs p;
    p.deviceList.append(new DeviceProfile);
    // The index is kept although the list is empty afterwards, so it can point past the end.
    // Whoever uses it has to compare it with the list size.
    p.defaultDevice = 0;
    p.clearDeviceList();
    EXPECT_TRUE(p.deviceList.isEmpty());
    EXPECT_EQ(p.defaultDevice, 0);
}

TEST_F(PrefsDeviceList, DefaultDeviceIsTakenOnlyAsANumber)
{
    struct Case
    {
        QByteArray json;
        int expected;
    } cases[] = {
        {R"({"DefaultDevice": 2})", 2},
        {R"({"DefaultDevice": 1.9})", 1},
        {R"({"DefaultDevice": "0"})", 5},
        {R"({})", 5},
    };
    for (const Case &c : cases) {
        Prefs p;
        // Starting from 5 tells "not read" from "read as 0". The string "0" and a missing key
        // leave 5, while 1.9 loses its fraction and becomes 1.
        p.defaultDevice = 5;
        p.fromJson(QJsonDocument::fromJson(c.json).object());
        EXPECT_EQ(p.defaultDevice, c.expected) << c.json.constData();
    }
}
