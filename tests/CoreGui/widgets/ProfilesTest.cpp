/*
 * Tests the functions beneath the profile dialog against real files: reading and writing the list,
 * finding the current profile, checking keys, making, copying and deleting profile folders, and
 * building the arguments for a new instance. The list is a QVariantMap held by the caller:
 * ReadProfiles fills it, DuplicateProfile and DeleteProfile change it, and WriteProfiles saves it.
 * Keys double as folder names, so several cases check that a malformed key creates, removes or
 * starts nothing. The two aliases name separate suites that share one fixture class.
 */
#include "JsonVariantFile.h"
#include "ProfileTestSupport.h"
#include "Profiles.h"

#include "AppFolders.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

using JsonVariantFileTest = ProfileFolderTest;

TEST_F(JsonVariantFileTest, MissingBrokenAndGoodFiles)
{
    JsonVariantFile missing;
    EXPECT_FALSE(missing.load(m_home.filePath(QStringLiteral("nope.json"))));
    EXPECT_FALSE(missing.opened());
    EXPECT_TRUE(missing.errorText().startsWith(QLatin1String("Unable to open file: ")));

    const QString broken = m_home.filePath(QStringLiteral("broken.json"));
    {
        // The inner block closes f, so the bytes are on disk before they are loaded.
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\"a\": [1, 2");
    }
    JsonVariantFile bad(broken);
    EXPECT_TRUE(bad.opened());
    EXPECT_FALSE(bad.errorText().isEmpty());

    JsonVariantFile out(QVariant(QVariantList{1, QStringLiteral("x")}));
    const QString good = m_home.filePath(QStringLiteral("good.json"));
    ASSERT_TRUE(out.save(good));
    JsonVariantFile in(good);
    EXPECT_TRUE(in.errorText().isEmpty());
    // The 1 comes back as a double, but QVariant compares numbers by value, so it still equals the
    // int.
    EXPECT_EQ(in.root().toList(), (QVariantList{1, QStringLiteral("x")}));
}

TEST_F(JsonVariantFileTest, FailedWriteIsReported)
{
    // A plain file takes the place of a folder, so opening a path below it fails whatever rights
    // the user has.
    QFile blocker(m_home.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    JsonVariantFile out(QVariant(QVariantMap{{QStringLiteral("a"), 1}}));
    const QString path = m_home.filePath(QStringLiteral("file/inside.json"));
    EXPECT_FALSE(out.save(path));
    EXPECT_EQ(out.errorText(), QStringLiteral("Unable to open file: %1").arg(path));
}

using ProfilesTest = ProfileFolderTest;

TEST_F(ProfilesTest, NoListFileMeansNoProfiles)
{
    QVariantMap list;
    QString error;
    // A missing list is a normal state: the result is true and the map lacks even the default
    // entry. CurrentProfile still recognises the core folder, which ProfileDir returns for a null
    // key.
    EXPECT_TRUE(ReadProfiles(list, error));
    EXPECT_TRUE(list.isEmpty());
    QString key, name, icon;
    bool isDefault = false;
    EXPECT_TRUE(CurrentProfile(ProfileDir(QString()), key, name, icon, isDefault));
    EXPECT_TRUE(isDefault);
    EXPECT_EQ(key, QStringLiteral("**default**"));
    EXPECT_EQ(icon, QStringLiteral("profile_logo"));
}

TEST_F(ProfilesTest, ArrayRootIsMalformed)
{
    writeList("[1, 2]");
    QVariantMap list;
    QString error;
    EXPECT_FALSE(ReadProfiles(list, error));
    EXPECT_EQ(error, QStringLiteral("Profile config is malformed"));
    // Even on failure the map holds the default entry and a start-up flag set to false. keys() is
    // sorted by character code, so the capital S comes before the small d.
    EXPECT_EQ(list.keys(), (QStringList{QStringLiteral("**ShowAtStart**"), QStringLiteral("**default**")}));
    EXPECT_FALSE(list.value(QStringLiteral("**ShowAtStart**")).toBool());
}

TEST_F(ProfilesTest, OwnDefaultMemberIsReplacedAndNotWritten)
{
    // The entry named Mine gives way to the built-in one named Default when the list is read, and
    // writing leaves that one out. The Laser entry survives the round trip.
    writeList(R"({"**default**": {"name": "Mine", "icon": "x"}, "ABCDEFGH": {"name": "Laser", "icon": "profile_2"},
                 "**ShowAtStart**": true})");
    QVariantMap list;
    QString error;
    ASSERT_TRUE(ReadProfiles(list, error));
    EXPECT_EQ(list.value(QStringLiteral("**default**")).toMap().value(QStringLiteral("name")).toString(),
              QStringLiteral("Default"));
    EXPECT_TRUE(list.value(QStringLiteral("**ShowAtStart**")).toBool());
    ASSERT_TRUE(WriteProfiles(list, error));
    const QJsonObject root = QJsonDocument::fromJson(readList()).object();
    EXPECT_FALSE(root.contains(QLatin1String("**default**")));
    EXPECT_EQ(root.value(QLatin1String("ABCDEFGH")).toObject().value(QLatin1String("name")).toString(),
              QStringLiteral("Laser"));
}

TEST_F(ProfilesTest, UnparsableListFailsCurrentProfileEvenOnCoreFolder)
{
    writeList("{nonsense");
    // The start value x shows that key is filled in even though the call fails: the result is
    // false, while the outputs describe the default profile.
    QString key = QStringLiteral("x"), name, icon;
    bool isDefault = false;
    EXPECT_FALSE(CurrentProfile(ProfileDir(QString()), key, name, icon, isDefault));
    EXPECT_EQ(key, QStringLiteral("**default**"));
    EXPECT_TRUE(isDefault);
}

TEST_F(ProfilesTest, ListedProfileFolderIsCurrentProfile)
{
    writeList(R"({"ABCDEFGH": {"name": "Laser", "icon": "profile_2"}})");
    QString key, name, icon;
    bool isDefault = true;
    const QString folder = QDir::cleanPath(ProfileDir(QStringLiteral("ABCDEFGH")));
    EXPECT_TRUE(CurrentProfile(folder, key, name, icon, isDefault));
    EXPECT_EQ(key, QStringLiteral("ABCDEFGH"));
    EXPECT_EQ(name, QStringLiteral("Laser"));
    EXPECT_EQ(icon, QStringLiteral("profile_2"));
    EXPECT_FALSE(isDefault);
    // A well-formed key that is not in the list does not make its folder a current profile.
    EXPECT_FALSE(CurrentProfile(QDir::cleanPath(ProfileDir(QStringLiteral("ZZZZZZZZ"))), key, name, icon, isDefault));
}

TEST_F(ProfilesTest, UnreadableExistingListIsAnErrorNotAnEmptyList)
{
    QDir().mkpath(listFile()); // a folder where the file should be cannot be opened as one
    QVariantMap list;
    QString error;
    // A missing list gives true, an existing one that cannot be opened gives false. Were the two
    // treated alike, a caller would take unreadable profiles for no profiles.
    EXPECT_FALSE(ReadProfiles(list, error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(ProfilesTest, WriteKeepsMalformedListAside)
{
    writeList("{\"ABCDEFGH\": {\"name\": \"Las");
    QVariantMap list;
    QString error;
    list.insert(QStringLiteral("QWERTYUI"), QVariantMap{{QStringLiteral("name"), QStringLiteral("New")}});
    // The write goes ahead, but the broken text is first kept byte for byte beside the list, so a
    // new list does not wipe out what the old one held.
    ASSERT_TRUE(WriteProfiles(list, error));
    QFile aside(listFile() + QStringLiteral(".malformed"));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), QByteArray("{\"ABCDEFGH\": {\"name\": \"Las"));
}

TEST_F(ProfilesTest, FailedWriteIsReported)
{
    QDir().mkpath(listFile()); // the list path is taken by a folder
    QVariantMap list;
    QString error;
    EXPECT_FALSE(WriteProfiles(list, error));
    EXPECT_TRUE(error.startsWith(QLatin1String("Unable to open file: ")));
}

TEST(ProfileKeys, NewKeysAreValidAndDiffer)
{
    const QString a = NewProfileFolderName();
    const QString b = NewProfileFolderName();
    EXPECT_TRUE(IsValidProfileKey(a)) << a.toStdString();
    EXPECT_TRUE(IsValidProfileKey(b)) << b.toStdString();
    EXPECT_NE(a, b);
}

TEST(ProfileKeys, OnlyProgramMadeKeysAreValid)
{
    // The rows fit a rule of eight ASCII letters or digits. ABCDEFG has seven characters and
    // ABCDEFGHI nine, while ../../xx, ABCD/EFG, ABCDEFG. and the one starting with Ä have exactly
    // eight and so fail on their characters alone. fromUtf8 makes Ä a single character, which
    // keeps that row at eight.
    for (const char *bad : {"", "ABCDEFG", "ABCDEFGHI", "../../xx", "ABCD/EFG", "**default**", "ABCDEFG.", "ÄBCDEFGH"})
        EXPECT_FALSE(IsValidProfileKey(QString::fromUtf8(bad))) << bad;
    EXPECT_TRUE(IsValidProfileKey(QStringLiteral("aZ09bY18")));
}

TEST_F(ProfilesTest, InvalidKeysCreateNothing)
{
    EXPECT_FALSE(EnsureProfileDir(QStringLiteral("../../escape")));
    EXPECT_FALSE(EnsureProfileDir(QStringLiteral("ABC")));
    // Seen from the profiles folder, ../../escape leads to m_home/escape, so a folder made by
    // mistake would show up there. The profiles folder must not appear either, so a key has to be
    // checked before anything is created.
    EXPECT_FALSE(QDir(m_home.filePath(QStringLiteral("escape"))).exists());
    EXPECT_FALSE(QDir(configDir() + QStringLiteral("/profiles")).exists());
    EXPECT_TRUE(EnsureProfileDir(QStringLiteral("ABCDEFGH")));
    EXPECT_TRUE(QDir(configDir() + QStringLiteral("/profiles/ABCDEFGH")).exists());
}

TEST_F(ProfilesTest, DuplicateCopiesOnlyPreferences)
{
    const QString src = ProfileDir(QStringLiteral("SRCxxxx1"));
    QDir().mkpath(src);
    for (const char *name : {"prefs.ini", "hotkeys.json"}) {
        QFile f(QDir(src).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{}");
    }
    QVariantMap list;
    list.insert(QStringLiteral("SRCxxxx1"),
                QVariantMap{{QStringLiteral("name"), QStringLiteral("Src")}, {QStringLiteral("icon"), QStringLiteral("profile_1")}});
    QString newKey, error;
    ASSERT_TRUE(DuplicateProfile(QStringLiteral("SRCxxxx1"), list, newKey, error)) << error.toStdString();
    EXPECT_TRUE(IsValidProfileKey(newKey));
    const QDir copy(ProfileDir(newKey));
    EXPECT_TRUE(copy.exists(QStringLiteral("prefs.ini")));
    EXPECT_FALSE(copy.exists(QStringLiteral("hotkeys.json")));
    // The name is copied unchanged; the suffix (Duplicate) that the dialog shows is not added at
    // this level.
    EXPECT_EQ(list.value(newKey).toMap().value(QStringLiteral("name")).toString(), QStringLiteral("Src"));

    // Without preferences the copy is an empty folder.
    QString second;
    // This key has neither a folder nor a list entry, yet it is well formed and the call succeeds.
    // The next test shows a malformed key being refused.
    ASSERT_TRUE(DuplicateProfile(QStringLiteral("EMPTYxx1"), list, second, error));
    EXPECT_TRUE(QDir(ProfileDir(second)).isEmpty());
}

TEST_F(ProfilesTest, DuplicateOfInvalidKeyIsRefused)
{
    QVariantMap list;
    QString newKey, error;
    EXPECT_FALSE(DuplicateProfile(QStringLiteral("../.."), list, newKey, error));
    EXPECT_EQ(error, QStringLiteral("Source profile directory does not exist!"));
}

TEST_F(ProfilesTest, DeleteRemovesFolderAndEntry)
{
    QVariantMap list{{QStringLiteral("ABCDEFGH"), QVariantMap()}, {QStringLiteral("NOFOLDER"), QVariantMap()}};
    // The subfolder makes the profile folder non-empty, so a plain rmdir would not be enough to
    // remove it.
    QDir().mkpath(ProfileDir(QStringLiteral("ABCDEFGH")) + QStringLiteral("/presets"));
    QString error;
    ASSERT_TRUE(DeleteProfile(QStringLiteral("ABCDEFGH"), list, error));
    EXPECT_FALSE(QDir(ProfileDir(QStringLiteral("ABCDEFGH"))).exists());
    // A missing folder is no failure, and the entry is still dropped.
    ASSERT_TRUE(DeleteProfile(QStringLiteral("NOFOLDER"), list, error));
    EXPECT_TRUE(list.isEmpty());
}

TEST_F(ProfilesTest, DeleteOfHandWrittenKeyTouchesNoFolder)
{
    // A key that climbs out of the profiles folder must not remove what it points at.
    const QString victim = configDir() + QStringLiteral("/keepme");
    QDir().mkpath(victim);
    QVariantMap list{{QStringLiteral("../keepme"), QVariantMap()}};
    QString error;
    // From the profiles folder this key leads to configDir/keepme. The result is true because the
    // entry leaves the map, though the folder stays. The default profile cannot be deleted, so its
    // key gives false.
    ASSERT_TRUE(DeleteProfile(QStringLiteral("../keepme"), list, error));
    EXPECT_TRUE(QDir(victim).exists());
    EXPECT_TRUE(list.isEmpty());
    EXPECT_FALSE(DeleteProfile(QStringLiteral("**default**"), list, error));
}

// One call of LaunchArguments. current is a command line with the program name first, and keep
// says whether its arguments are carried over into the result.
struct LaunchCase
{
    const char *name;
    QStringList current;
    QString folder;
    bool keep;
    QString file;
    QStringList expected;
};

class LaunchArgumentsTest : public testing::TestWithParam<LaunchCase>
{
};

TEST_P(LaunchArgumentsTest, Builds)
{
    const LaunchCase &c = GetParam();
    EXPECT_EQ(LaunchArguments(c.current, c.folder, c.keep, c.file), c.expected);
}

// With keep, the program name, any --forcenew and --prefsdir with its value are removed, then
// --forcenew and the new folder are appended: -d --prefsdir /old /p/job.ztrl2 becomes -d
// /p/job.ztrl2 --forcenew --prefsdir /new. The file is ignored then, so b.ztrl does not appear.
// Without keep nothing is carried over: -d is gone and x.ztrl comes last.
INSTANTIATE_TEST_SUITE_P(
    Table, LaunchArgumentsTest,
    testing::Values(
        LaunchCase{"keep_replaces_folder",
                   {"Zentrel", "-d", "--prefsdir", "/old", "/p/job.ztrl2"},
                   "/new",
                   true,
                   "",
                   {"-d", "/p/job.ztrl2", "--forcenew", "--prefsdir", "/new"}},
        LaunchCase{"keep_drops_forcenew", {"Zentrel", "--forcenew", "a.ztrl"}, "", true, "b.ztrl", {"a.ztrl", "--forcenew"}},
        LaunchCase{"fresh_with_file", {"Zentrel", "-d"}, "/tmp/p", false, "x.ztrl", {"--forcenew", "--prefsdir", "/tmp/p", "x.ztrl"}},
        LaunchCase{"fresh_plain", {"Zentrel", "-d"}, "", false, "", {"--forcenew"}}),
    [](const testing::TestParamInfo<LaunchCase> &i) { return std::string(i.param.name); });

TEST_F(ProfilesTest, LaunchProfileStartsProgramOnProfileFolder)
{
    QStringList started;
    // The lambda refers to a local variable and this fixture does not reset the launcher, so the
    // test has to do so itself before it returns.
    SetInstanceLauncher([&started](const QString &, const QStringList &args) {
        started = args;
        return true;
    });
    LaunchProfile(QStringLiteral("ABCDEFGH"), false);
    EXPECT_EQ(started, (QStringList{QStringLiteral("--forcenew"), QStringLiteral("--prefsdir"),
                                    ProfileDir(QStringLiteral("ABCDEFGH"))}));
    // Cleared so that an empty list afterwards shows that the malformed key never reached the
    // launcher.
    started.clear();
    LaunchProfile(QStringLiteral("../../x"), false);
    EXPECT_TRUE(started.isEmpty());
    SetInstanceLauncher(nullptr);
}

} // namespace
