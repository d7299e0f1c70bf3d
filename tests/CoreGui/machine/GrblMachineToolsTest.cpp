// A new user's path through the machine tools with a GRBL controller on a pseudo-terminal:
// change a setting and write it (a backup appears first), load that backup back, then type a
// command in the console and run a macro.
#include "MachineLink.h"

#include "AppFolders.h"
#include "BackupBrowser.h"
#include "BackupHandler.h"
#include "ConsoleWidget.h"
#include "DialogScript.h"
#include "MachineSettings.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "PropertyBrowser.h"
#include "Protocol_GRBL.h"
#include "StoppableProtocols.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUuid>

namespace {

using GrblTools = MachineLink<TestGrbl>;

// Searches breadth first: items are taken from the front of the list and their children added at
// the back. If a label occurs more than once, the one nearest the top level wins; if it is absent,
// the result is null.
QtBrowserItem *browserItem(QtTreePropertyBrowser *browser, const QString &label)
{
    QList<QtBrowserItem *> todo = browser->topLevelItems();
    while (!todo.isEmpty()) {
        QtBrowserItem *b = todo.takeFirst();
        if (b->property()->propertyName() == label)
            return b;
        todo += b->children();
    }
    return nullptr;
}

// Matches by prefix, so "$100=81.5" also accepts a value sent with trailing zeros, such as
// "$100=81.500".
bool sawLine(GrblResponder &r, const QByteArray &prefix)
{
    for (const QByteArray &line : r.jobLines())
        if (line.startsWith(prefix))
            return true;
    return false;
}

} // namespace

TEST_F(GrblTools, SettingsGoToTheControllerWithABackupAndComeBackFromIt)
{
    connectWith();
    responder->setSettings({"$100=80.000", "$101=80.000", "$110=5000.000", "$111=5000.000"});
    // A fresh GUID gives this run its own backup folder. The count of exactly one file and the
    // removal at the end both rely on that.
    profile.GUID = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString backups = MachineSettingsBackupPath(profile.GUID);
    Prefs prefs;
    GlobalPrefs = &prefs;

    MachineSettings dialog;
    dialog.setProtocol(&protocol);
    dialog.setDevice(&profile);
    dialog.setPrefs(&prefs);
    // Stands in for the user's choice when a backup is to be loaded: it returns the selected path,
    // or an empty string if the browser was not accepted.
    dialog.setBackupBrowser([](const BackupHandler &handler) {
        BackupBrowser browser(&handler);
        // Pressed as a user would: the newest backup is selected on show, then Load.
        QTimer::singleShot(0, &browser, [&browser] {
            for (QAbstractButton *b : browser.findChild<QDialogButtonBox *>("buttonBox")->buttons())
                if (b->text() == QLatin1String("Load"))
                    b->click();
        });
        // exec() blocks in its own event loop, and the timer fires inside it. The click therefore
        // has to be queued before this call.
        return browser.exec() == QDialog::Accepted ? browser.selectedPath() : QString();
    });
    dialog.show();
    auto *status = dialog.findChild<QLabel *>("lblStatus");
    // The settings arrive through the event loop after the dialog is shown, so the test waits for
    // a status text before checking it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !status->text().isEmpty(); }, 10000));
    ASSERT_EQ(status->text(), QStringLiteral("Controller settings read successfully"));

    auto *browser = dialog.findChild<QtTreePropertyBrowser *>("widget");
    QtBrowserItem *steps = browserItem(browser, QStringLiteral("X Steps per mm ($100)"));
    ASSERT_TRUE(steps);
    auto *editor = qobject_cast<QDoubleSpinBox *>(browser->editorOf(steps));
    ASSERT_TRUE(editor);
    editor->setValue(81.5);
    // Clears the lines received while connecting and reading, so that the search below finds what
    // the write sent.
    responder->resetJob();
    dialog.findChild<QPushButton *>("pbWrite")->click();
    EXPECT_EQ(status->text(), QStringLiteral("Controller settings written successfully"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return sawLine(*responder, "$100=81.5"); }, 10000));
    const QStringList files = QDir(backups).entryList({"*.ztset"}, QDir::Files);
    ASSERT_EQ(files.size(), 1);

    // The controller now holds 81.5; the backup from before holds 80.
    responder->setSettings({"$100=81.500", "$101=80.000", "$110=5000.000", "$111=5000.000"});
    dialog.findChild<QPushButton *>("pbLoadBackup")->click();
    EXPECT_EQ(status->text(), QStringLiteral("Controller settings changed"));
    // Key 100 is the setting $100. The value 80 can only come from the backup, since the
    // controller now reports 81.5.
    EXPECT_DOUBLE_EQ(dialog.currentValues().value(100).toDouble(), 80.0);
    // Loading a backup only fills the dialog; the values still count as unwritten changes.
    EXPECT_TRUE(dialog.hasChanges());
    dialog.reject();
    // prefs is a local variable, so the global pointer must not keep its address after the test.
    GlobalPrefs = nullptr;
    QDir(backups).removeRecursively();
}

TEST_F(GrblTools, TheConsoleSendsTypedCommandsAndMacros)
{
    connectWith();
    responder->setSettings({"$100=80.000"});
    // The console works on the global protocol and device, so the previous values are kept and put
    // back at the end.
    Protocol *heldProtocol = CurrentProtocol;
    DeviceProfile *heldDevice = CurrentDevice;
    CurrentProtocol = &protocol;
    CurrentDevice = &profile;
    profile.SetString("Macro0_Label", QStringLiteral("Origin"));
    profile.SetString("Macro0_Content", QStringLiteral("G0 X1 Y2\n"));
    {
        // The inner block destroys the console before the globals are restored, so it never sees
        // them change.
        ConsoleWidget console(nullptr);
        console.refreshMacroButtons();
        auto *entry = console.findChild<QLineEdit *>("leCommand");
        entry->setText(QStringLiteral("$$"));
        // Return submits the line. $$ asks GRBL to list its settings, which the responder was
        // given above.
        QTest::keyClick(entry, Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([&] { return sawLine(*responder, "$$"); }, 10000));
        EXPECT_TRUE(entry->text().isEmpty());

        // The macro is clicked only when the protocol has finished with the $$ command.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !protocol.IsBusy(); }, 10000));
        auto *macro = console.findChild<QPushButton *>("pbMacro_0");
        EXPECT_EQ(macro->text(), QStringLiteral("Origin"));
        macro->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return sawLine(*responder, "G0 X1 Y2"); }, 10000));
    }
    CurrentProtocol = heldProtocol;
    CurrentDevice = heldDevice;
}
