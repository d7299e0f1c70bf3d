// The cut planner's questions as the program asks them: the boxes' texts and buttons, what
// each answer tells the planner, the shapes shown for "Show me" and the progress dialog that
// steps back while the user decides.
#include "CutPlanQuestions_Dialogs.h"

#include "CutBuilder.h"
#include "DocumentFixtures.h"
#include "PathFixtures.h"
#include "ProgressReporter_Dialog.h"
#include "ShapeList.h"
#include "UndoManager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs an action on the message box once it is shown, and records what it saw.
struct BoxSeen
{
    QString title;
    QString text;
    QStringList buttons;
    QString defaultButton;
    int width = 0;
};

// Call this before the call that opens the box. That call blocks in the box's own event loop, and
// the zero-delay timer queued here fires inside that loop. If no message box is the active modal
// widget yet, the function queues itself again. It keeps the pointer, so seen must outlive the
// wait.
void whenBoxShown(BoxSeen *seen, std::function<void(QMessageBox *)> action)
{
    QTimer::singleShot(0, [seen, action]() {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            whenBoxShown(seen, action);
            return;
        }
        // The texts are copied before the action runs, because the action normally closes the box
        // and the asking call then returns.
        seen->title = box->windowTitle();
        seen->text = box->text();
        seen->buttons.clear();
        // Buttons in the order they were added; the box lays them out by role.
        for (QAbstractButton *b : box->buttons())
            seen->buttons << b->text();
        seen->defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        // The size hint is the width the layout asks for, so the result doesn't depend on how a
        // window manager places or sizes the box.
        seen->width = box->sizeHint().width();
        action(box);
    });
}

// Matches the whole button text, mnemonic included: "&Yes" finds the button, "Yes" would not.
std::function<void(QMessageBox *)> click(const QString &text)
{
    return [text](QMessageBox *box) {
        for (QAbstractButton *b : box->buttons()) {
            if (b->text() == text) {
                b->click();
                return;
            }
        }
        // With no match the test fails, but the box is still closed. Otherwise the asking call
        // would stay in its event loop and the test would hang.
        ADD_FAILURE() << "no button " << text.toStdString();
        box->done(0);
    };
}

std::function<void(QMessageBox *)> press(Qt::Key key)
{
    return [key](QMessageBox *box) {
        // The key goes to the box without a modifier, so the Y and N rows check the bare letters,
        // not Alt shortcuts.
        QTest::keyClick(box, key);
        // A key that the box takes clicks its button a moment later; one it ignores leaves it
        // open, and it is closed as by the window's close button.
        QTimer::singleShot(500, box, [box]() {
            // The box is also the timer's context object, so if it is destroyed within the 500 ms,
            // this lambda is dropped and doesn't touch a dead pointer.
            if (box->isVisible())
                box->done(-1);
        });
    };
}

} // namespace

TEST(CutPlanQuestionsDialogs, OpenShapesAnswerFollowsTheButtonPressed)
{
    struct Row
    {
        const char *name;
        std::function<void(QMessageBox *)> action;
        CutPlanQuestions::OpenShapesAnswer answer;
    } rows[] = {
            {"Continue", click(QStringLiteral("Continue")), CutPlanQuestions::Continue},
            {"ShowMe", click(QStringLiteral("Show me")), CutPlanQuestions::ShowMe},
            {"Cancel", click(QStringLiteral("Cancel")), CutPlanQuestions::Cancel},
            {"ClosedOtherwise", press(Qt::Key_Escape), CutPlanQuestions::Cancel},
    };
    CutPlanQuestions_Dialogs questions;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        BoxSeen seen;
        whenBoxShown(&seen, row.action);
        EXPECT_EQ(questions.askOpenShapes(QStringLiteral("Open shapes skipped"),
                                          QStringLiteral("1 shape(s)")),
                  row.answer);
        EXPECT_EQ(seen.title, QStringLiteral("Open shapes skipped"));
        EXPECT_EQ(seen.text, QStringLiteral("1 shape(s)"));
        EXPECT_EQ(seen.buttons, (QStringList{QStringLiteral("Continue"), QStringLiteral("Show me"),
                                             QStringLiteral("Cancel")}));
        EXPECT_EQ(seen.defaultButton, QStringLiteral("Cancel"));
        // The text is just "1 shape(s)", so a hint of 500 or more has to come from the box's own
        // layout, not from the length of the message.
        EXPECT_GE(seen.width, 500);
    }
}

TEST(CutPlanQuestionsDialogs, ContinueQuestionIsYesOnlyWhenYesIsPressed)
{
    struct Row
    {
        const char *name;
        std::function<void(QMessageBox *)> action;
        bool answer;
    } rows[] = {
            {"Yes", click(QStringLiteral("&Yes")), true},
            {"No", click(QStringLiteral("&No")), false},
            {"KeyY", press(Qt::Key_Y), true},
            {"KeyN", press(Qt::Key_N), false},
            {"Escape", press(Qt::Key_Escape), false},
    };
    CutPlanQuestions_Dialogs questions;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        BoxSeen seen;
        whenBoxShown(&seen, row.action);
        EXPECT_EQ(questions.askToContinue(QStringLiteral("Troubleshooting"),
                                          QStringLiteral("line\n\nDo you wish to continue?")),
                  row.answer);
        EXPECT_EQ(seen.title, QStringLiteral("Troubleshooting"));
        EXPECT_EQ(seen.buttons, (QStringList{QStringLiteral("&Yes"), QStringLiteral("&No")}));
        EXPECT_EQ(seen.defaultButton, QStringLiteral("&No"));
    }
}

TEST(CutPlanQuestionsDialogs, CriticalMessageReturnsWhenClosed)
{
    CutPlanQuestions_Dialogs questions;
    BoxSeen seen;
    // The button's label is not checked here; clicking the first one is enough to let the blocking
    // call return.
    whenBoxShown(&seen, [](QMessageBox *box) { box->buttons().first()->click(); });
    questions.showCritical(QStringLiteral("Rasterizing error"), QStringLiteral("Too large"));
    EXPECT_EQ(seen.title, QStringLiteral("Rasterizing error"));
    EXPECT_EQ(seen.text, QStringLiteral("Too large"));
}

TEST(CutPlanQuestionsDialogs, InstalledAnswererUninstallsItselfWhenDestroyed)
{
    {
        // The inner block ends the object's life before the last check. A pointer left installed
        // after that would dangle.
        CutPlanQuestions_Dialogs questions;
        CutPlanQuestions::Install(&questions);
        EXPECT_EQ(CutPlanQuestions::Current(), &questions);
    }
    EXPECT_EQ(CutPlanQuestions::Current(), nullptr);
}

namespace {

// A document with open paths in groups, and a planner whose output holds an open fill copy
// of each, as the flattening leaves them.
class ShowMeTest : public testing::Test
{
protected:
    // The globals are pointed at members, which are already constructed when this body runs.
    ShowMeTest()
    {
        CurrentDocument = &doc;
        CurrentSelection = &selection;
        CutPlanQuestions::Install(&questions);
    }
    ~ShowMeTest() override
    {
        CutPlanQuestions::Install(nullptr);
        // The undo history is global and would carry over into the next test. It is cleared while
        // the document and the layer still exist, since members are destroyed after this body.
        GlobalUndoManager.clear();
        CurrentSelection = nullptr;
        CurrentDocument = nullptr;
    }

    PathShape *openPath(float x)
    {
        // Three points joined by two lines with no closing line: x = 10 gives (10,0), (15,0),
        // (15,5). The release hands over a raw pointer, so the caller must pass the path on.
        PathShape *p = makePath({{x, 0}, {x + 5, 0}, {x + 5, 5}}, {line(0, 1), line(1, 2)}).release();
        p->cutSetting = &fill.setting;
        return p;
    }
    // An open copy in the planner's output, made from source.
    void planned(Shape *source)
    {
        // The copy sits at x = 0 wherever its source is, so the source can be found through the
        // map but not by position.
        PathShape *copy = openPath(0);
        builder.output.append(copy);
        builder.sourceOf.insert(copy, source);
    }
    // Writes the shape tree as text, one line per shape in document order, with two spaces per
    // enclosing group and a star if selected. A selected path inside one group reads "  Path*".
    QString layout() const
    {
        QStringList out;
        for (ShapeIterator it(doc.firstShape()); it.current(); it.next(true)) {
            Shape *s = it.current();
            QString line = s->typeName();
            for (Shape *p = s->parent; p; p = p->parent)
                line.prepend(QStringLiteral("  "));
            if (s->testUser(Shape::selected))
                line += QLatin1Char('*');
            out << line;
        }
        return out.join(QLatin1Char('\n'));
    }

    // Declared first and so destroyed last: the paths hold a pointer to this layer's setting.
    TestLayer fill{1, 1};
    ProjectDocument doc;
    ShapeList selection{ShapeList::Kind_Selection};
    EventRecorder window;
    CutPlanQuestions_Dialogs questions;
    CutBuilder builder;
};

} // namespace

TEST_F(ShowMeTest, UngroupsAndSelectsTheOpenShapesInOneUndoStep)
{
    PathShape *grouped = openPath(0);
    PathShape *nested = openPath(10);
    PathShape *top = openPath(20);
    Shape *other = rectOn(&fill, 40, 0);
    // The open paths sit at three depths: nested two groups down, grouped one down and top in no
    // group.
    GroupShape *inner = groupOf({nested});
    doc.addShape(groupOf({grouped, rectOn(&fill, 30, 0), inner}), true);
    doc.addShape(top, true);
    doc.addShape(other, true);
    selection.assign({other});
    planned(grouped);
    planned(nested);
    planned(top);
    // A copy made for the plan alone, such as an array instance, is never shown.
    Shape *instance = openPath(50);
    builder.extras.append(instance);
    planned(instance);

    const QString before = layout();
    BoxSeen seen;
    whenBoxShown(&seen, click(QStringLiteral("Show me")));
    // The result is false for both "Show me" and "Cancel"; showRequested tells them apart.
    EXPECT_FALSE(builder.checkOpenFills());
    // The count includes the instance, so it is 4, while the selection below holds three shapes.
    EXPECT_TRUE(seen.text.startsWith(QStringLiteral("4 shape(s) were set to fill")));
    EXPECT_TRUE(builder.showRequested);

    // The inner group held just the nested path and is gone; the outer one stays for its
    // rectangle. The freed paths follow the existing top-level shapes.
    EXPECT_EQ(layout(), QStringLiteral("Group\n  Rect\nPath*\nRect\nPath*\nPath*"));
    EXPECT_EQ(selection.shapes, (QVector<Shape *>{top, nested, grouped}));
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Select open shapes"));
    GlobalUndoManager.undo();
    EXPECT_EQ(layout(), before);
    EXPECT_EQ(selection.shapes, QVector<Shape *>{other});
    EXPECT_EQ(grouped->parent->parent, nullptr);
    // Undo brings back the same inner group object, not an equal one.
    EXPECT_EQ(nested->parent, inner);
}

TEST_F(ShowMeTest, OpenShapesOnTheTopLevelAreOnlySelected)
{
    PathShape *top = openPath(0);
    doc.addShape(top, true);
    planned(top);
    BoxSeen seen;
    whenBoxShown(&seen, click(QStringLiteral("Show me")));
    EXPECT_FALSE(builder.checkOpenFills());
    EXPECT_EQ(selection.shapes, QVector<Shape *>{top});
    // With nothing to ungroup, the step is an ordinary selection and carries a different name.
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Select object"));
}

TEST_F(ShowMeTest, ContinueAndCancelLeaveTheDocumentAlone)
{
    PathShape *grouped = openPath(0);
    doc.addShape(groupOf({grouped}), true);
    for (const char *button : {"Continue", "Cancel"}) {
        SCOPED_TRACE(button);
        // Both passes share one builder, so the first pass's planned copy must go before the next
        // is added.
        builder.clear();
        planned(grouped);
        BoxSeen seen;
        whenBoxShown(&seen, click(QLatin1String(button)));
        EXPECT_EQ(builder.checkOpenFills(), QLatin1String(button) == QLatin1String("Continue"));
        EXPECT_FALSE(builder.showRequested);
        EXPECT_EQ(layout(), QStringLiteral("Group\n  Path"));
        // This also relies on addShape recording no undo step during the setup.
        EXPECT_FALSE(GlobalUndoManager.canUndo());
    }
}

TEST_F(ShowMeTest, ProgressDialogStepsBackDuringTheLayerQuestion)
{
    ProgressReporter::Options options;
    options.label = QStringLiteral("Optimizing");
    options.maximum = 100;
    for (bool yes : {true, false}) {
        SCOPED_TRACE(yes);
        ProgressReporter_Dialog progress(options);
        QProgressDialog *dialog = progress.dialog();
        progress.setLabelText(QStringLiteral("Rasterizing vectors / images..."));
        EXPECT_EQ(dialog->labelText(), QStringLiteral("Rasterizing vectors / images..."));
        dialog->show();
        progress.setValue(40);
        builder.clear();
        builder.messages << QStringLiteral("Layer 1 (L1) has Lead In/Out enabled, but with zero length");

        // Starts as true so that the check below fails if the action never runs.
        bool visibleDuringQuestion = true;
        BoxSeen seen;
        whenBoxShown(&seen, [&](QMessageBox *box) {
            visibleDuringQuestion = dialog->isVisible();
            click(yes ? QStringLiteral("&Yes") : QStringLiteral("&No"))(box);
        });
        EXPECT_EQ(builder.checkLayers(&progress), yes);
        EXPECT_EQ(seen.title, QStringLiteral("Troubleshooting"));
        EXPECT_TRUE(seen.text.endsWith(QStringLiteral("zero length\n\nDo you wish to continue?")));
        EXPECT_FALSE(visibleDuringQuestion);
        // After "Yes" the dialog returns; after "No" it stays hidden. In both cases the hiding
        // must not count as a cancel, and the value of 40 must survive.
        EXPECT_EQ(dialog->isVisible(), yes);
        EXPECT_FALSE(progress.wasCanceled());
        EXPECT_EQ(dialog->value(), 40);
    }
}
