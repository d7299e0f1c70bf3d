/*
 * Checks the rules of the bundle format without any dialog or archive: how members are named, how
 * links between entries are resolved, what the manifest contains, which versions are accepted and
 * which names and preference keys pass. The writing side is tested in the order the functions
 * depend on each other: entries go into a ZipActionModel, MakeUniqueMemberNames() gives the
 * checked ones their file names, ResolveBundleLinks() uses the map it returns, and
 * BundleManifestDocument() turns the tree into JSON. The reading side is tested on single JSON
 * values. Most tests are tables of cases.
 */
#include "BundleFormat.h"
#include "ZipActionModel.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// Builds an entry as for a file on disk, with "name", "source" and "filename" all set to the last
// part of the path: "/a/M.czt" gives "M.czt". The node is allocated here and handed to a model by
// addToGroup().
ZipAction *fileEntry(const QString &path, bool checked = true)
{
    auto *node = new ZipAction;
    node->properties.insert("id", "file:" + path);
    node->properties.insert("class", "writer");
    node->properties.insert("name", path.section('/', -1));
    node->properties.insert("path", path);
    node->properties.insert("source", path.section('/', -1));
    node->properties.insert("filename", path.section('/', -1));
    node->properties.insert("checkable", true);
    node->properties.insert("checked", checked);
    return node;
}

// Version and token are fixed, so tests can compare them with known values.
QJsonObject manifestBody(const ZipAction &root)
{
    return QJsonDocument::fromJson(BundleManifestDocument(root, "1.7.00", "abc"))
        .object()
        .value("ZentrelSoftware")
        .toObject();
}

} // namespace

TEST(BundleMemberNames, SameFileNamesGetNumbers)
{
    struct Case
    {
        const char *what;
        QStringList paths;
        QStringList expected;
    };
    // The number goes before the first dot, so a second a.b.czt becomes a_1.b.czt and not
    // a.b_1.czt. Reserved names get a number even on first use. In the last case the third entry
    // wants x.czt, which is taken, then x_1.czt, which the second entry holds under its own name,
    // and so ends at x_2.czt.
    const Case cases[] = {
        {"three libraries", {"/a/Materials.czt", "/b/Materials.czt", "/c/Materials.czt"},
         {"Materials.czt", "Materials_1.czt", "Materials_2.czt"}},
        {"suffix after the first dot", {"/a/a.b.czt", "/b/a.b.czt"}, {"a.b.czt", "a_1.b.czt"}},
        {"no suffix", {"/a/lib", "/b/lib"}, {"lib", "lib_1"}},
        {"reserved names", {"/a/vendor.json", "/a/ZentrelSoftware.json"}, {"vendor_1.json", "ZentrelSoftware_1.json"}},
        {"a free candidate already taken", {"/a/x.czt", "/b/x_1.czt", "/c/x.czt"}, {"x.czt", "x_1.czt", "x_2.czt"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ZipActionModel model;
        for (const QString &p : c.paths)
            model.addToGroup(fileEntry(p), "Material Libraries");
        // Runs after the whole tree is filled, since a name can be judged unique only against the
        // other entries.
        MakeUniqueMemberNames(model.rootAction);
        QStringList got;
        QVector<ZipAction *> writers;
        model.rootAction.collect("class", "writer", writers);
        for (ZipAction *w : writers)
            got << w->properties.value("filename").toString();
        EXPECT_EQ(got, c.expected);
    }
}

TEST(BundleMemberNames, UncheckedEntriesTakeNoName)
{
    // Both files are called M.czt. If the unchecked one reserved the name, the other would come
    // out as M_1.czt.
    ZipActionModel model;
    model.addToGroup(fileEntry("/a/M.czt", false), "G");
    model.addToGroup(fileEntry("/b/M.czt"), "G");
    const auto byPath = MakeUniqueMemberNames(model.rootAction);
    EXPECT_EQ(model.rootAction.find("path", "/b/M.czt")->properties.value("filename").toString(), "M.czt");
    EXPECT_FALSE(byPath.contains("/a/M.czt"));
}

TEST(BundleManifest, LinksFollowTheExportedLibrary)
{
    ZipActionModel model;
    model.addToGroup(fileEntry("/a/M.czt"), "Material Libraries");
    model.addToGroup(fileEntry("/b/M.czt"), "Material Libraries");
    model.addToGroup(fileEntry("/c/Off.czt", false), "Material Libraries");
    // Devices start with stale link values and with keys that must stay out of the manifest, so
    // the test sees whether both are replaced or dropped.
    auto device = [](const char *name, const char *link) {
        auto *d = new ZipAction;
        d->properties = {{"id", QString("data:") + name}, {"class", "writer"}, {"name", name},
                         {"filename", QString(name) + ".ztdev"}, {"checked", true}, {"link-path", link},
                         {"link-name", "stale"}, {"link-filename", "stale"}, {"modified", QDateTime::currentDateTime()},
                         {"size", 42}, {"desc", "tip"}};
        return d;
    };
    model.addToGroup(device("D1", "/b/M.czt"), "Devices");
    model.addToGroup(device("D2", "/c/Off.czt"), "Devices");
    model.addToGroup(device("D3", "/nowhere/X.czt"), "Devices");
    // The names must be settled first: the map from path to member name is what the links are
    // resolved with.
    ResolveBundleLinks(model.rootAction, MakeUniqueMemberNames(model.rootAction));

    const QJsonArray manifest = manifestBody(model.rootAction).value("manifest").toArray();
    // Two checked libraries and three devices.
    ASSERT_EQ(manifest.size(), 5); // the unchecked library is left out
    QJsonObject d1, d2, d3;
    for (const QJsonValue &v : manifest) {
        const QJsonObject o = v.toObject();
        if (o.value("name") == "D1") d1 = o;
        if (o.value("name") == "D2") d2 = o;
        if (o.value("name") == "D3") d3 = o;
        for (const char *never : {"id", "class", "path", "link-path", "checked", "checkable", "desc", "modified"})
            EXPECT_FALSE(o.contains(never)) << never;
    }
    // /b/M.czt is the second library with that file name, so its member is M_1.czt. The link has
    // to use that name, while "link-name" keeps the plain M.czt for display.
    EXPECT_EQ(d1.value("link-filename").toString(), "M_1.czt");
    EXPECT_EQ(d1.value("link-name").toString(), "M.czt");
    EXPECT_TRUE(d1.value("size").isDouble());
    EXPECT_EQ(d1.value("size").toInt(), 42);
    // D2 links to a library that is unchecked, D3 to one that is not in the tree. Neither has a
    // member to point at, so the stale link values must be gone and not written out.
    for (const QJsonObject &o : {d2, d3}) {
        EXPECT_FALSE(o.contains("link-name"));
        EXPECT_FALSE(o.contains("link-filename"));
    }
}

TEST(BundleManifest, EmptyBundleStillHasVersionAndToken)
{
    ZipActionModel model;
    model.addToGroup(fileEntry("/a/M.czt", false), "G");
    const QJsonObject body = manifestBody(model.rootAction);
    // toArray() also gives an empty array for a missing key, so the type is checked separately.
    EXPECT_TRUE(body.value("manifest").isArray());
    EXPECT_TRUE(body.value("manifest").toArray().isEmpty());
    EXPECT_EQ(body.value("version").toObject().value("Bundle").toString(), "1.0");
    EXPECT_EQ(body.value("version").toObject().value("Zentrel").toString(), "1.7.00");
    EXPECT_EQ(body.value("guid").toString(), "abc");
}

TEST(BundleManifest, TokenIsTenLettersOrDigits)
{
    // The token differs from call to call, so several are sampled.
    for (int i = 0; i < 20; ++i) {
        const QString t = BundleToken();
        EXPECT_EQ(t.size(), 10);
        // isLetterOrNumber() accepts letters of any script; the limit of 128 narrows it to ASCII.
        for (QChar c : t)
            EXPECT_TRUE(c.isLetterOrNumber() && c.unicode() < 128) << qPrintable(t);
    }
}

TEST(BundleVersion, Rule)
{
    struct Case
    {
        QJsonValue version;
        BundleVersionCheck expected;
    };
    auto v = [](const QJsonValue &bundle, const QJsonValue &app) {
        return QJsonObject{{"Bundle", bundle}, {"Zentrel", app}};
    };
    // Compared with program version 1.7.00. Older versions pass down to 0.1.0, while 0.0.5 is
    // refused. A higher minor or major number counts as newer, which is a result of its own and
    // not a refusal. The program version needs exactly three numeric parts, and both versions must
    // be strings: the numbers 1.7 and 1.0 are refused, and so is a version that is no object.
    const Case cases[] = {
        {v("1.0", "1.7.00"), BundleVersionCheck::Accepted},
        {v("1.0", "1.6.99"), BundleVersionCheck::Accepted},
        {v("1.0", "0.1.0"), BundleVersionCheck::Accepted},
        {v("1.0", "1.8.00"), BundleVersionCheck::Newer},
        {v("1.0", "2.0.0"), BundleVersionCheck::Newer},
        {v("1.0", "1.6"), BundleVersionCheck::Refused},
        {v("1.0", "0.0.5"), BundleVersionCheck::Refused},
        {v("1.0", "1.x.0"), BundleVersionCheck::Refused},
        {v("1.0", "1.7.0.1"), BundleVersionCheck::Refused},
        {v("1.0", 1.7), BundleVersionCheck::Refused},
        {v("1.1", "1.7.00"), BundleVersionCheck::Refused},
        {v(1.0, "1.7.00"), BundleVersionCheck::Refused},
        {QJsonValue("1.0"), BundleVersionCheck::Refused},
    };
    // The value is wrapped in an array for the failure text because a JSON document can hold only
    // an array or an object.
    for (const Case &c : cases)
        EXPECT_EQ(CheckBundleVersionValue(c.version, "1.7.00"), c.expected)
            << QJsonDocument(QJsonArray{c.version}).toJson(QJsonDocument::Compact).constData();
}

TEST(BundleManifest, ReaderEntryTakesOnlyTypedKeys)
{
    struct Case
    {
        QJsonValue size;
        QVariant expected;
    };
    // A number that is no whole int reads as 0: 12.5 has a fraction and 4294967296 is 2 to the
    // power of 32. Anything that is no number leaves the key out. A default QJsonValue is null and
    // not undefined, so the last case writes an explicit null.
    const Case cases[] = {
        {12.5, 0}, {2048, 2048}, {-1, -1}, {4294967296.0, 0}, {"12", QVariant()}, {QJsonValue(), QVariant()},
    };
    for (const Case &c : cases) {
        // "name" has the wrong type and is dropped for that. "checked" and "path" have plausible
        // types but are not for the bundle to decide.
        QJsonObject o{{"action", "import-cutlib"}, {"name", 5}, {"checked", false}, {"path", "/etc/passwd"}};
        if (!c.size.isUndefined())
            o.insert("size", c.size);
        std::unique_ptr<ZipAction> e(ZipActionFromManifestEntry(o));
        EXPECT_EQ(e->properties.value("size"), c.expected);
        EXPECT_EQ(e->properties.value("action").toString(), "import-cutlib");
        EXPECT_FALSE(e->properties.contains("name"));
        EXPECT_FALSE(e->properties.contains("checked"));
        EXPECT_FALSE(e->properties.contains("path"));
        // The class is set by the reader itself; the input has none.
        EXPECT_EQ(e->properties.value("class").toString(), "reader");
    }
}

TEST(BundleNames, OnlyPlainFileNamesPass)
{
    // Separators of both kinds, ".." anywhere in the name and control characters are refused,
    // including 0x7f and 0x85 beyond the usual range below 32. A leading dot and letters outside
    // ASCII are fine.
    const struct
    {
        QString name;
        bool plain;
    } cases[] = {
        {"Materials.czt", true}, {"a_1.b.czt", true}, {"Ünïcode lib.ztart", true}, {".hidden", true},
        {"", false}, {".", false}, {"..", false}, {"../x", false}, {"a/b", false}, {"/etc/passwd", false},
        {"a\\b", false}, {"x..y", false}, {QString("a") + QChar(0) + "b", false}, {"a\nb", false},
        {QString("a") + QChar(0x7f), false}, {QString("a") + QChar(0x85), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsPlainBundleFileName(c.name), c.plain) << qPrintable(c.name);
}

TEST(BundlePrefs, StripsTheSixteenKeysOnly)
{
    QJsonObject prefs;
    for (const QString &k : BundleStrippedPrefKeys())
        prefs.insert(k, 1);
    prefs.insert("MaterialLibraries", QJsonArray{"x"});
    prefs.insert("DefaultDevice", "d");
    // Pins the size of the list, so that adding or removing a stripped key has to be a deliberate
    // change here too.
    EXPECT_EQ(BundleStrippedPrefKeys().size(), 16);
    const QJsonObject out = BundlePrefsJson(prefs);
    // keys() returns the names sorted, not in the order of insertion.
    EXPECT_EQ(out.keys(), (QStringList{"DefaultDevice", "MaterialLibraries"}));
}
