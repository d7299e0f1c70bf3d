// The questions Start asks on the way to a GRBL controller, met as the user meets them: the real
// box comes up above any progress window, holds the mouse and the keys at once, and No (its
// button clicked, or Escape) ends the job with nothing sent.
#include "ClickShown.h"
#include "GrblProgramRig.h"
#include "MainWindow.h"
#include "NextModal.h"
#include "PictureProject.h"
#include "WaitFor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// What the user met at one question and what the answer did.
struct Met
{
    QString title;
    QString text;
    bool progressShown = false; // a progress window up beside the question
    bool topModal = false;      // the box is the window that takes input
    bool focused = false;       // the keyboard's window is the box's
    bool answered = false;      // the answer closed the box
};

bool anyProgressShown(MainWindow &window)
{
    for (QProgressDialog *p : window.findChildren<QProgressDialog *>())
        if (p->isVisible())
            return true;
    return false;
}

// Answers the next question box through the window system, where a window blocked by another
// modal one gets no input: a click on the button named no, or Escape to the keyboard's window.
void answerNextQuestion(MainWindow &window, const QString &no, bool byEscape, Met &met)
{
    onNextModal<QMessageBox>([&window, &met, no, byEscape](QMessageBox *box) {
        // Past the planner's progress window's half-second show delay, a coarse timer's slack
        // included: one that was to come up over the question has done so by now.
        runEventsPast(600);
        met.title = box->windowTitle();
        met.text = box->text();
        met.progressShown = anyProgressShown(window);
        met.topModal = QApplication::activeModalWidget() == box && QGuiApplication::modalWindow() == box->windowHandle();
        met.focused = QGuiApplication::focusWindow() == box->windowHandle();
        if (byEscape) {
            QWindow *keys = QGuiApplication::focusWindow();
            QTest::keyClick(keys ? keys : box->windowHandle(), Qt::Key_Escape);
        } else {
            QAbstractButton *button = nullptr;
            for (QAbstractButton *b : box->buttons())
                if (b->text() == no)
                    button = b;
            if (button)
                QTest::mouseClick(box->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                                  button->mapTo(box, button->rect().center()));
        }
        met.answered = !box->isVisible();
        if (met.answered)
            return;
        // Frees the road as only the user's Cancel on the progress window did.
        for (QProgressDialog *p : window.findChildren<QProgressDialog *>())
            if (p->isVisible())
                p->cancel();
        box->reject();
    });
}

// A 50 x 20 mm rectangle from X565 to X615 on the 600 mm bed, on layer C00.
const QByteArray CrossingProject = "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
                                   "<CutSetting type=\"Cut\"><index Value=\"0\"/><name Value=\"C00\"/></CutSetting>"
                                   "<Shape Type=\"Rect\" CutIndex=\"0\" W=\"50\" H=\"20\" Cr=\"0\">"
                                   "<XForm>1 0 0 1 590 40</XForm></Shape></ZentrelProject>\n";

// An open path of two lines on a fill layer.
const QByteArray OpenFillProject = "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
                                   "<CutSetting type=\"Scan\"><index Value=\"0\"/><name Value=\"F00\"/></CutSetting>"
                                   "<Shape Type=\"Path\" CutIndex=\"0\"><VertList>V10 10V30 10V30 30</VertList>"
                                   "<PrimList>L0 1L1 2</PrimList></Shape></ZentrelProject>\n";

} // namespace

// Every question of the road: the layer check (asked while the plan's progress window is
// pending, which used to come up over it and take its input), the open fill paths, the shapes
// crossing the bed's edge, and the bounds and overscan checks of the built plan.
TEST(InProcessJobQuestions, EachIsAnsweredNoByClickOrEscapeAndNothingIsSent)
{
    const QByteArray keepOutside = "\"AutoCheckForUpdates\": false, \"DiscardOutOfBoundsShapes\": false";
    const struct Row
    {
        const char *name;
        QByteArray project;
        bool keepShapesOutside; // the preference that drops shapes outside the bed is off
        const char *title;
        const char *textStart;
        const char *no; // the button that refuses
    } rows[] = {
        {"Grayscale picture at Min = Max", pictureProject("grayscale", 128, 2), false, "Troubleshooting",
         "Shapes on the following layers have power scale applied,\nbut Min Power is set equal to Max Power:\n"
         "  0 : Photo\n",
         "&No"},
        {"open path on a fill layer", OpenFillProject, false, "Open shapes skipped",
         "1 shape(s) were set to fill, but weren't closed.", "Cancel"},
        {"shape crossing the bed's edge", CrossingProject, false, "Shapes crossing machine bounds",
         "One or more shapes are crossing the edge of the machine workspace\nand will not be sent. Continue?", "&No"},
        {"job outside the bed", CrossingProject, true, "Cut out of bounds",
         "Cut might be out of bounds - Continue anyway?", "&No"},
        // A picture from X596 to X598 whose 2.5 mm of overscan reaches X600.5.
        {"overscan outside the bed", pictureProject("threshold", 0, 2, 597), false, "Cut out of bounds",
         "Cut might be out of bounds due to overscan settings - Continue anyway?", "&No"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        DeviceOnPty rig;
        QByteArray prefs = prefsWithOneGrbl(rig.pty.path);
        if (row.keepShapesOutside)
            prefs.replace("\"AutoCheckForUpdates\": false", keepOutside);
        ASSERT_TRUE(rig.write(prefs, QStringLiteral("Asked.ztrl2"), row.project));
        runOnDeviceAsking(rig, QStringLiteral("Asked.ztrl2"), [&](MainWindow &window) {
            for (bool byEscape : {false, true}) {
                SCOPED_TRACE(byEscape ? "Escape" : "click");
                rig.grbl.resetJob();
                Met met;
                answerNextQuestion(window, QLatin1String(row.no), byEscape, met);
                clickShown(window, "pbStart");
                EXPECT_EQ(met.title, QLatin1String(row.title));
                EXPECT_TRUE(met.text.startsWith(QLatin1String(row.textStart))) << met.text.toStdString();
                EXPECT_FALSE(met.progressShown) << "a progress window beside the question";
                EXPECT_TRUE(met.topModal) << "another window takes the input";
                EXPECT_TRUE(met.focused) << "the keys go elsewhere";
                EXPECT_TRUE(met.answered) << "the answer did not reach the box";
                // The road has ended: no box and no progress window are left.
                EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
                EXPECT_TRUE(window.findChildren<QProgressDialog *>().isEmpty());
                // A streamed line would have reached the controller by now.
                ASSERT_TRUE(runEventsPast(300));
                for (const QByteArray &line : rig.grbl.jobLines())
                    EXPECT_TRUE(line.trimmed().isEmpty()) << line.toStdString();
            }
        });
    }
}
