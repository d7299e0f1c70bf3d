// The boxes of the roads that show a progress window (writing a machine file, reading an import
// off the window's thread, writing a bundle), met as the user meets them: the box is the window
// that takes the mouse and the keys, no progress window comes up beside it, and its button
// clicked or Escape answers it. The progress windows are modal: one left up, or one whose show delay ends while
// the box is up, takes every click and key, and only its title-bar close freed the box.
// The program runs in the test's own process on the offscreen platform, whose windows go through
// the same modal stack and input delivery as on X; the X libraries in this process fail the
// sanitizer build's string checks.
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

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// A namespace of its own: the unity build joins this file with others of the same helpers' names.
namespace progress_boxes {

// What the user met at one box and what the answer did.
struct Met
{
    QString title;
    bool progressShown = false; // a progress window up beside the box
    bool topModal = false;      // the box is the window that takes input
    bool focused = false;       // the keyboard's window is the box's
    bool answered = false;      // the answer closed the box
};

// One box of a road: its title, the button a click answers it with, its class (the dialog of a
// command may have the title of its box), and how long the user reads it before answering (ms).
// Past the longest show delay of the road's progress window, a coarse timer's slack included:
// one that was to come up over the box has done so by then.
struct Box
{
    const char *title;
    const char *button;
    const char *kind = "QMessageBox";
    int readMs = 700;
};

bool anyProgressShown()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QProgressDialog *>(w) && w->isVisible())
            return true;
    return false;
}

int progressWindowsLeft()
{
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QProgressDialog *>(w))
            ++n;
    return n;
}

// Runs act on the box once it is the modal window, looked for every 10 ms; after about 20 s
// whatever modal window is up is closed, so that the test never hangs.
void onBox(const QString &title, const char *kind, std::function<void(QDialog *)> act)
{
    auto *timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, title, kind, act] {
        // By title and class: a file dialog, or the dialog of a command with its box's title, is
        // not the box.
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        const bool found = d && d->inherits(kind) && d->windowTitle() == title;
        if (found || ++*tries > 2000) {
            timer->stop();
            timer->deleteLater();
            if (found)
                act(d);
            else if (QWidget *w = QApplication::activeModalWidget())
                w->close();
        }
    });
    timer->start(10);
}

// Answers the road's boxes in turn through the window system, where a window blocked by a modal
// one gets no input: a click on the named button, or Escape to the keyboard's window.
void answerBoxes(std::shared_ptr<QVector<Box>> boxes, int index, bool byEscape, std::shared_ptr<QVector<Met>> met)
{
    if (index >= boxes->size())
        return;
    onBox(QLatin1String(boxes->at(index).title), boxes->at(index).kind, [boxes, index, byEscape, met](QDialog *box) {
        runEventsPast(boxes->at(index).readMs);
        Met m;
        m.title = box->windowTitle();
        m.progressShown = anyProgressShown();
        m.topModal = QApplication::activeModalWidget() == box && QGuiApplication::modalWindow() == box->windowHandle();
        m.focused = QGuiApplication::focusWindow() == box->windowHandle();
        // The next box is looked for once this one has gone.
        answerBoxes(boxes, index + 1, byEscape, met);
        if (byEscape) {
            QWindow *keys = QGuiApplication::focusWindow();
            QTest::keyClick(keys ? keys : box->windowHandle(), Qt::Key_Escape);
        } else {
            QAbstractButton *button = nullptr;
            for (QAbstractButton *b : box->findChildren<QAbstractButton *>())
                if (b->isVisible() && b->text().remove(QLatin1Char('&')) == QLatin1String(boxes->at(index).button))
                    button = b;
            if (button)
                QTest::mouseClick(box->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                                  button->mapTo(box, button->rect().center()));
        }
        m.answered = !box->isVisible();
        met->append(m);
        if (m.answered)
            return;
        // Frees the road, as only the progress window's title-bar close did, but without that
        // close's cancel, so that the road goes on to its next box.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<QProgressDialog *>(w))
                w->hide();
        box->reject();
    });
}

// The file dialog of a command, answered with the path typed into its name field. Not by
// selectFile: once the field has the keyboard (the dialog's window became active first, which a
// busy machine makes likely), selectFile leaves it as it was and an open dialog ignores accept.
void chooseFile(const QString &path)
{
    onNextModal<QFileDialog>([path](QFileDialog *dialog) {
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!name) {
            ADD_FAILURE() << "the file dialog has no name field";
            dialog->reject();
            return;
        }
        name->setText(path);
        static_cast<QDialog *>(dialog)->accept();
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the file dialog did not take " << path.toStdString();
            dialog->reject();
        }
    });
}

// A 50 x 50 mm square with its corner at (10, 10) on layer C00.
const QByteArray SquareProject = "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
                                 "<CutSetting type=\"Cut\"><index Value=\"0\"/><name Value=\"C00\"/></CutSetting>"
                                 "<Shape Type=\"Rect\" CutIndex=\"0\" W=\"50\" H=\"50\" Cr=\"0\">"
                                 "<XForm>1 0 0 1 35 35</XForm></Shape></ZentrelProject>\n";

} // namespace progress_boxes

using namespace progress_boxes;

TEST(InProcessProgressBoxes, EachBoxIsAnsweredByClickOrEscapeWithNoProgressWindowOverIt)
{
    DeviceOnPty rig;
    ASSERT_TRUE(
        rig.write(prefsWithOneGrbl(rig.pty.path), QStringLiteral("Square.ztrl2"), progress_boxes::SquareProject));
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
    const struct Row
    {
        const char *name;
        // Starts the road; `file` is the path its file dialog is answered with.
        std::function<void(MainWindow &, const QString &file)> start;
        QString file;
        QVector<Box> clicked; // the boxes met when each is answered by its button
        QVector<Box> escaped; // and when each is answered by Escape
    } rows[] = {
        // A job under 256 KiB, so the progress window shows "Writing 0 of 0 Mb..." with no end.
        {"Save GCode onto a full disk",
         [](MainWindow &window, const QString &) {
             FileSizeCap cap(64);
             ASSERT_TRUE(cap.isSet());
             clickShown(window, "pbSaveToUFile");
         },
         rig.box.path(QStringLiteral("Square.nc")), {{"Save failed", "OK"}}, {{"Save failed", "OK"}}},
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
    };
    runOnDeviceAsking(rig, QStringLiteral("Square.ztrl2"), [&](MainWindow &window) {
        for (const Row &row : rows) {
            for (bool byEscape : {false, true}) {
                SCOPED_TRACE(std::string(row.name) + (byEscape ? ", Escape" : ", click"));
                auto boxes = std::make_shared<QVector<Box>>(byEscape ? row.escaped : row.clicked);
                auto met = std::make_shared<QVector<Met>>();
                chooseFile(row.file);
                answerBoxes(boxes, 0, byEscape, met);
                // A box past the expected ones (the road took another turn) is said and closed,
                // so that the road ends. The road's own progress window, back once its question
                // is answered and the reading goes on, is no box.
                QTimer strays;
                QObject::connect(&strays, &QTimer::timeout, [&] {
                    auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
                    if (d && !qobject_cast<QProgressDialog *>(d) && met->size() == boxes->size()) {
                        ADD_FAILURE() << "an unexpected box: " << d->windowTitle().toStdString();
                        d->reject();
                    }
                });
                strays.start(500);
                row.start(window, row.file);
                strays.stop();
                ASSERT_TRUE(waitFor([&] { return met->size() == boxes->size(); }));
                for (int i = 0; i < boxes->size(); ++i) {
                    SCOPED_TRACE(boxes->at(i).title);
                    const Met &m = met->at(i);
                    EXPECT_EQ(m.title, QLatin1String(boxes->at(i).title));
                    EXPECT_FALSE(m.progressShown) << "a progress window beside the box";
                    EXPECT_TRUE(m.topModal) << "another window takes the input";
                    EXPECT_TRUE(m.focused) << "the keys go elsewhere";
                    EXPECT_TRUE(m.answered) << "the answer did not reach the box";
                }
                // The road has ended: no box and no progress window are left.
                EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
                EXPECT_EQ(progressWindowsLeft(), 0);
            }
        }
    });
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
