// The Alignment Tools and Boolean Tools commands of the real window: nothing while their action
// is disabled, else the assistant runs modally on the window with the auto-save paused, and
// each of its buttons records what the matching menu command records.
#include "LayerWindowFixture.h"

#include "AlignToolsHelper.h"
#include "BooleanHelper.h"
#include "DocumentFixtures.h"
#include "Prefs.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

class AssistantCommandsTest : public LayerWindowTest
{
protected:
    // (x, y) is the lower left corner. A RectShape lies around its own origin, hence the shift by
    // half its size: rectAt(30, 20, 20, 5) is translated by (40, 22.5).
    RectShape *rectAt(float x, float y, float w, float h)
    {
        auto *r = new RectShape(w, h);
        r->translate(Point2(x + w / 2, y + h / 2));
        r->cutSetting = layerCutSetting(0, false);
        CurrentDocument->addShape(r, true);
        return r;
    }
    // Runs the command; whatever modal dialog it opens is handed to onDialog (which must close
    // it) once its event loop runs. Answers whether a dialog came.
    bool runCommand(const char *slot, const std::function<void(QDialog *)> &onDialog)
    {
        bool came = false;
        // A modal dialog blocks the slot call below in its own event loop, and the timer fires
        // inside that loop. If no dialog opens, the call returns without a tick and the answer is
        // false.
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Stopped before the dialog is handed over, so that events handled during onDialog
            // cannot start a second round.
            poll.stop();
            came = true;
            // Taken now, since the pause can only be seen while the dialog is open; the tests
            // check it after the command has returned.
            autoSaveWhileOpen = window->isAutoSaveRunning();
            parentWhileOpen = dialog->parentWidget();
            onDialog(dialog);
            // A dialog left open would keep the slot call from returning and hang the test, so it
            // is reported and then closed by force.
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the dialog was left open";
                dialog->reject();
            }
        });
        poll.start();
        // The slot is found by its name at run time; a misspelt one makes invokeMethod return
        // false, which would otherwise look like a command that opens nothing.
        EXPECT_TRUE(QMetaObject::invokeMethod(window.get(), slot));
        poll.stop();
        return came;
    }
    static void click(QDialog *dialog, const char *button)
    {
        // A failed ASSERT leaves only this helper. The caller's lambda goes on and still closes
        // the dialog.
        auto *b = dialog->findChild<QPushButton *>(QLatin1String(button));
        ASSERT_NE(b, nullptr) << button;
        ASSERT_TRUE(b->isEnabled()) << button;
        b->click();
    }
    QStringList shapes() { return documentState(*CurrentDocument); }

    // Starts as true, so a check for a paused auto-save cannot pass before a dialog has been seen.
    bool autoSaveWhileOpen = true;
    QWidget *parentWhileOpen = nullptr;
};

TEST_F(AssistantCommandsTest, NothingOpensWhileTheActionIsDisabled)
{
    RectShape *a = rectAt(0, 0, 10, 10);
    RectShape *b = rectAt(5, 5, 10, 10);
    BitmapShape *image = addBitmap(0);
    const struct
    {
        const char *name;
        const char *action;
        const char *slot;
        QVector<Shape *> selection;
    } rows[] = {
        {"alignment, one shape", "actionAlignment_Tools", "on_actionAlignment_Tools_triggered", {a}},
        {"booleans, one shape", "actionBoolean_Tools", "on_actionBoolean_Tools_triggered", {a}},
        {"alignment, nothing", "actionAlignment_Tools", "on_actionAlignment_Tools_triggered", {}},
        {"booleans, a bitmap", "actionBoolean_Tools", "on_actionBoolean_Tools_triggered", {a, image}},
        {"booleans, three shapes", "actionBoolean_Tools", "on_actionBoolean_Tools_triggered", {a, b, image}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        select(row.selection);
        // Makes sure that the row's selection really disables the action, so the call below tests
        // the intended case.
        ASSERT_FALSE(child<QAction>(row.action)->isEnabled());
        const QStringList before = shapes();
        // The slot is called directly, because triggering a disabled QAction does nothing. This
        // shows that the command itself refuses.
        EXPECT_FALSE(runCommand(row.slot, [](QDialog *d) {
            ADD_FAILURE() << "opened " << d->metaObject()->className();
            d->reject();
        }));
        EXPECT_EQ(shapes(), before);
        EXPECT_FALSE(GlobalUndoManager.canUndo());
    }
}

TEST_F(AssistantCommandsTest, AlignmentButtonsRecordWhatTheArrangeMenuRecords)
{
    // Gives the auto-save an interval, so there is a running timer to pause; a minute is long
    // compared with the test.
    GlobalPrefs->autoSaveSeconds = 60;
    // The boxes differ in size and in place on both axes, so each of the seven alignments changes
    // something, as the check against the starting state demands.
    const QVector<Shape *> boxes{rectAt(0, 0, 10, 10), rectAt(30, 20, 20, 5), rectAt(70, 40, 10, 30)};
    const struct
    {
        const char *button;
        const char *menuAction;
    } rows[] = {
        {"pbAlignTop", "actionAlign_Top"},
        {"pbAlignBottom", "actionAlign_Bottom"},
        {"pbAlignLeft", "actionAlign_Left"},
        {"pbAlignRight", "actionAlign_Right"},
        {"pbAlignCenter", "actionAlign_Centers"},
        {"pbAlignHCenter", "actionAlign_Horizontal_Centers"},
        {"pbAlignVCenter", "actionAlign_Vertical_Centers"},
    };
    // Selected once for all rows, so the undo at the end of a row has to leave the selection fit
    // for the next one.
    select(boxes);
    const QStringList before = shapes();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.button);
        // Restarted in each row, so that the stop seen in the dialog and the restart after it
        // belong to this row.
        window->restartAutoSaveTimer();
        ASSERT_TRUE(child<QAction>("actionAlignment_Tools")->isEnabled());
        ASSERT_TRUE(runCommand("on_actionAlignment_Tools_triggered", [&](QDialog *d) {
            EXPECT_NE(qobject_cast<AlignToolsHelper *>(d), nullptr);
            click(d, row.button);
            d->accept();
        }));
        EXPECT_FALSE(autoSaveWhileOpen);
        EXPECT_EQ(parentWhileOpen, window.get());
        EXPECT_TRUE(window->isAutoSaveRunning());
        // The button makes one entry, and accepting the dialog adds none.
        ASSERT_EQ(undoCount(), 1);
        const QString entry = GlobalUndoManager.undoText();
        const QStringList byAssistant = shapes();
        EXPECT_NE(byAssistant, before);
        GlobalUndoManager.undo();
        // An ASSERT, because the menu command has to start from the same state for the comparison
        // to mean anything.
        ASSERT_EQ(shapes(), before);

        child<QAction>(row.menuAction)->trigger();
        ASSERT_EQ(undoCount(), 1);
        EXPECT_EQ(GlobalUndoManager.undoText(), entry);
        EXPECT_EQ(shapes(), byAssistant);
        GlobalUndoManager.undo();
        // Also drops the entry that could be redone, so the next row counts from an empty history.
        GlobalUndoManager.clear();
    }
}

TEST_F(AssistantCommandsTest, BooleanButtonsRecordWhatTheMenuCommandsRecord)
{
    GlobalPrefs->autoSaveSeconds = 60;
    // The squares overlap in 10..20 by 10..20. Union, intersection and the two differences
    // therefore give four different shapes, and a mixed-up button shows.
    RectShape *a = rectAt(0, 0, 20, 20);
    RectShape *b = rectAt(10, 10, 20, 20);
    const struct
    {
        const char *button;
        const char *menuAction;
        // Subtract depends on the order of selection. The second difference button matches the
        // menu command with b selected before a.
        bool bFirst;
    } rows[] = {
        {"pbUnion", "actionUnion", false},
        {"pbIntersection", "actionIntersection", false},
        {"pbDiff1", "actionSubtract", false},
        {"pbDiff2", "actionSubtract", true},
    };
    const QStringList before = shapes();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.button);
        // Selected anew in each row: the operation replaces shapes, and the menu run may use the
        // opposite order.
        select({a, b});
        window->restartAutoSaveTimer();
        ASSERT_TRUE(child<QAction>("actionBoolean_Tools")->isEnabled());
        ASSERT_TRUE(runCommand("on_actionBoolean_Tools_triggered", [&](QDialog *d) {
            EXPECT_NE(qobject_cast<BooleanHelper *>(d), nullptr);
            click(d, row.button);
            d->accept();
        }));
        EXPECT_FALSE(autoSaveWhileOpen);
        EXPECT_EQ(parentWhileOpen, window.get());
        EXPECT_TRUE(window->isAutoSaveRunning());
        ASSERT_EQ(undoCount(), 1);
        // All four operations share this name, so only the comparison of the shapes tells them
        // apart.
        EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Weld shapes"));
        const QStringList byAssistant = shapes();
        GlobalUndoManager.undo();
        ASSERT_EQ(shapes(), before);

        select(row.bFirst ? QVector<Shape *>{b, a} : QVector<Shape *>{a, b});
        child<QAction>(row.menuAction)->trigger();
        ASSERT_EQ(undoCount(), 1);
        EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Weld shapes"));
        // The assistant was opened with a selected first in each row, so its pbDiff2 has to swap
        // the operands by itself to match.
        EXPECT_EQ(shapes(), byAssistant);
        GlobalUndoManager.undo();
        GlobalUndoManager.clear();
    }
}

// Cancel leaves the auto-save running again as OK does.
TEST_F(AssistantCommandsTest, CancelRestartsTheAutoSaveToo)
{
    GlobalPrefs->autoSaveSeconds = 60;
    // Two overlapping squares enable both assistants, so one selection serves both rounds.
    select({rectAt(0, 0, 20, 20), rectAt(10, 10, 20, 20)});
    const QStringList before = shapes();
    for (const char *slot : {"on_actionAlignment_Tools_triggered", "on_actionBoolean_Tools_triggered"}) {
        SCOPED_TRACE(slot);
        window->restartAutoSaveTimer();
        ASSERT_TRUE(runCommand(slot, [](QDialog *d) {
            // Both names are tried on each dialog, and a button that is not there is skipped.
            // Something has therefore been applied by the time the dialog is cancelled.
            for (const char *b : {"pbAlignLeft", "pbUnion"})
                if (auto *button = d->findChild<QPushButton *>(QLatin1String(b)))
                    button->click();
            d->reject();
        }));
        EXPECT_FALSE(autoSaveWhileOpen);
        EXPECT_TRUE(window->isAutoSaveRunning());
        // Cancel takes back what the button did and leaves no entry, so the second round starts
        // from the same shapes.
        EXPECT_EQ(shapes(), before);
        EXPECT_FALSE(GlobalUndoManager.canUndo());
    }
}

} // namespace
