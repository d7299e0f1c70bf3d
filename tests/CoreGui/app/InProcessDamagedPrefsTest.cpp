// The program's real start and close on a preferences file that does not load: a damaged one is
// kept aside and the run's own preferences are saved at the close; one that never opens is left
// alone.
#include "DeviceProfile.h"
#include "DevicesDialog.h"
#include "DialogScript.h"
#include "InitialDeviceDialog.h"
#include "MainWindow.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProgramSandbox.h"
#include "Startup.h"
#include "StdoutCapture.h"
#include "UnexpectedQuestions.h"
#include "WaitFor.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QDockWidget>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QFileInfo>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace {

template <typename D>
D *shownDialog(MainWindow &window)
{
    D *found = nullptr;
    waitFor([&] {
        for (D *d : window.findChildren<D *>())
            if (d->isVisible())
                found = d;
        return found != nullptr;
    });
    return found;
}

// One start of the program on the sandbox's preferences folder, ended by the window's close; the
// lines it wrote to the console (standard error), which are passed on.
QStringList runProgram(ProgramSandbox &box, const std::function<void(MainWindow &)> &steps)
{
    char **argv = box.argv({QStringLiteral("--forcenew"), QStringLiteral("--prefsdir"), box.path(QStringLiteral("prefs"))});
    StdoutCapture console(STDERR_FILENO);
    // A start with a machine would check for an update on the net.
    const bool updateChecks = MainWindow::automaticUpdateChecks;
    MainWindow::automaticUpdateChecks = false;
    RunZentrel(box.argc(), argv, [&](MainWindow &window) {
        DialogScript script;
        failOnUnexpectedQuestions(script);
        steps(window);
        QCoreApplication::quit();
    });
    MainWindow::automaticUpdateChecks = updateChecks;
    const std::string text = console.text();
    std::fputs(text.c_str(), stderr);
    return QString::fromLocal8Bit(text.c_str()).split(QLatin1Char('\n'));
}

// A new user's choice at the first-run prompt: close the device manager, then "No Machine".
void makeTheDummyMachine(MainWindow &window)
{
    DevicesDialog *manager = shownDialog<DevicesDialog>(window);
    ASSERT_NE(manager, nullptr) << "a run without devices asks for one";
    manager->reject();
    InitialDeviceDialog *choice = shownDialog<InitialDeviceDialog>(window);
    ASSERT_NE(choice, nullptr);
    choice->findChild<QPushButton *>(QStringLiteral("pbNoDevice"))->click();
    ASSERT_TRUE(waitFor([] { return CurrentDevice && CurrentDevice->Name == QLatin1String("No Machine"); }));
}

QStringList keptAside(const ProgramSandbox &box)
{
    return QDir(box.path(QStringLiteral("prefs"))).entryList({QStringLiteral("prefs.ini.damaged-*")}, QDir::Files);
}

} // namespace

// The run on a damaged file made a machine, and the close wrote nothing: the next start asked for
// a machine again. Now the next start has it, the damaged bytes beside, and the console said
// once which file was kept aside and why (no box: the script fails on any).
TEST(InProcessDamagedPrefs, TheRunsMachineIsThereAtTheNextStart)
{
    ProgramSandbox box;
    const QByteArray damaged = R"({"DefaultFontName": "Lost", "DeviceList": [{"Name": "No Mach)";
    ASSERT_TRUE(box.writeFile(QStringLiteral("prefs/prefs.ini"), damaged));
    QString consoleDock, statusLine;
    const QStringList console = runProgram(box, [&](MainWindow &window) {
        makeTheDummyMachine(window);
        auto *dock = window.findChild<QDockWidget *>(QStringLiteral("dwConsole"));
        auto *text = dock ? dock->findChild<QPlainTextEdit *>() : nullptr;
        ASSERT_NE(text, nullptr);
        consoleDock = text->toPlainText();
        // The machine has no console to show: the status line says it.
        statusLine = window.findChild<QLabel *>(QStringLiteral("messageLabel"))->text();
    });

    const QStringList aside = keptAside(box);
    ASSERT_EQ(aside.size(), 1);
    QFile kept(box.path(QStringLiteral("prefs/") + aside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll().toStdString(), damaged.toStdString());
    const QStringList said = console.filter(QStringLiteral("Damaged preferences file kept as"));
    ASSERT_EQ(said.size(), 1) << console.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(said.first().contains(aside.first())) << said.first().toStdString();
    EXPECT_TRUE(said.first().contains(QStringLiteral("The preferences file is damaged ("))) << said.first().toStdString();
    // A user who started the program from a menu sees no terminal: the window says it too (the
    // lines went to the terminal alone).
    const QString keptAs = QDir::toNativeSeparators(box.path(QStringLiteral("prefs/") + aside.first()));
    const QString words = QStringLiteral("The preferences file is damaged (unterminated string at offset 61).\n"
                                         "It was kept as ")
                          + keptAs + QStringLiteral(".\nDefault preferences are used.");
    EXPECT_TRUE(consoleDock.contains(words)) << consoleDock.toStdString();
    EXPECT_EQ(consoleDock.count(QStringLiteral("The preferences file is damaged")), 1);
    EXPECT_EQ(statusLine, QString(words).replace(QLatin1Char('\n'), QLatin1Char(' ')));

    QString device, consoleAgain;
    bool asked = false;
    const QStringList again = runProgram(box, [&](MainWindow &window) {
        ASSERT_TRUE(waitFor([] { return CurrentDevice != nullptr; }));
        device = CurrentDevice->Name;
        if (auto *text = window.findChild<QDockWidget *>(QStringLiteral("dwConsole"))->findChild<QPlainTextEdit *>())
            consoleAgain = text->toPlainText();
        for (DevicesDialog *d : window.findChildren<DevicesDialog *>())
            asked = asked || d->isVisible();
    });
    EXPECT_EQ(device.toStdString(), "No Machine");
    EXPECT_FALSE(asked) << "the first-run prompt came again";
    EXPECT_EQ(keptAside(box), aside) << "the damaged file stays beside";
    EXPECT_TRUE(again.filter(QStringLiteral("Damaged preferences")).isEmpty()) << "said at the first start only";
    EXPECT_FALSE(consoleAgain.contains(QStringLiteral("preferences"))) << consoleAgain.toStdString();
}

// A file that exists but does not open within the retries (here a folder in its place, as a file
// another program holds) may be good: once it is let go, the run on defaults does not write over
// it at the close.
TEST(InProcessDamagedPrefs, AFileThatDidNotOpenIsNotOverwritten)
{
    ProgramSandbox box;
    const QString prefs = box.path(QStringLiteral("prefs/prefs.ini"));
    ASSERT_TRUE(QDir().mkpath(prefs));
    const QByteArray good = R"({"AutoCheckForUpdates": false, "DefaultFontName": "Held"})";
    runProgram(box, [&](MainWindow &window) {
        // The other program lets go of the file.
        ASSERT_TRUE(QDir(prefs).removeRecursively());
        ASSERT_TRUE(box.writeFile(QStringLiteral("prefs/prefs.ini"), good));
        makeTheDummyMachine(window);
    });
    QFile file(prefs);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), good.toStdString()) << "the close wrote over it";
    EXPECT_TRUE(keptAside(box).isEmpty()) << "it was not damaged, only not opened";
}

// A damaged file with a good previous copy whose machine has a console: the Console dock comes to
// the front at the start with the words (they went to the terminal alone), in the dark red of a
// problem, and the previous copy's machine is there.
TEST(InProcessDamagedPrefs, TheConsoleSaysAtTheStartWhichFileWasKeptAside)
{
    ProgramSandbox box;
    ASSERT_TRUE(box.writeFile(QStringLiteral("prefs/prefs.ini"), QByteArray("x")));
    ASSERT_TRUE(box.writeFile(QStringLiteral("prefs/prefs.ini.old"),
                              R"({"AutoCheckForUpdates": false, "DefaultDevice": 0, "DeviceList": [
        {"Name": "GRBL", "Type": "Serial", "DisplayName": "Shop GRBL", "Width": 600, "Height": 400,
         "HomeOnStartup": false, "Settings": {"CommPort": "/dev/null-unplugged"}}]})"));
    QString shown, device;
    bool inFront = false, red = false;
    runProgram(box, [&](MainWindow &window) {
        ASSERT_TRUE(waitFor([] { return CurrentDevice != nullptr; }));
        device = CurrentDevice->DisplayName;
        auto *text = window.findChild<QDockWidget *>(QStringLiteral("dwConsole"))->findChild<QPlainTextEdit *>();
        ASSERT_NE(text, nullptr);
        inFront = waitFor([&] { return !text->visibleRegion().isEmpty(); });
        shown = text->toPlainText();
        QTextCursor first(text->document()->findBlockByNumber(0));
        first.movePosition(QTextCursor::NextCharacter);
        red = first.charFormat().foreground().color() == QColor(139, 0, 0);
    });
    const QStringList aside = keptAside(box);
    ASSERT_EQ(aside.size(), 1);
    const QString keptAs = QDir::toNativeSeparators(box.path(QStringLiteral("prefs/") + aside.first()));
    EXPECT_TRUE(shown.startsWith(QStringLiteral("The preferences file is damaged (illegal value at offset 1).\n"
                                                "It was kept as ")
                                 + keptAs + QStringLiteral(".\nThe preferences were restored from the previous copy.")))
        << shown.toStdString();
    EXPECT_TRUE(inFront);
    EXPECT_TRUE(red);
    EXPECT_EQ(device, QStringLiteral("Shop GRBL"));
}
