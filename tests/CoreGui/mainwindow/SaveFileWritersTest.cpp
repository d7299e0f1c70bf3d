/*
 * Puts a table of file writers through the same sequence: write a short version, try a longer one
 * under a file size limit, then write the longer one with the limit gone. Each row wraps one
 * writer in a function taking a path, a round number and a place for the error message, so a
 * single loop can judge them all. The documents and libraries being saved live in the test body,
 * are captured by reference and grow between rounds. The loop compares the bytes on disk, the
 * reported result and the folder's contents.
 */
#include "ArtLibrary.h"
#include "BundleFormat.h"
#include "CameraCalibrationFile.h"
#include "CutLibrary.h"
#include "CutSetting.h"
#include "DeviceProfile.h"
#include "ExportPrefsFile.h"
#include "FileSizeCap.h"
#include "JsonVariantFile.h"
#include "MachineFiles.h"
#include "NestHelper.h"
#include "Platform.h"
#include "PolylineFixtures.h"
#include "Prefs.h"
#include "ProjectDocument.h"
#include "ProjectFile.h"
#include "RectShape.h"
#include "SaveFileWriter.h"
#include "ScanOffsetFile.h"
#include "SingleInstance.h"
#include "SVGTranslator.h"
#include "TestFiles.h"
#include "Transform2.h"
#include "UserKeyStore.h"
#include "VendorInfo.h"
#include "ZipReader.h"
#include "ZipWriter.h"
#include "camera/JsonNumbers.h"

#include <QDir>
#include <QJsonObject>
#include <QSaveFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Qt's write buffer: a file smaller than this reaches the disk only when the save file flushes.
constexpr qint64 WriteBufferBytes = 16384;

// The second round is run twice, first under the limit and then without it, so a write function
// that adds to shared content must add it only once.
struct WriterRow
{
    const char *name;
    // The name inside the row's own folder; the check for leftovers expects exactly this file
    // there.
    QString file;
    // Writes the file; the second round's content is longer than the first's. why gets the
    // writer's message where it has one.
    std::function<bool(const QString &path, int round, QString *why)> write;
    // Whether that message carries the system's reason.
    bool givesReason = true;
};

} // namespace

// Every writer that replaces a file: a second, longer version that does not fit on the disk
// (short enough to sit in the write buffer until the flush) is reported and leaves the first
// version byte for byte, with no scratch file beside it.
TEST(SaveFileWriters, AVersionCutOffByAFullDiskIsReportedAndTheOldFileKept)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    ProjectDocument project;
    CutLibrary cuts;
    ArtLibrary art;
    Prefs prefs;
    DeviceProfile device;
    SVGTranslator svg;
    svg.setPrefs(&prefs);
    std::vector<std::unique_ptr<PathShape>> pieces;
    std::vector<std::unique_ptr<RectShape>> exported;

    // The sources of the copying writers exist before any limit is set.
    const QString sources = dir.filePath(QStringLiteral("sources"));
    // The folders are named 0 and 1 after the rounds, so the preferences row finds its source by
    // appending the round number.
    writeFileBytes(sources + QStringLiteral("/0/prefs.ini"), "[General]\nUnits=0\n");
    writeFileBytes(sources + QStringLiteral("/1/prefs.ini"), "[General]\nUnits=0\nAutoSaveSeconds=120\nLanguage=de\n");
    const QString bundle = sources + QStringLiteral("/bundle.ztzip");
    {
        // The block ends the writer's life before the reader opens the same archive.
        ZipWriter zip(bundle);
        ASSERT_TRUE(zip.isOpen());
        // Members are named after the rounds as well: 200 bytes for the first, 900 for the second.
        ASSERT_TRUE(zip.addData(QStringLiteral("0"), QByteArray(200, 'a')));
        ASSERT_TRUE(zip.addData(QStringLiteral("1"), QByteArray(900, 'b')));
        ASSERT_TRUE(zip.close());
    }
    ZipReader bundleReader(bundle);
    ASSERT_TRUE(bundleReader.isOpen());

    const std::vector<WriterRow> rows = {
        {"the shared writer", QStringLiteral("bytes.bin"),
         [](const QString &path, int round, QString *why) {
             // 300 bytes and then 600: with the limit set to the first size, half of the second
             // version does not fit.
             return SaveFileWriter::write(path, QByteArray(round ? 600 : 300, 'x'), why);
         }},
        {"project", QStringLiteral("design.ztrl2"),
         [&](const QString &path, int round, QString *why) {
             const int shapes = round ? 3 : 1;
             // Fills up to the wanted number instead of adding a fixed amount: one shape, then
             // three, and none when the second round is repeated.
             while (project.shapeCount() < shapes)
                 project.addShape(new RectShape(10, 5), true);
             return ProjectFile::saveProjectFile(project, path, 1, QString(), why);
         }},
        {"project bytes", QStringLiteral("copy.ztrl2"),
         [](const QString &path, int round, QString *why) {
             return ProjectFile::saveBytesToFile(QByteArray(round ? 800 : 400, 'p'), path, why);
         }},
        {"cut library", QStringLiteral("materials.czt"),
         [&](const QString &path, int round, QString *) {
             // Round 0 finds an empty library and adds Birch, round 1 finds one entry and adds
             // Acrylic. The repeat finds two and only saves.
             if (cuts.entriesById.size() <= round)
                 cuts.addEntry(round ? QStringLiteral("Acrylic") : QStringLiteral("Birch"), 3.0f,
                               QStringLiteral("Cut"), QString(), CutSetting(), false);
             return cuts.save(path);
         },
         false},
        {"art library", QStringLiteral("shapes.ztart"),
         [&](const QString &path, int round, QString *why) {
             // The library is created only in the first round; doing it again would throw away the
             // shape the second version builds on.
             if (round == 0 && !art.create(path))
                 return false;
             const QString name = round ? QStringLiteral("two") : QStringLiteral("one");
             RectShape rect(4, 3);
             // After the failed save the second shape is already in the library, so the lookup by
             // name keeps the repeat from adding it twice.
             if (art.indexOf(name) < 0 && !art.addShapes({&rect}, name))
                 return false;
             const bool saved = art.save();
             *why = art.lastError();
             return saved;
         },
         false},
        {"scanning offsets export", QStringLiteral("offsets.ztso"),
         [](const QString &path, int round, QString *why) {
             // One entry in the first round, two in the second. The list is built anew on each
             // call, so a repeat needs no guard.
             QVector<ScanOffsetEntry> list{{100, 0.1f, 0}};
             if (round)
                 list.append({250, 0.25f, 0.5f});
             return writeScanOffsetFile(path, list, why);
         }},
        {"device profile export", QStringLiteral("device.ztdev"),
         [&](const QString &path, int round, QString *) {
             // The same key is overwritten with 4 and then 40 characters, which makes the profile
             // longer without adding a setting.
             device.Settings.insert(QStringLiteral("lastCamera"), QString(round ? 40 : 4, QLatin1Char('c')));
             return prefs.exportDeviceProfile(&device, path);
         },
         false},
        {"preferences export", QStringLiteral("exported.ztprefs"),
         [&](const QString &path, int round, QString *why) {
             return ExportPrefsFileFrom(sources + QLatin1Char('/') + QString::number(round), path, why);
         }},
        {"SVG export", QStringLiteral("design.svg"),
         [&](const QString &path, int round, QString *why) {
             // One shape for round 0 and four for round 1, since the loop runs while the size is
             // at most 0 or 3. The vector owns them and the list passed on holds plain pointers.
             while (int(exported.size()) <= round * 3)
                 exported.push_back(std::make_unique<RectShape>(5, 5));
             QVector<Shape *> shapes;
             for (const auto &s : exported)
                 shapes.append(s.get());
             return svg.exportToFile(shapes, path, why);
         }},
        {"vendor information", QStringLiteral("vendor.json"),
         [](const QString &path, int round, QString *) {
             return SaveVendorInfoFile(path, {{QStringLiteral("vendor_name"),
                                               round ? QStringLiteral("A vendor with a long name") : QStringLiteral("A")}});
         },
         false},
        {"camera calibration", QStringLiteral("lens.ztcm"),
         [](const QString &path, int round, QString *why) {
             DeviceProfile p;
             p.Settings.insert(QStringLiteral("cameraMatrix"), numbers({1000, 0, 0, 3, 990, 0, 640, 480, 1}));
             p.Settings.insert(QStringLiteral("cameraIsFisheye"), false);
             // Both rounds have five coefficients; the second file is longer only because its
             // numbers have more digits.
             p.Settings.insert(QStringLiteral("distortionMatrix"),
                               round ? numbers({0.125, 0.25, 0.375, 0.4375, 0.5625}) : numbers({0.1, 0.2, 0.3, 0.4, 0.5}));
             return CameraCalibrationFile::write(p, path, why);
         }},
        {"JSON document", QStringLiteral("document.json"),
         [](const QString &path, int round, QString *why) {
             // 20 and then 200 characters under one name.
             JsonVariantFile file(QVariantMap{{QStringLiteral("name"), QString(round ? 200 : 20, QLatin1Char('n'))}});
             const bool saved = file.save(path);
             *why = file.errorText();
             return saved;
         }},
        {"nest exchange drawing", QStringLiteral("exchange.svg"),
         [&](const QString &path, int round, QString *) {
             // Counted like the SVG row: one piece, then four, and no more on the repeat.
             while (int(pieces.size()) <= round * 3)
                 pieces.emplace_back(makeSquare(float(pieces.size()) * 20, 0, 10));
             QVector<PathShape *> list;
             for (const auto &p : pieces)
                 list.append(p.get());
             return NestHelper::writeExchangeSvg(list, Transform2(), path);
         },
         false},
        {"bundle member", QStringLiteral("member.bin"),
         [&](const QString &path, int round, QString *) {
             // The round number is the member's name in the bundle prepared above.
             return bundleReader.extractTo(QString::number(round), path, BundleFileLimit);
         },
         false},
        {"machine file", QStringLiteral("job.nc"),
         [](const QString &path, int round, QString *why) {
             return MachineFiles::writeJobFile(path, QByteArray(round ? 2000 : 1000, 'G'), nullptr, why);
         }},
        {"user keys", QStringLiteral("userkeys.json"),
         [](const QString &path, int round, QString *why) {
             return UserKeyStore(path).setDefault(QStringLiteral("Zentrel.Project"),
                                                  round ? QStringLiteral("A longer value") : QStringLiteral("v"), why);
         }},
        {"recent documents", QStringLiteral("recently-used.xbel"),
         [](const QString &path, int round, QString *) {
             return Platform::addToRecentDocuments(round ? QStringLiteral("/tmp/second.ztrl2") : QStringLiteral("/tmp/first.ztrl2"),
                                                   path);
         },
         false},
        {"instance record", QStringLiteral("ZentrelMutex.%1.instance").arg(::getpid()),
         [](const QString &path, int round, QString *) {
             // This writer is given a folder and picks the file name itself, so the row's name,
             // with the process id in it, has to match what it picks.
             return WriteInstanceRecord(19840, round ? QStringLiteral("/a/longer/folder/of/preferences") : QStringLiteral("/p"),
                                        QFileInfo(path).absolutePath());
         },
         false},
    };
    int index = 0;
    for (const WriterRow &row : rows) {
        SCOPED_TRACE(row.name);
        // A folder per row, so a file left behind by one writer cannot be blamed on another.
        const QString folder = dir.filePath(QString::number(index++));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = folder + QLatin1Char('/') + row.file;
        QString why;
        ASSERT_TRUE(row.write(path, 0, &why)) << qPrintable(why);
        const QByteArray good = readFileBytes(path);
        ASSERT_FALSE(good.isEmpty());

        bool written = true;
        // Cleared so that the reason checked below can only come from the limited write.
        why.clear();
        {
            // The limit is exactly the first version's size: that much can be written, but a
            // longer version must fail. The block lifts the limit again before the files are
            // examined.
            FileSizeCap cap(rlim_t(good.size()));
            ASSERT_TRUE(cap.isSet());
            written = row.write(path, 1, &why);
        }
        EXPECT_FALSE(written) << "a cut-off file reported as written";
        // "File too large" is the system's text for a write beyond the file size limit. Rows whose
        // writer passes on no system reason are excused.
        if (row.givesReason)
            EXPECT_TRUE(why.contains(QStringLiteral("File too large"))) << qPrintable(why);
        EXPECT_EQ(readFileBytes(path), good);
        // Hidden files are listed too, since a scratch file may have a name starting with a dot.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{row.file})
            << "no scratch file is left beside it";

        // The second version is written whole once there is room: it is the one that sat in
        // the buffer until the flush.
        ASSERT_TRUE(row.write(path, 1, &why)) << qPrintable(why);
        const qint64 size = QFileInfo(path).size();
        // A second version no longer than the first would have fitted under the limit and proved
        // nothing. One of 16384 bytes or more could fail during an ordinary write and miss the
        // failure at the flush, so changed row contents must stay between the two.
        EXPECT_GT(size, good.size());
        EXPECT_LT(size, WriteBufferBytes);
    }
}
