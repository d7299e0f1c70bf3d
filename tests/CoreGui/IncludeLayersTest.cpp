// Dependencies point one way: every source folder names the lower folders it builds on, and an
// #include of a header from any other folder, or a link to its library, fails here with the file,
// the line and the rule.
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <functional>

namespace {

struct LayerRow
{
    // Path from the source root with forward slashes, spelled just as folderOf() returns it,
    // because the two are compared as text.
    const char *folder;
    // The folders it builds on; what they may include, it may include too.
    QStringList below;
};

// One row per library folder, as its CMake target links them. A folder without a row fails the
// test, so a new folder is placed here first.
const QVector<LayerRow> &layerTable()
{
    // Lists direct steps only; LayerRules::reachable() follows them further. CoreGui/model/file
    // names just CoreGui/model, yet through it also reaches CoreGui, the cut settings, the
    // preferences, the laser profile and platform. Lying inside another folder grants nothing:
    // CoreGui/codec has an empty list and so may not include headers of CoreGui.
    static const QVector<LayerRow> rows = {
        {"platform", {}},
        {"platform/devices", {}},
        {"platform/propertybrowser", {}},
        {"platform/camera", {}},
        {"CoreGui", {"platform"}},
        {"CoreGui/codec", {}},
        {"CoreGui/model/cutsettings", {"CoreGui"}},
        {"CoreGui/laser/profile", {"CoreGui", "CoreGui/model/cutsettings"}},
        {"CoreGui/prefs", {"CoreGui", "CoreGui/model/cutsettings", "CoreGui/laser/profile"}},
        {"CoreGui/model", {"CoreGui", "CoreGui/model/cutsettings", "CoreGui/prefs"}},
        {"CoreGui/model/file", {"CoreGui/model"}},
        {"CoreGui/image", {"CoreGui/model", "CoreGui/widgets",
                           "CoreGui/geometry/raster", "CoreGui/formats"}},
        {"CoreGui/geometry", {"CoreGui/model"}},
        {"CoreGui/geometry/raster", {"CoreGui/geometry"}},
        {"CoreGui/geometry/plan", {"CoreGui/geometry", "CoreGui/geometry/raster", "CoreGui/laser/profile"}},
        {"CoreGui/geometry/nest", {"CoreGui/geometry"}},
        {"CoreGui/formats", {"CoreGui/geometry", "CoreGui/model/file", "CoreGui/codec"}},
        {"CoreGui/laser/galvo", {"CoreGui", "CoreGui/laser/connection"}},
        {"CoreGui/laser/connection", {"CoreGui", "CoreGui/laser/profile", "CoreGui/prefs", "platform/devices"}},
        {"CoreGui/laser", {"CoreGui/laser/connection", "CoreGui/geometry/plan", "CoreGui/laser/galvo"}},
        {"CoreGui/laser/dsp", {"CoreGui/laser", "CoreGui/codec"}},
        {"CoreGui/widgets", {"CoreGui", "CoreGui/prefs"}},
        {"CoreGui/text", {"CoreGui/model/file", "CoreGui/widgets"}},
        {"CoreGui/editing", {"CoreGui/geometry", "CoreGui/widgets", "CoreGui/model/file", "CoreGui/machine", "CoreGui/formats"}},
        {"CoreGui/canvas", {"CoreGui/geometry", "CoreGui/text"}},
        {"CoreGui/devices", {"CoreGui/laser/dsp", "CoreGui/widgets", "CoreGui/laser/galvo"}},
        {"CoreGui/machine", {"CoreGui/laser", "CoreGui/widgets", "platform/propertybrowser", "CoreGui/image", "CoreGui/cutsettings"}},
        {"CoreGui/galvo", {"CoreGui/machine", "CoreGui/laser/galvo", "CoreGui/model/file"}},
        {"CoreGui/machinecontrol", {"CoreGui/laser", "CoreGui/widgets"}},
        {"CoreGui/cutsettings", {"CoreGui/laser", "CoreGui/widgets"}},
        {"CoreGui/settings", {"CoreGui/text", "CoreGui/widgets", "CoreGui/editing"}},
        {"CoreGui/camera", {"CoreGui/laser", "platform/camera", "CoreGui/canvas", "CoreGui/machinecontrol",
                            "CoreGui/widgets", "CoreGui/model/file"}},
        {"CoreGui/mainwindow/form", {}},
        {"CoreGui/mainwindow",
         {"CoreGui/model/file", "CoreGui/image", "CoreGui/formats", "CoreGui/geometry/nest", "CoreGui/editing",
          "CoreGui/canvas", "CoreGui/devices", "CoreGui/machine", "CoreGui/machinecontrol", "CoreGui/cutsettings",
          "CoreGui/settings", "CoreGui/galvo",
          "CoreGui/camera"}},
        {"CoreGui/app", {"CoreGui/mainwindow"}},
    };
    return rows;
}

// Lets one folder include from one other, in that direction only. The pair is matched exactly, so
// folders built on either of them gain nothing from it.
struct LayerException
{
    const char *folder;
    const char *includes;
    const char *why;
};

// Known wrong includes being mended elsewhere; each pair goes once its include is gone.
const QVector<LayerException> &layerExceptions()
{
    // While this is empty, the project has to satisfy the table without exemptions.
    static const QVector<LayerException> rows;
    return rows;
}

// The rules in the form both checks use. They are passed in as a value, so the fixture can run the
// same checks on a small tree with its own rows.
struct LayerRules
{
    // Folder to the folders it names directly, without the indirect ones.
    QHash<QString, QStringList> below;
    // Pairs of the including folder and the folder it includes from.
    QSet<QPair<QString, QString>> exceptions;

    // Every folder reachable from the folder's row, the folder itself included.
    QSet<QString> reachable(const QString &folder) const
    {
        QSet<QString> seen;
        // Walks the table depth first. The lambda calls itself, which needs a named std::function
        // that it can capture by reference.
        std::function<void(const QString &)> visit = [&](const QString &f) {
            if (seen.contains(f))
                return;
            // Marked before its lower folders are visited, so a cycle in the table ends the walk
            // instead of recursing for ever.
            seen.insert(f);
            // A folder without a row yields an empty list here, so it reaches only itself.
            for (const QString &b : below.value(f))
                visit(b);
        };
        visit(folder);
        return seen;
    }
};

LayerRules projectRules()
{
    LayerRules rules;
    // insert() replaces an existing key, so a folder must have one row: with two, only the later
    // would count.
    for (const LayerRow &r : layerTable())
        rules.below.insert(QString::fromLatin1(r.folder), r.below);
    for (const LayerException &e : layerExceptions())
        rules.exceptions.insert({QString::fromLatin1(e.folder), QString::fromLatin1(e.includes)});
    return rules;
}

// Both checks scan these two trees, and table paths start with one of them. Sources elsewhere are
// not looked at.
const QStringList &sourceRoots()
{
    static const QStringList roots = {QStringLiteral("CoreGui"), QStringLiteral("platform")};
    return roots;
}

// The comparison is case-sensitive and knows just these two endings; a file with another ending is
// not scanned.
bool isSource(const QString &name)
{
    return name.endsWith(QLatin1String(".h")) || name.endsWith(QLatin1String(".cpp"));
}

// Source files under the roots, as paths relative to root, in a stable order.
QStringList listSources(const QString &root, const QStringList &folders)
{
    QStringList files;
    const QDir base(root);
    for (const QString &top : folders) {
        // Goes down into all subfolders, including those that are no library of their own;
        // folderOf() later assigns their files.
        QDirIterator it(base.filePath(top), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (isSource(path))
                files.append(base.relativeFilePath(path));
        }
    }
    // QDirIterator promises no order. Sorting keeps the reports the same on every machine, and the
    // tests below rely on it.
    files.sort();
    return files;
}

// Gives "CoreGui/low" for "CoreGui/low/Low.h". A path without a slash gives an empty string, which
// is what ends the climb in folderOf().
QString parentOf(const QString &relativePath)
{
    const int slash = relativePath.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : relativePath.left(slash);
}

// The library folder a file belongs to: the nearest folder above it with a CMakeLists.txt (a
// folder of resources or tools belongs to its library).
QString folderOf(const QString &root, const QString &relativePath)
{
    QString folder = parentOf(relativePath);
    // Climbs one folder at a time: CoreGui/low/res/tool.cpp has no CMakeLists.txt in res, so it
    // belongs to CoreGui/low. The climb stops before the root itself, so a CMakeLists.txt there
    // never claims a file.
    while (!folder.isEmpty() && !QFileInfo::exists(QDir(root).filePath(folder + QLatin1String("/CMakeLists.txt"))))
        folder = parentOf(folder);
    // With no CMakeLists.txt on the way up, the file's direct folder is used, so a report can
    // still name a place.
    return folder.isEmpty() ? parentOf(relativePath) : folder;
}

// Every wrong include as "file:line: ..." with the rule it breaks; headers the tree does not
// hold (Qt, the system, generated forms) are not looked at.
QStringList layerViolations(const QString &root, const LayerRules &rules)
{
    const QStringList files = listSources(root, sourceRoots());
    // Maps a bare header name to its library folder. It has to be complete before any file is
    // checked, as an include may point to a header that sorts later. Header names are taken to be
    // unique in the tree; for equal names the last one in sort order counts.
    QHash<QString, QString> folderOfHeader;
    for (const QString &f : files) {
        if (f.endsWith(QLatin1String(".h")))
            folderOfHeader.insert(f.mid(f.lastIndexOf(QLatin1Char('/')) + 1), folderOf(root, f));
    }

    // Matches only a line that begins with the directive, with optional blanks around the "#", and
    // only the quoted form. Includes in angle brackets, after "//" or inside a string are passed
    // over. The group captures the path between the quotes.
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*\"([^\"]+)\""));
    QStringList out;
    // Folders already reported as missing from the table, so that one new folder gives one message
    // and not one per file.
    QSet<QString> unplaced;
    for (const QString &file : files) {
        const QString folder = folderOf(root, file);
        if (!rules.below.contains(folder)) {
            if (!unplaced.contains(folder))
                out.append(QStringLiteral("%1: folder has no row in the layer table").arg(folder));
            unplaced.insert(folder);
            // Without a row there is nothing to measure the includes against, so the file's lines
            // are skipped.
            continue;
        }
        const QSet<QString> allowed = rules.reachable(folder);
        // Splitting at the line feed alone is enough: a carriage return left at the end comes
        // after the closing quote, where the pattern no longer looks.
        const QList<QByteArray> lines = readFileBytes(QDir(root).filePath(file)).split('\n');
        for (int i = 0; i < lines.size(); ++i) {
            const QRegularExpressionMatch m = include.match(QString::fromUtf8(lines.at(i)));
            if (!m.hasMatch())
                continue;
            // Drops any folder written in the include, so "high/High.h" is looked up as "High.h",
            // the same form as the map's keys.
            const QString name = m.captured(1).mid(m.captured(1).lastIndexOf(QLatin1Char('/')) + 1);
            const auto owner = folderOfHeader.constFind(name);
            // Three cases pass: a header the tree does not hold, one from a folder within reach
            // (the file's own included), and an exempted pair. The order matters, as the iterator
            // may only be read once it is known not to be the end.
            if (owner == folderOfHeader.constEnd() || allowed.contains(owner.value())
                || rules.exceptions.contains({folder, owner.value()}))
                continue;
            // The index counts from 0 and editors count lines from 1. The message shows the
            // include as written, with any folder in it.
            out.append(QStringLiteral("%1:%2: includes %3 of %4, which %5 does not build on")
                           .arg(file)
                           .arg(i + 1)
                           .arg(m.captured(1), owner.value(), folder));
        }
    }
    return out;
}

// The libraries each folder's CMakeLists.txt links (DEPENDS and PRIVATE_DEPENDS of
// zt_add_library) must come from folders it builds on too, so the link lines follow the table.
QStringList linkViolations(const QString &root, const LayerRules &rules)
{
    // Captures the library's name and then everything up to the next closing bracket, across line
    // breaks. A call therefore must not hold a nested pair of round brackets, though ${...} is
    // fine.
    static const QRegularExpression library(QStringLiteral("zt_add_library\\(\\s*(zt_\\w+)([^)]*)\\)"));
    // Any word starting with zt_ in the rest of the call counts as a link, whichever keyword it
    // stands under. Names such as Qt5::Core do not match.
    static const QRegularExpression target(QStringLiteral("\\bzt_\\w+"));
    struct Library
    {
        QString folder;
        QString file;
        QStringList links;
    };
    // Filled from all CMakeLists.txt files before any link is judged, because a library may link
    // one whose file is read later. The key is the target name.
    QHash<QString, Library> libraries;
    const QDir base(root);
    for (const QString &top : sourceRoots()) {
        QDirIterator it(base.filePath(top), {QStringLiteral("CMakeLists.txt")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = base.relativeFilePath(it.next());
            const QString text = QString::fromUtf8(readFileBytes(base.filePath(file)));
            // One file may declare several libraries; each call becomes an entry of its own with
            // the same folder.
            auto calls = library.globalMatch(text);
            while (calls.hasNext()) {
                const QRegularExpressionMatch call = calls.next();
                Library lib{parentOf(file), file, {}};
                auto links = target.globalMatch(call.captured(2));
                while (links.hasNext())
                    lib.links.append(links.next().captured(0));
                libraries.insert(call.captured(1), lib);
            }
        }
    }
    QStringList out;
    QStringList names = libraries.keys();
    // A QHash has no fixed order, so the names are sorted to keep the report stable.
    names.sort();
    for (const QString &name : names) {
        const Library &lib = libraries.value(name);
        // A library in a folder without a row reaches only that folder, so its links to other
        // folders are reported.
        const QSet<QString> allowed = rules.reachable(lib.folder);
        for (const QString &link : lib.links) {
            const auto other = libraries.constFind(link);
            // A target that no scanned file declares has no folder to compare and is passed over;
            // otherwise the same rules apply as for includes.
            if (other == libraries.constEnd() || allowed.contains(other->folder)
                || rules.exceptions.contains({lib.folder, other->folder}))
                continue;
            out.append(QStringLiteral("%1: %2 links %3 of %4, which %5 does not build on")
                           .arg(lib.file, name, link, other->folder, lib.folder));
        }
    }
    return out;
}

// A small tree: "low" builds on nothing, "high" builds on "low".
class IncludeLayersFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without a temporary folder the tests would have nothing to work on, so the set-up stops
        // here.
        ASSERT_TRUE(dir.isValid());
        rules.below.insert(QStringLiteral("CoreGui/low"), {});
        // Three layers in a chain: top names only high and reaches low through it. CoreGui/new
        // gets a CMakeLists.txt below but no row on purpose.
        rules.below.insert(QStringLiteral("CoreGui/high"), {QStringLiteral("CoreGui/low")});
        rules.below.insert(QStringLiteral("CoreGui/top"), {QStringLiteral("CoreGui/high")});
        for (const char *f : {"CoreGui/low", "CoreGui/high", "CoreGui/top", "CoreGui/new"})
            write(qPrintable(QLatin1String(f) + QLatin1String("/CMakeLists.txt")), "");
        write("CoreGui/low/Low.h", "#pragma once\n");
        // This include points downward, so the tree starts without violations and each test sees
        // only what it adds.
        write("CoreGui/high/High.h", "#pragma once\n#include \"Low.h\"\n");
    }

    void write(const char *path, const char *text) { writeFileBytes(dir.filePath(QLatin1String(path)), text); }
    // Scans the tree anew at each call, so it must come after the test has written its files and
    // rules.
    QStringList violations() const { return layerViolations(dir.path(), rules); }

    // Each test gets its own fixture object and so its own folder, which Qt removes with the
    // object.
    QTemporaryDir dir;
    LayerRules rules;
};

} // namespace

TEST_F(IncludeLayersFixture, AnUpwardIncludeNamesFileLineHeaderAndRule)
{
    // The wrong include stands on the third line, after an empty one and with blanks around the
    // "#", so both the line count and the loose pattern are tested.
    write("CoreGui/low/Low.cpp", "#include \"Low.h\"\n\n  #  include \"High.h\"\n");
    EXPECT_EQ(violations(), QStringList{QStringLiteral(
                                "CoreGui/low/Low.cpp:3: includes High.h of CoreGui/high, which CoreGui/low does not "
                                "build on")});
}

TEST_F(IncludeLayersFixture, WhatTheRuleAllowsPasses)
{
    struct Case
    {
        const char *path;
        const char *text;
    };
    const Case cases[] = {
        {"CoreGui/high/High.cpp", "#include \"High.h\"\n#include \"Low.h\"\n"},
        // Two layers down, through the folder below.
        {"CoreGui/top/Top.cpp", "#include \"Low.h\"\n#include \"High.h\"\n"},
        // Headers of no folder of the tree, and includes that are not lines of their own.
        {"CoreGui/low/Other.cpp", "#include <High.h>\n#include \"ui_Low.h\"\n#include <QString>\n"
                                  "// #include \"High.h\"\nconst char *s = \"#include \\\"High.h\\\"\";\n"},
    };
    // All files go into one tree that is scanned once; a single wrong match in any of them would
    // make the list non-empty.
    for (const Case &c : cases)
        write(c.path, c.text);
    EXPECT_EQ(violations(), QStringList());
}

TEST_F(IncludeLayersFixture, AHeaderNamedWithAFolderAndAFileInAResourceFolderStillCount)
{
    write("CoreGui/low/Low.cpp", "#include \"high/High.h\"\n");
    // No CMakeLists.txt of its own: the file belongs to CoreGui/low.
    write("CoreGui/low/res/tool.cpp", "#include \"High.h\"\n");
    const QStringList found = violations();
    // An assertion and not an expectation, because the lines below read both entries and would run
    // past a shorter list.
    ASSERT_EQ(found.size(), 2) << qPrintable(found.join(QLatin1Char('\n')));
    // Sorted order puts Low.cpp before res/tool.cpp, as capital letters come first.
    EXPECT_TRUE(found.at(0).startsWith(QLatin1String("CoreGui/low/Low.cpp:1: includes high/High.h of CoreGui/high")));
    EXPECT_TRUE(found.at(1).startsWith(QLatin1String("CoreGui/low/res/tool.cpp:1: includes High.h of CoreGui/high, "
                                                     "which CoreGui/low")));
}

TEST_F(IncludeLayersFixture, AFolderWithoutARowFailsOnceAndAnExceptionLetsOnePairThrough)
{
    // Two files in the folder without a row must give one message, and their includes must not be
    // judged.
    write("CoreGui/new/A.cpp", "#include \"High.h\"\n");
    write("CoreGui/new/B.cpp", "#include \"Low.h\"\n");
    write("CoreGui/low/Low.cpp", "#include \"High.h\"\n");
    // Without this pair Low.cpp would add a second message about High.h.
    rules.exceptions.insert({QStringLiteral("CoreGui/low"), QStringLiteral("CoreGui/high")});
    EXPECT_EQ(violations(), QStringList{QStringLiteral("CoreGui/new: folder has no row in the layer table")});
}

TEST_F(IncludeLayersFixture, ALinkToAnUpperFolderFailsAndOneDownPasses)
{
    // The only wrong link: zt_low reaches up to zt_high, while Qt5::Core is no zt_ target.
    write("CoreGui/low/CMakeLists.txt", "zt_add_library(zt_low\n    SOURCES Low.h\n    DEPENDS Qt5::Core zt_high)\n");
    // The link down to zt_low is allowed, the variable does not match the pattern, and zt_outside
    // is declared nowhere in the tree, so none of them is reported.
    write("CoreGui/high/CMakeLists.txt",
          "zt_add_library(zt_high\n    SOURCES High.h\n    DEPENDS zt_low\n    PRIVATE_DEPENDS ${SOME_LIBRARY} zt_outside)\n");
    // zt_low is two layers down and is allowed through high; this call also stands on one line,
    // unlike the others.
    write("CoreGui/top/CMakeLists.txt", "zt_add_library(zt_top SOURCES Top.cpp DEPENDS zt_low zt_high)\n");
    EXPECT_EQ(linkViolations(dir.path(), rules),
              QStringList{QStringLiteral("CoreGui/low/CMakeLists.txt: zt_low links zt_high of CoreGui/high, which "
                                         "CoreGui/low does not build on")});
}

TEST(IncludeLayers, TheTableNamesRealFoldersAndHasNoCycle)
{
    const LayerRules rules = projectRules();
    // ZT_SOURCE_ROOT must be a string literal defined by the build, since QStringLiteral takes
    // nothing else.
    const QDir root(QStringLiteral(ZT_SOURCE_ROOT));
    for (auto it = rules.below.constBegin(); it != rules.below.constEnd(); ++it) {
        EXPECT_TRUE(root.exists(it.key())) << qPrintable(it.key());
        for (const QString &b : it.value()) {
            // A name without a row of its own, such as a misspelt one, would end the walk there
            // and quietly narrow what the folder may include.
            EXPECT_TRUE(rules.below.contains(b)) << qPrintable(it.key()) << " builds on " << qPrintable(b);
            // A folder that reaches itself through the folders below it sits under itself.
            EXPECT_FALSE(rules.reachable(b).contains(it.key()))
                << qPrintable(it.key()) << " and " << qPrintable(b) << " build on each other";
        }
    }
}

TEST(IncludeLayers, EverySourceIncludesOnlyFromTheFoldersItBuildsOn)
{
    const QString root = QStringLiteral(ZT_SOURCE_ROOT);
    // A wrong root gives an empty list of files, and the check below would then pass without
    // having read anything.
    ASSERT_FALSE(listSources(root, sourceRoots()).isEmpty()) << "no sources under " << qPrintable(root);
    const QStringList wrong = layerViolations(root, projectRules());
    EXPECT_TRUE(wrong.isEmpty()) << qPrintable(wrong.join(QLatin1Char('\n')));
}

TEST(IncludeLayers, EveryLibraryLinksOnlyTheFoldersItBuildsOn)
{
    // Uses the same rows as the include check, so allowing a new link means changing the table for
    // both.
    const QStringList wrong = linkViolations(QStringLiteral(ZT_SOURCE_ROOT), projectRules());
    EXPECT_TRUE(wrong.isEmpty()) << qPrintable(wrong.join(QLatin1Char('\n')));
}
