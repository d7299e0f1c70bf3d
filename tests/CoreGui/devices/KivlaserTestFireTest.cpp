// The Kivlaser test-fire dialog and the model chooser, offscreen, by object name.
#include "Kivlaser2TestFire.h"
#include "KivlaserChooserDialog.h"

#include "DeviceProfile.h"
#include "Protocol_Dummy.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Records what the dialog hands the machine.
class RecordingKivlaser : public Protocol_Dummy
{
public:
    QString DeviceTypeName() override { return QStringLiteral("Kivlaser 2 / Core"); }
    // Commands are recorded even while disconnected; only the return value tells the dialog that
    // nothing was reached.
    bool SendRawCommand(const QByteArray &command, bool wait) override
    {
        raw.append(command);
        waits.append(wait);
        return connected;
    }
    // The three lists grow together, one entry per job, and the transfer is reported as done at
    // once.
    int SendJob(const QByteArray &job, int option, bool asCommands) override
    {
        jobs.append(job);
        options.append(option);
        commandMode.append(asCommands);
        return TransferDone;
    }
    bool IsConnected() override { return connected; }
    bool IsBusy() override { return busy; }

    bool connected = true;
    bool busy = false;
    QList<QByteArray> raw;
    QList<bool> waits;
    QList<QByteArray> jobs;
    QList<int> options;
    QList<bool> commandMode;
};

// Returns null for an unknown name. Most callers use the result directly, so a renamed button ends
// the test run instead of failing one check.
QPushButton *pushButton(QWidget &w, const char *name)
{
    return w.findChild<QPushButton *>(QLatin1String(name));
}

} // namespace

TEST(KivlaserTestFire, FiresAtThePowerAndStopsAtZero)
{
    RecordingKivlaser machine;
    DeviceProfile profile;
    // Held by pointer so that the test can destroy the dialog while machine is still alive and
    // look at what the destructor sent.
    auto dialog = std::make_unique<Kivlaser2TestFire>();
    dialog->setProtocol(&machine);
    dialog->setDevice(&profile);
    QPushButton *fire = pushButton(*dialog, "pbFireLaser");
    auto *power = dialog->findChild<QDoubleSpinBox *>(QStringLiteral("sbLaserValue"));
    ASSERT_TRUE(fire && power);
    EXPECT_TRUE(fire->isCheckable());
    EXPECT_EQ(fire->text(), QStringLiteral("Laser off"));
    EXPECT_DOUBLE_EQ(power->maximum(), 100.0);

    // Unchecked: changes send nothing.
    power->setValue(12.5);
    // The value is still remembered: the click below fires at 12.5 without a new entry.
    EXPECT_TRUE(machine.raw.isEmpty());

    fire->click();
    EXPECT_EQ(fire->text(), QStringLiteral("Laser FIRING"));
    power->setValue(50.0);
    // Zero sends "fire off" but leaves the button checked, so the next value above zero fires
    // again without a click.
    power->setValue(0.0);
    EXPECT_TRUE(fire->isChecked());
    EXPECT_EQ(fire->text(), QStringLiteral("Laser FIRING"));
    power->setValue(0.5);
    fire->click();
    EXPECT_EQ(fire->text(), QStringLiteral("Laser off"));
    // In order: the click at 12.5, the change to 50, the change to 0, the change to 0.5, and the
    // click that unchecks the button.
    EXPECT_EQ(machine.raw, (QList<QByteArray>{"fire 12.5\n", "fire 50\n", "fire off\n", "fire 0.5\n", "fire off\n"}));
    EXPECT_FALSE(machine.waits.contains(true));

    // The button is unchecked by now, yet the destructor is expected to send "fire off" once more.
    machine.raw.clear();
    dialog.reset();
    EXPECT_EQ(machine.raw, QList<QByteArray>{"fire off\n"});
}

TEST(KivlaserTestFire, EveryWayOfClosingSwitchesTheLaserOff)
{
    enum Close { CloseButton, Escape, CloseBox };
    for (Close how : {CloseButton, Escape, CloseBox}) {
        RecordingKivlaser machine;
        // Created with new because WA_DeleteOnClose makes the dialog delete itself; a dialog on
        // the stack would be destroyed twice.
        auto *dialog = new Kivlaser2TestFire;
        dialog->setProtocol(&machine);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // exec() blocks until the dialog closes, so the actions are queued first and run inside
        // its event loop. Both captures are copies, and the dialog as context drops the call if
        // the dialog is gone.
        QTimer::singleShot(0, dialog, [dialog, how] {
            // Set before the click, while the button is unchecked, so it sends nothing itself and
            // "fire 20" appears once.
            dialog->findChild<QDoubleSpinBox *>(QStringLiteral("sbLaserValue"))->setValue(20.0);
            pushButton(*dialog, "pbFireLaser")->click();
            if (how == CloseButton)
                dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Close)->click();
            else if (how == Escape)
                QTest::keyClick(dialog, Qt::Key_Escape);
            else
                dialog->close();
        });
        dialog->exec();
        // Deleted on close: the laser was told to stop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Deferred deletion was carried out just above, so the destructor has run. Exactly one
        // "fire off" is expected, whichever way the dialog was closed.
        EXPECT_EQ(machine.raw, (QList<QByteArray>{"fire 20\n", "fire off\n"})) << how;
    }
}

TEST(KivlaserTestFire, MacrosAreStoredInTheProfileAndSentAsCommands)
{
    RecordingKivlaser machine;
    DeviceProfile profile;
    // Three starting states: B has a label and content, C has a label of the wrong type, and the
    // others have nothing, so their own names show.
    profile.SetString("MacroB_Label", QStringLiteral("Home"));
    profile.SetString("MacroB_Content", QStringLiteral("$H\n"));
    profile.Settings.insert(QStringLiteral("MacroC_Label"), 5); // not a string: the name shows
    Kivlaser2TestFire dialog;
    dialog.setProtocol(&machine);
    dialog.setDevice(&profile);
    QStringList edited;
    QString typedLabel, typedContent;
    bool accept = true;
    // Replaces the text editor. It notes the label and content the dialog offered, then writes the
    // typed values back through the references, as a user would before pressing OK or Cancel.
    dialog.editMacroText = [&](QWidget *, QString &label, QString &content) {
        edited << label + QLatin1Char('|') + content;
        label = typedLabel;
        content = typedContent;
        return accept;
    };
    dialog.show();
    EXPECT_EQ(pushButton(dialog, "pbMacroA")->text(), QStringLiteral("MacroA"));
    EXPECT_EQ(pushButton(dialog, "pbMacroB")->text(), QStringLiteral("Home"));
    EXPECT_EQ(pushButton(dialog, "pbMacroC")->text(), QStringLiteral("MacroC"));
    EXPECT_EQ(pushButton(dialog, "pbMacroG")->text(), QStringLiteral("MacroG"));
    for (const char *name : {"pbMacroA", "pbMacroG"})
        EXPECT_EQ(pushButton(dialog, name)->contextMenuPolicy(), Qt::CustomContextMenu);

    pushButton(dialog, "pbMacroA")->click(); // no content: nothing
    pushButton(dialog, "pbMacroB")->click();
    EXPECT_EQ(machine.jobs, QList<QByteArray>{"$H\n"});
    EXPECT_EQ(machine.options, QList<int>{0});
    EXPECT_EQ(machine.commandMode, QList<bool>{true});
    // First busy, then disconnected: each state alone must swallow the click, so the count stays
    // at the one job sent before.
    machine.busy = true;
    pushButton(dialog, "pbMacroB")->click();
    machine.busy = false;
    machine.connected = false;
    pushButton(dialog, "pbMacroB")->click();
    machine.connected = true;
    EXPECT_EQ(machine.jobs.size(), 1);

    // An edit with an empty label keeps the old one; the content gets its closing line feed.
    typedLabel = QString();
    typedContent = QStringLiteral("G0 X10\nG0 Y10");
    // The editor opens with the stored values, "Home" and "$H\n". The empty label typed leaves
    // "Home" in place, while the content is replaced.
    dialog.editMacro(QStringLiteral("MacroB"));
    EXPECT_EQ(edited.last(), QStringLiteral("Home|$H\n"));
    QString stored;
    ASSERT_TRUE(profile.GetString("MacroB_Content", stored));
    EXPECT_EQ(stored, QStringLiteral("G0 X10\nG0 Y10\n"));
    ASSERT_TRUE(profile.GetString("MacroB_Label", stored));
    EXPECT_EQ(stored, QStringLiteral("Home"));

    // Saved empty, a macro is one line feed, which is sent.
    typedLabel = QStringLiteral("Blank");
    typedContent = QString();
    // MacroA has nothing stored, so the editor is offered the macro's name as label and an empty
    // content.
    dialog.editMacro(QStringLiteral("MacroA"));
    EXPECT_EQ(edited.last(), QStringLiteral("MacroA|"));
    EXPECT_EQ(pushButton(dialog, "pbMacroA")->text(), QStringLiteral("Blank"));
    // The same click sent nothing at the start, when no content was stored; now the stored line
    // feed counts as content.
    pushButton(dialog, "pbMacroA")->click();
    EXPECT_EQ(machine.jobs.last(), QByteArray("\n"));

    // Cancelled: nothing changes.
    accept = false;
    typedLabel = QStringLiteral("Lost");
    dialog.editMacro(QStringLiteral("MacroD"));
    // Even though the editor changed the label it was handed, a refused edit must not reach the
    // profile or the button.
    EXPECT_FALSE(profile.HasSetting("MacroD_Label"));
    EXPECT_EQ(pushButton(dialog, "pbMacroD")->text(), QStringLiteral("MacroD"));
}

TEST(KivlaserChooser, EachButtonNamesItsDeviceType)
{
    const struct
    {
        const char *button;
        const char *type;
    } cases[] = {
        {"pbKivlaser2", "Kivlaser 2 / Core"},
        {"pbKivlaserA4", "Kivlaser 1 A4"},
        {"pbKivlaserA3", "Kivlaser 1 A3"},
    };
    for (const auto &c : cases) {
        KivlaserChooserDialog dialog;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Kivlaser Quick Setup"));
        // Queued before exec(), which blocks; the click then runs in the dialog's own event loop
        // and closes it.
        QTimer::singleShot(0, &dialog, [&] { pushButton(dialog, c.button)->click(); });
        EXPECT_EQ(dialog.exec(), QDialog::Accepted) << c.button;
        EXPECT_EQ(dialog.chosenDevice(), QLatin1String(c.type));
    }
    // A fresh dialog, so an empty chosenDevice() cannot be hidden by a choice made in the loop.
    KivlaserChooserDialog dialog;
    QTimer::singleShot(0, &dialog, [&] {
        dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Cancel)->click();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_TRUE(dialog.chosenDevice().isEmpty());
}
