// The boxes of the roads that show a progress window (writing a machine file, reading an import
// off the window's thread, writing a bundle, importing into an art library, planning a job), met
// as the user meets them (AnswerBoxes.h): each box is answered by its button and by Escape, with
// no progress window over it.
// The program runs in the test's own process on the offscreen platform, whose windows go through
// the same modal stack and input delivery as on X; the X libraries in this process fail the
// sanitizer build's string checks.
#include "AnswerBoxes.h"
#include "BundleExportDialog.h"
#include "ClickShown.h"
#include "ConsoleWidget.h"
#include "FileSizeCap.h"
#include "GrblProgramRig.h"
#include "MainWindow.h"
#include "NextModal.h"
#include "TwoPagePdf.h"
#include "UndoManager.h"
#include "WaitFor.h"

#include "ArtBrowser.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QHostAddress>
#include <QImage>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace progress_boxes {

// A 50 x 50 mm square with its corner at (10, 10) on layer C00.
const QByteArray SquareProject = "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
                                 "<CutSetting type=\"Cut\"><index Value=\"0\"/><name Value=\"C00\"/></CutSetting>"
                                 "<Shape Type=\"Rect\" CutIndex=\"0\" W=\"50\" H=\"50\" Cr=\"0\">"
                                 "<XForm>1 0 0 1 35 35</XForm></Shape></ZentrelProject>\n";

// Two fill layers too fine for their shapes: C00 an 80 mm square at 0.001 mm (80,000 rows of
// 80,000 steps), C01 a 560 x 390 mm rectangle at 0.01 mm (39,000 rows of 56,000 steps); each
// is past the 2^31 steps a scan may take.
const QByteArray FineFillProject =
    "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
    "<CutSetting type=\"Scan\"><index Value=\"0\"/><name Value=\"C00\"/><interval Value=\"0.001\"/></CutSetting>"
    "<CutSetting type=\"Scan\"><index Value=\"1\"/><name Value=\"C01\"/><interval Value=\"0.01\"/></CutSetting>"
    "<Shape Type=\"Rect\" CutIndex=\"0\" W=\"80\" H=\"80\" Cr=\"0\"><XForm>1 0 0 1 100 100</XForm></Shape>"
    "<Shape Type=\"Rect\" CutIndex=\"1\" W=\"560\" H=\"390\" Cr=\"0\"><XForm>1 0 0 1 300 200</XForm></Shape>"
    "</ZentrelProject>\n";

// A grey picture of noise (no byte repeats enough to compress), stored uncompressed: the graphic
// it makes holds its 3100 x 3100 bytes, some 9.2 MiB, so two of them pass the 16 MiB an import
// gathers before it saves.
bool writeNoisePicture(const QString &path, quint32 seed)
{
    QImage noise(3100, 3100, QImage::Format_Grayscale8);
    QRandomGenerator random(seed);
    for (int y = 0; y < noise.height(); ++y) {
        uchar *row = noise.scanLine(y);
        for (int x = 0; x < noise.width(); ++x)
            row[x] = uchar(random.bounded(256));
    }
    return noise.save(path, "PNG", 100);
}

// The art library dock shown as from the Window menu, its one library chosen by a click in the tree.
void chooseTheArtLibrary(MainWindow &window)
{
    auto *art = window.findChild<ArtBrowser *>(QStringLiteral("dwArtBrowser"));
    ASSERT_NE(art, nullptr);
    if (!art->isVisible())
        art->toggleViewAction()->trigger();
    art->raise();
    auto *tree = art->findChild<QTreeWidget *>(QStringLiteral("twLibs"));
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(waitFor([&] { return tree->isVisible() && tree->topLevelItemCount() == 1; }));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                      tree->visualItemRect(tree->topLevelItem(0)).center());
    ASSERT_TRUE(tree->topLevelItem(0)->isSelected());
}

} // namespace progress_boxes

using namespace answer_boxes;
using namespace progress_boxes;

TEST(InProcessProgressBoxes, EachBoxIsAnsweredByClickOrEscapeWithNoProgressWindowOverIt)
{
    DeviceOnPty rig;
    // An empty art library, made by hand: the index offset 8 and no entries, both 32-bit big-endian.
    const QString library = rig.box.path(QStringLiteral("Shop.ztart"));
    QByteArray prefs = prefsWithOneGrbl(rig.pty.path);
    prefs.replace("{\"AutoCheckForUpdates\"", "{\"ArtLibraries\": [\"" + library.toUtf8() + "\"], \"AutoCheckForUpdates\"");
    ASSERT_TRUE(rig.write(prefs, QStringLiteral("Square.ztrl2"), progress_boxes::SquareProject));
    ASSERT_TRUE(rig.box.writeFile(QStringLiteral("Shop.ztart"), QByteArray("\0\0\0\x08\0\0\0\0", 8)));
    const QString pdf = rig.box.path(QStringLiteral("pages.pdf"));
    const QString picture = rig.box.path(QStringLiteral("broken.png"));
    {
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(twoPagePdf());
        QFile g(picture);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.write("not a picture");
    }
    const QString noise1 = rig.box.path(QStringLiteral("noise1.png"));
    const QString noise2 = rig.box.path(QStringLiteral("noise2.png"));
    ASSERT_TRUE(writeNoisePicture(noise1, 11));
    ASSERT_TRUE(writeNoisePicture(noise2, 12));
    {
        QImage dot(4, 4, QImage::Format_RGB32);
        dot.fill(Qt::black);
        ASSERT_TRUE(dot.save(rig.box.path(QStringLiteral("dot.png"))));
    }
    const Box saveFailed{"Could not save library", "OK", "QMessageBox", 700, "Shop.ztart could not be saved: "};
    const Box nameInUse{"Name already in use", "Skip"};
    const QVector<Road> roads = {
        // A job under 256 KiB, so the progress window shows "Writing 0 of 0 Mb..." with no end.
        {"Save GCode onto a full disk",
         [](MainWindow &window, const QString &) {
             FileSizeCap cap(64);
             ASSERT_TRUE(cap.isSet());
             clickShown(window, "pbSaveToUFile");
         },
         rig.box.path(QStringLiteral("Square.nc")),
         {{"Save failed", "OK", "QMessageBox", 700, "File too large"}},
         {{"Save failed", "OK", "QMessageBox", 700, "File too large"}}},
        // The reader asks for the page off the window's thread, with the import's progress
        // window pending: that one comes up 4 s after it was made (Qt's first show delay, which
        // the import's half second does not replace). Declined, nothing is imported and no box
        // follows (the test below says what does).
        {"Import of a PDF of two pages",
         [](MainWindow &window, const QString &) {
             window.findChild<QAction *>(QStringLiteral("actionImport"))->trigger();
         },
         pdf, {{"Enter page number", "OK", "NumericEntryDialog", 4400}},
         {{"Enter page number", "Cancel", "NumericEntryDialog", 4400}}},
        {"Import of a picture that does not read",
         [](MainWindow &window, const QString &) {
             window.findChild<QAction *>(QStringLiteral("actionImport"))->trigger();
         },
         picture, {{"Open failed", "OK"}}, {{"Open failed", "OK"}}},
        // The bundle's progress window, then its box; the dialog stays open for another try.
        {"Export Bundle onto a full disk",
         [](MainWindow &window, const QString &) {
             onNextModal<BundleExportDialog>([](BundleExportDialog *dialog) {
                 auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
                 QPushButton *ok = buttons->button(QDialogButtonBox::Ok);
                 {
                     FileSizeCap cap(64);
                     ASSERT_TRUE(cap.isSet());
                     QTest::mouseClick(ok, Qt::LeftButton);
                 }
                 dialog->reject();
             });
             window.findChild<QAction *>(QStringLiteral("actionExport_Bundle"))->trigger();
         },
         rig.box.path(QStringLiteral("shop.ztzip")), {{"Export Bundle", "OK"}}, {{"Export Bundle", "OK"}}},
        // Art Library > Import of three pictures onto a full disk: the library is saved once the
        // second has passed 16 MiB, with the import's progress window up, again after the
        // third, and at the end; none of the saves is written. The second time each name is
        // taken by the graphic the first import kept unsaved, and is skipped (Escape skips too),
        // while the gathered bytes still ask for a save after each.
        {"Import into an art library onto a full disk",
         [](MainWindow &window, const QString &) {
             chooseTheArtLibrary(window);
             FileSizeCap cap(64);
             ASSERT_TRUE(cap.isSet());
             clickShown(window, "pbImportFromFile");
         },
         QStringLiteral("\"%1\" \"%2\" \"%3\"").arg(noise1, noise2, rig.box.path(QStringLiteral("dot.png"))),
         {saveFailed, saveFailed, saveFailed},
         {nameInUse, saveFailed, nameInUse, saveFailed, nameInUse, saveFailed, saveFailed}},
    };
    runOnDeviceAsking(rig, QStringLiteral("Square.ztrl2"), [&](MainWindow &window) { walkRoads(window, roads); });
}

// The plan's boxes while a job is planned: a layer the rasterizer refuses says so and the plan
// goes on to the next layer, its progress window stepping back for each box and coming back
// after it (it came up over the box when its half second ended, and took the box's input). The
// job is asked for by the Start button and by START at the command port.
TEST(InProcessProgressBoxes, ThePlansBoxesAreAnsweredWithNoProgressWindowOverThem)
{
    DeviceOnPty rig;
    ASSERT_TRUE(rig.write(prefsWithOneGrbl(rig.pty.path), QStringLiteral("Fine.ztrl2"), FineFillProject));
    const Box c00{"Rasterizing error", "OK", "QMessageBox", 700,
                  "Layer 'C00' cannot be rasterized: A scan interval of 0.001 mm is too fine for shapes of this size."};
    const Box c01{"Rasterizing error", "OK", "QMessageBox", 700,
                  "Layer 'C01' cannot be rasterized: A scan interval of 0.01 mm is too fine for shapes of this size."};
    // The command port takes a command only from a sender still there when it reads it (it
    // asks the system whose socket sent it): this one lives as long as the test.
    QUdpSocket sender;
    // With both layers refused the plan burns nothing, and the job says so.
    const Box nothing{"Nothing to burn", "OK"};
    const QVector<Road> roads = {
        // The click runs the road; it has ended when the click returns.
        {"Start",
         [&](MainWindow &window, const QString &) {
             clickShown(window, "pbStart");
             ASSERT_TRUE(waitForIdleGrbl());
         },
         QString(), {c00, c01, nothing}, {c00, c01, nothing}},
        {"START at the command port",
         [&](MainWindow &window, const QString &) {
             ASSERT_NE(window.commandPort(), 0);
             sender.writeDatagram("START", QHostAddress(QHostAddress::LocalHost), window.commandPort());
             // The window's tick reads the command and runs the road later.
         },
         QString(), {c00, c01, nothing}, {c00, c01, nothing}},
    };
    runOnDeviceAsking(rig, QStringLiteral("Fine.ztrl2"), [&](MainWindow &window) { walkRoads(window, roads); });
}

// Cancel of the page question, clicked or by Escape, is the user's own: nothing is imported and
// the console says the import was cancelled. (A box followed that called the file unreadable:
// "Nothing imported — No shapes could be read from …".)
TEST(InProcessProgressBoxes, ACancelledPageQuestionImportsNothingAndSaysSo)
{
    DeviceOnPty rig;
    ASSERT_TRUE(
        rig.write(prefsWithOneGrbl(rig.pty.path), QStringLiteral("Square.ztrl2"), progress_boxes::SquareProject));
    const QString pdf = rig.box.path(QStringLiteral("pages.pdf"));
    ASSERT_TRUE(rig.box.writeFile(QStringLiteral("pages.pdf"), twoPagePdf()));
    runOnDeviceAsking(rig, QStringLiteral("Square.ztrl2"), [&](MainWindow &window) {
        auto *console = window.findChild<ConsoleWidget *>();
        ASSERT_TRUE(console);
        const auto consoleSays = [console](const QString &text) {
            return console->consoleText()->toPlainText().count(text);
        };
        int cancels = 0;
        for (bool byEscape : {false, true}) {
            SCOPED_TRACE(byEscape ? "Escape" : "Cancel clicked");
            const int shapes = CurrentDocument->shapeCount();
            const QString undoText = GlobalUndoManager.undoText();
            auto boxes = std::make_shared<QVector<Box>>(QVector<Box>{{"Enter page number", "Cancel", "NumericEntryDialog"}});
            auto met = std::make_shared<QVector<Met>>();
            QStringList strays;
            QTimer watch;
            QObject::connect(&watch, &QTimer::timeout, [&] {
                auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
                if (d && !qobject_cast<QProgressDialog *>(d) && met->size() == boxes->size()) {
                    strays << d->windowTitle();
                    d->reject();
                }
            });
            watch.start(100);
            chooseFile(pdf);
            answerBoxes(boxes, 0, byEscape, met);
            window.findChild<QAction *>(QStringLiteral("actionImport"))->trigger();
            watch.stop();
            ASSERT_EQ(met->size(), 1);
            EXPECT_TRUE(met->first().answered);
            EXPECT_TRUE(strays.isEmpty()) << "a box after the cancel: " << strays.join(", ").toStdString();
            EXPECT_EQ(CurrentDocument->shapeCount(), shapes);
            EXPECT_EQ(GlobalUndoManager.undoText(), undoText) << "an undo step for nothing";
            ++cancels;
            EXPECT_TRUE(waitFor([&] { return consoleSays(QStringLiteral("Import cancelled")) == cancels; }))
                << console->consoleText()->toPlainText().toStdString();
            EXPECT_EQ(consoleSays(QStringLiteral("Nothing imported")), 0);
        }
    });
}
