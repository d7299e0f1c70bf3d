// The print-and-cut wizard: the step it shows for the targets as they are set, the window
// commands each button runs, and Jog To Selection's head target.
#include "PnCDialog.h"

#include "NamedChild.h"
#include "PrintCutTarget.h"
#include "ShapeStepFixture.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>

#include <memory>

namespace {

// Puts the wizard in front of a fake window made of callbacks in its context. Each command
// callback logs its name in calls and changes the shared targets, and the dialog then picks its
// step from their valid flags. Laser moves are logged apart, in moves. A test sets the targets or
// the success flags, opens the dialog and clicks buttons by name, then compares the page, the log
// and the moves.
class PnCDialogTest : public ShapeStepFixture
{
protected:
    PnCDialogTest()
    {
        // The dialog reads this same array, so a flag set by a callback or directly by a test
        // counts at the dialog's next look at the targets.
        context.targets = targets;
        context.setFirstTarget = [this] {
            calls << QStringLiteral("first");
            // The command reports nothing back; the valid flag is the only sign of whether it
            // took. With firstSucceeds false the callback still runs but leaves the target unset.
            targets[0].valid = firstSucceeds;
        };
        context.setSecondTarget = [this] {
            calls << QStringLiteral("second");
            targets[1].valid = secondSucceeds;
        };
        context.alignScaled = [this] { calls << QStringLiteral("scaled"); };
        context.alignUnscaled = [this] { calls << QStringLiteral("unscaled"); };
        context.reset = [this] {
            calls << QStringLiteral("reset");
            // Default targets are not valid, which sends the wizard back to its first step.
            targets[0] = targets[1] = PrintCutTarget();
        };
        context.repaint = [this] { calls << QStringLiteral("repaint"); };
        context.moveLaserTo = [this](Point2 p) { moves << p; };
        context.selection = &selection;
    }
    ~PnCDialogTest() override
    {
        dialog.reset();
    }

    PnCDialog *open()
    {
        dialog = std::make_unique<PnCDialog>(nullptr, context);
        dialog->show();
        return dialog.get();
    }
    template<class T>
    T *child(const char *name)
    {
        return namedChild<T>(dialog.get(), name);
    }
    // The pages carry the form's object names: "page" sets the first target, "page_2" the second,
    // and "page_3" aligns.
    QString page() { return child<QStackedWidget>("stackedWidget")->currentWidget()->objectName(); }
    void click(const char *name) { child<QPushButton>(name)->click(); }

    // The window's two targets, which its commands set.
    PrintCutTarget targets[2];
    PnCDialog::Context context;
    bool firstSucceeds = true;
    bool secondSucceeds = true;
    QStringList calls;
    QVector<Point2> moves;
    std::unique_ptr<PnCDialog> dialog;
};

TEST_F(PnCDialogTest, TheFormIsTheWizard)
{
    open();
    EXPECT_EQ(dialog->objectName(), QStringLiteral("PnCDialog"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Print and Cut Wizard"));
    EXPECT_FALSE(dialog->windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
    EXPECT_EQ(child<QPushButton>("pbReset")->text(), QStringLiteral("Reset Print and Cut"));
    auto *box = child<QDialogButtonBox>("buttonBox");
    EXPECT_NE(box->button(QDialogButtonBox::Close), nullptr);
}

// Opened on the targets as they are: the step after the last one set.
TEST_F(PnCDialogTest, ItOpensOnTheStepThatFitsTheTargets)
{
    // A null defaultButton means the case does not check for a default button.
    const struct
    {
        bool first, second;
        const char *page;
        const char *defaultButton;
    } cases[] = {
            {false, false, "page", "pbSetFirst"},
            {true, false, "page_2", "pbSetSecond"},
            {true, true, "page_3", nullptr},
            // A second without a first leaves the form's first step.
            {false, true, "page", nullptr},
    };
    for (const auto &c : cases) {
        targets[0].valid = c.first;
        targets[1].valid = c.second;
        open();
        EXPECT_EQ(page(), QLatin1String(c.page)) << c.first << c.second;
        if (c.defaultButton)
            EXPECT_TRUE(child<QPushButton>(c.defaultButton)->isDefault()) << c.defaultButton;
    }
}

TEST_F(PnCDialogTest, EachStepRunsTheWindowsCommandAndMovesOnWhenItTook)
{
    open();
    firstSucceeds = false;
    // The command fails here, so the wizard must stay on its step; the same button then works on
    // the second try.
    click("pbSetFirst");
    EXPECT_EQ(page(), QStringLiteral("page"));
    firstSucceeds = true;
    click("pbSetFirst");
    EXPECT_EQ(page(), QStringLiteral("page_2"));
    EXPECT_TRUE(child<QPushButton>("pbSetSecond")->isDefault());
    secondSucceeds = false;
    click("pbSetSecond");
    EXPECT_EQ(page(), QStringLiteral("page_2"));
    secondSucceeds = true;
    click("pbSetSecond");
    EXPECT_EQ(page(), QStringLiteral("page_3"));
    // Failed tries are logged too, so each command appears twice.
    EXPECT_EQ(calls, (QStringList{"first", "first", "second", "second"}));

    click("pbReset");
    // mid(4) skips the four entries above. The reset has to come before the repaint, which would
    // otherwise draw the old targets.
    EXPECT_EQ(calls.mid(4), (QStringList{"reset", "repaint"}));
    EXPECT_EQ(page(), QStringLiteral("page"));
    EXPECT_TRUE(child<QPushButton>("pbSetFirst")->isDefault());
}

TEST_F(PnCDialogTest, TheAlignButtonsAlignAndClose)
{
    const struct
    {
        const char *button;
        const char *command;
    } cases[] = {{"pbAlignOutput", "scaled"}, {"pbAlignOutputNoSC", "unscaled"}};
    for (const auto &c : cases) {
        targets[0].valid = targets[1].valid = true;
        calls.clear();
        open();
        // Made anew for each case, because open() replaces the dialog that the spy is attached to.
        QSignalSpy finished(dialog.get(), &QDialog::finished);
        click(c.button);
        EXPECT_EQ(calls, QStringList{QLatin1String(c.command)});
        EXPECT_EQ(finished.count(), 1) << c.button;
        EXPECT_FALSE(dialog->isVisible());
    }
}

// The head goes to the selection's centre shifted as the print lies from the design at the
// first target; after a reset both points are (0, 0), so straight to the centre.
TEST_F(PnCDialogTest, JogToSelectionShiftsTheSelectionsCentreByTheFirstTarget)
{
    // The shift is laser minus design: (105 - 25, 48 - 5) = (80, 43).
    targets[0].valid = true;
    targets[0].design = Point2(25, 5);
    targets[0].laser = Point2(105, 48);
    open();
    // With only the first target set the wizard opens on the second step; a wrong page would make
    // the rest pointless.
    ASSERT_EQ(page(), QStringLiteral("page_2"));
    // With nothing selected there is no centre to go to, so no move is sent.
    click("pbJogToSel");
    EXPECT_TRUE(moves.isEmpty());

    // Boxes 20..30 and 50..60 by 0..10: the centre (40, 5), shifted by (80, 43).
    selection.add(place(QStringLiteral("a"), 20));
    selection.add(place(QStringLiteral("b"), 50));
    click("pbJogToSel");
    ASSERT_EQ(moves.size(), 1);
    // 40 + 80 = 120 and 5 + 43 = 48.
    EXPECT_FLOAT_EQ(moves[0].x, 120.0f);
    EXPECT_FLOAT_EQ(moves[0].y, 48.0f);
    EXPECT_EQ(page(), QStringLiteral("page_2"));

    click("pbReset");
    targets[0].valid = true; // the jog does not look at it
    click("pbJogToSel");
    ASSERT_EQ(moves.size(), 2);
    // The selection outlives the reset, so its centre (40, 5) is used unshifted. A shift that had
    // been kept would give (120, 48) again.
    EXPECT_FLOAT_EQ(moves[1].x, 40.0f);
    EXPECT_FLOAT_EQ(moves[1].y, 5.0f);
}

} // namespace
