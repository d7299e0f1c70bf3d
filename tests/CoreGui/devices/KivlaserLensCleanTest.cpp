// The lens cleaning wizards: what each step sends on Continue and on Back, the machine gate on
// the first page, and the second wizard that sends nothing.
#include "KivlaserClean_SendGCode.h"
#include "KivlaserLensCleanWizard.h"
#include "KivlaserLensCleanWizard2.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Collects what the wizard sends. The callbacks are set before show(), so the first page already
// has a machine to ask for.
struct CleanRig
{
    CleanRig()
    {
        wizard.machinePresent = [this] { return present; };
        wizard.sendRawJob = [this](const QByteArray &bytes, int flag, bool upload) {
            // Checked inside the callback, so these two arguments are verified for each job of
            // each test that uses the rig.
            EXPECT_EQ(flag, 1);
            EXPECT_FALSE(upload);
            sent.append(bytes);
        };
        wizard.show();
    }
    bool nextEnabled(bool state)
    {
        return QTest::qWaitFor([&] { return wizard.button(QWizard::NextButton)->isEnabled() == state; }, 30000);
    }
    // Continue until the page is current.
    void forwardTo(int id)
    {
        // Relies on next() raising the page id. With an id already reached it does nothing, so it
        // cannot be used to go back.
        while (wizard.currentId() < id)
            wizard.next();
    }
    QList<QByteArray> take()
    {
        QList<QByteArray> out;
        // The swap empties the record, so each take() returns only what was sent since the one
        // before.
        out.swap(sent);
        return out;
    }

    bool present = true;
    KivlaserLensCleanWizard wizard;
    QList<QByteArray> sent;
};

// The exact bytes of the two opposite moves. Step 0 sends the lowering pair after a move to X250
// Y150, and step 11 sends the raising pair before a move to X0 Y300.
const QByteArray lowerUnit = "G0Z-10\nG28.3Z0\n";
const QByteArray raiseUnit = "G0Z60\nG28.3Z50\n";

} // namespace

TEST(KivlaserLensClean, SequencesOfEachStep)
{
    // The range goes one past both ends of the pages 0 to 11, so -1 and 12 must give empty
    // sequences too. Going on from 2 is undone by going back from 3, and going on from 9 by going
    // back from 10; steps 0 and 11 have no such counterpart.
    for (int step = -1; step <= 12; ++step) {
        QByteArray next, back;
        switch (step) {
        case 0: next = "G0X250Y150\nG0Z-10\nG28.3Z0\n"; break;
        case 2: next = raiseUnit; break;
        case 3: back = lowerUnit; break;
        case 9: next = lowerUnit; break;
        case 10: back = raiseUnit; break;
        case 11: next = "G0Z60\nG28.3Z50\nG0X0Y300\n"; break;
        default: break;
        }
        EXPECT_EQ(KivlaserClean_SendGCode::NextSequence(step), next) << step;
        EXPECT_EQ(KivlaserClean_SendGCode::BackSequence(step), back) << step;
    }
}

TEST(KivlaserLensClean, ContinueAndBackMoveTheUnit)
{
    CleanRig rig;
    EXPECT_EQ(rig.wizard.windowTitle(), QStringLiteral("Kivlaser 2 Lens Clean Wizard"));
    EXPECT_EQ(rig.wizard.buttonText(QWizard::NextButton), QStringLiteral("Continue"));
    ASSERT_TRUE(rig.nextEnabled(true));
    rig.wizard.next();
    EXPECT_EQ(rig.take(), QList<QByteArray>{"G0X250Y150\nG0Z-10\nG28.3Z0\n"});
    // Goes through 1 and 2; step 1 sends nothing, so a single raise is left in the record.
    rig.forwardTo(3);
    EXPECT_EQ(rig.take(), QList<QByteArray>{raiseUnit});
    // Back from 3 undoes the raiseUnit; back from 2 sends nothing; forward again raises again.
    rig.wizard.back();
    rig.wizard.back();
    EXPECT_EQ(rig.take(), QList<QByteArray>{lowerUnit});
    rig.forwardTo(3);
    EXPECT_EQ(rig.take(), QList<QByteArray>{raiseUnit});
    // Seven steps, of which only the one leaving page 9 sends something.
    rig.forwardTo(10);
    EXPECT_EQ(rig.take(), QList<QByteArray>{lowerUnit});
    rig.wizard.back();
    EXPECT_EQ(rig.take(), QList<QByteArray>{raiseUnit});
    // The wizard stands on page 9 after the step back, so the lowering has to go out a second
    // time; page 10 then adds nothing.
    rig.forwardTo(11);
    EXPECT_EQ(rig.take(), QList<QByteArray>{lowerUnit});
    // The last page is left by Finish and not by Continue, and still sends the sequence of step
    // 11.
    rig.wizard.button(QWizard::FinishButton)->click();
    EXPECT_EQ(rig.take(), QList<QByteArray>{"G0Z60\nG28.3Z50\nG0X0Y300\n"});
}

TEST(KivlaserLensClean, ClosingSendsNothingAndNoMachineKeepsThePageShut)
{
    CleanRig rig;
    // The wizard is already showing, so this tests that an open first page shuts again when the
    // machine goes away.
    rig.present = false;
    ASSERT_TRUE(rig.nextEnabled(false));
    rig.present = true;
    ASSERT_TRUE(rig.nextEnabled(true));
    rig.forwardTo(5);
    // Throws away what the steps up to page 5 sent, so the final check sees only what reject()
    // causes.
    rig.take();
    rig.wizard.reject();
    EXPECT_TRUE(rig.take().isEmpty());
}

TEST(KivlaserLensClean, EveryPictureIsThere)
{
    CleanRig rig;
    KivlaserLensCleanWizard2 second;
    for (QWizard *wizard : {static_cast<QWizard *>(&rig.wizard), static_cast<QWizard *>(&second)}) {
        for (int id : wizard->pageIds()) {
            auto *picture = wizard->page(id)->findChild<QLabel *>(QStringLiteral("lblPicture"));
            // Page 11 is the only one of the first wizard without a picture; the label must be
            // absent there, not merely empty.
            if (wizard == &rig.wizard && id == 11) {
                EXPECT_EQ(picture, nullptr);
                continue;
            }
            ASSERT_NE(picture, nullptr) << id;
            // QLabel returns a null pixmap when its image could not be loaded, so this finds a
            // picture missing from the resources.
            EXPECT_FALSE(picture->pixmap(Qt::ReturnByValue).isNull()) << wizard->objectName().toStdString() << ' ' << id;
        }
    }
    EXPECT_EQ(rig.wizard.pageIds().size(), 12);
    EXPECT_EQ(second.pageIds().size(), 5);
    EXPECT_EQ(second.windowTitle(), QStringLiteral("Kivlaser 2 Lens Clean Wizard (Gen 2)"));
}

TEST(KivlaserLensClean, TheSecondWizardNeedsNoMachine)
{
    KivlaserLensCleanWizard2 wizard;
    wizard.show();
    // Five pages with ids 0 to 4 take four steps. No callbacks are set, so Continue has to be
    // enabled without a machine.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(wizard.button(QWizard::NextButton)->isEnabled()) << i;
        wizard.next();
    }
    EXPECT_EQ(wizard.currentId(), 4);
    EXPECT_TRUE(wizard.button(QWizard::FinishButton)->isVisible());
}
