/*
 * Runs the Kivlaser commands for calibration, test fire and firmware update with scripted dialogs
 * and a fake protocol, so that no machine is needed. KivlaserRig supplies the dialogs and the
 * machine functions, and both leave a trace in its lists. A test sets the device type and the
 * dialog answers first, runs a command from make(), then compares the recorded strings. The order
 * of the strings counts too: a calibration has to read the offset before it writes one.
 */
#include "KivlaserCommands.h"

#include "DialogLauncher.h"
#include "DialogScript.h"
#include "EditGenericNumberDialog.h"
#include "FakeJobProtocol.h"
#include "LaserEvent.h"

#include <QDialog>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// An ASSERT that fails here ends the helper, not the calling test. The file is closed when f goes
// out of scope, so the bytes are on disk for the command that reads them next.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A Kivlaser as the commands see it: the device type name and what reached the machine.
struct KivlaserRig
{
    // Registers dialogs under the names the commands ask for. The lambdas keep a pointer to this
    // rig, so it has to stay at one address while they are in use.
    KivlaserRig()
    {
        launcher.add(QStringLiteral("Kivlaser2CalibrateWizard"), [this](const DialogLauncher::Inputs &in) {
            opened << QStringLiteral("Kivlaser2CalibrateWizard");
            auto *d = new QDialog(in.parent);
            // An accepted calibration leaves its result in the device profile before the dialog
            // closes. That is where the "write 2.5" of the calibration test comes from; a rejected
            // one leaves the profile alone.
            QTimer::singleShot(0, d, [d, this] {
                if (wizardAccepts)
                    device.device.SetFloat("CalibrationZOffset", 2.5f);
                d->done(wizardAccepts ? QDialog::Accepted : QDialog::Rejected);
            });
            return d;
        });
        launcher.add(QStringLiteral("Kivlaser2TestFire"), [this](const DialogLauncher::Inputs &in) {
            opened << QStringLiteral("Kivlaser2TestFire");
            auto *d = new QDialog(in.parent);
            QTimer::singleShot(0, d, &QDialog::reject);
            return d;
        });
        // The real number dialog is used here, not a plain QDialog, so its own range and rounding
        // decide what gets written.
        launcher.add(QStringLiteral("EditGenericNumberDialog"), [this](const DialogLauncher::Inputs &in) {
            auto *d = new EditGenericNumberDialog(in.parent);
            QTimer::singleShot(0, d, [d, this] {
                // The value and title are taken before the typed number goes in; the other way
                // round, shownValue would hold the test's input and not what the dialog started
                // from.
                shownValue = d->value();
                shownTitle = d->windowTitle();
                d->valueBox()->setValue(typed);
                d->done(numberAccepted ? QDialog::Accepted : QDialog::Rejected);
            });
            return d;
        });
    }

    // Builds a new command object on each call, while the recorded calls, events and opened
    // dialogs gather in the rig. The functions capture this, so the rig must outlive the object
    // returned.
    KivlaserCommands make()
    {
        KivlaserCommands::Context c;
        c.dialogs = &launcher;
        c.protocol = [this] { return &device; };
        c.device = [this] { return &device.device; };
        c.sendEvent = [this](int e) { events << e; };
        c.machine.readFocusOffset = [this](Protocol *, float &offset) {
            calls << QStringLiteral("read");
            offset = stored;
            return true;
        };
        c.machine.writeFocusOffset = [this](Protocol *, float offset) {
            // The number is formatted without trailing zeros, so 15.0 is recorded as "write 15"
            // and 3.5 as "write 3.5".
            calls << QStringLiteral("write %1").arg(double(offset));
            return true;
        };
        c.machine.updateFirmware2 = [this](Protocol *, const QByteArray &image, const QByteArray &onBoot,
                                           const QByteArray &config) {
            // The bars keep the three parts apart even when some are empty: an image without
            // companion files is recorded as "update2 IMG||".
            calls << QStringLiteral("update2 %1|%2|%3").arg(QString::fromLatin1(image), QString::fromLatin1(onBoot),
                                                            QString::fromLatin1(config));
            return true;
        };
        c.machine.updateFirmwarePro = [this](Protocol *, const QByteArray &image, const QByteArray &path) {
            calls << QStringLiteral("updatePro %1|%2").arg(QString::fromLatin1(image), QString::fromUtf8(path));
            return true;
        };
        return KivlaserCommands(std::move(c));
    }

    DialogScript script;
    DialogLauncher launcher;
    FakeJobProtocol device;
    QStringList opened;
    QStringList calls;
    QList<int> events;
    // Two decimals on purpose: the dialog has to show 1.2 for it, which a value such as 1.2 could
    // not prove.
    float stored = 1.24f;
    bool wizardAccepts = true;
    bool numberAccepted = true;
    double typed = 0;
    double shownValue = 0;
    QString shownTitle;
};

} // namespace

// The type name must match exactly: "kivlaser pro" fails by its case and "Kivlaser 2" by its
// missing ending. For a type that does not match, the commands open no dialog, send no event and
// ask no question.
TEST(KivlaserCommands, OnlyTheTwoKivlaserTypesCount)
{
    const struct {
        const char *type;
        KivlaserCommands::Kind kind;
    } rows[] = {
        {"Kivlaser 2 / Core", KivlaserCommands::Kivlaser2},
        {"Kivlaser Pro", KivlaserCommands::KivlaserPro},
        {"kivlaser pro", KivlaserCommands::NotKivlaser},
        {"Kivlaser 2", KivlaserCommands::NotKivlaser},
        {"GRBL", KivlaserCommands::NotKivlaser},
    };
    for (const auto &r : rows) {
        // A fresh rig for each row, or the dialogs and events of a matching type would still be in
        // the lists when the next type is checked.
        KivlaserRig rig;
        rig.device.type = QLatin1String(r.type);
        EXPECT_EQ(KivlaserCommands::kindOf(&rig.device), r.kind) << r.type;
        rig.make().calibrate();
        rig.make().testFire();
        const bool acts = r.kind != KivlaserCommands::NotKivlaser;
        EXPECT_EQ(!rig.opened.isEmpty(), acts) << r.type;
        EXPECT_EQ(!rig.events.isEmpty(), acts) << r.type;
        EXPECT_TRUE(rig.script.questions().isEmpty()) << r.type;
    }
    // No device at all is an allowed input and counts as not a Kivlaser.
    EXPECT_EQ(KivlaserCommands::kindOf(nullptr), KivlaserCommands::NotKivlaser);
}

TEST(KivlaserCommands, CalibrationWritesOnlyWhenAcceptedButAlwaysStoresThePreferences)
{
    KivlaserRig rig;
    rig.device.type = QStringLiteral("Kivlaser 2 / Core");
    rig.make().calibrate();
    EXPECT_EQ(rig.calls, (QStringList{QStringLiteral("read"), QStringLiteral("write 2.5")}));
    EXPECT_EQ(rig.events, QList<int>{LE_StoreWindowState});

    // The lists grow from run to run, so they are emptied before the cancelled calibration;
    // otherwise the first run's write would still be in them.
    rig.calls.clear();
    rig.events.clear();
    rig.wizardAccepts = false;
    rig.make().calibrate();
    EXPECT_EQ(rig.calls, QStringList{QStringLiteral("read")}) << "a cancelled calibration writes nothing";
    EXPECT_EQ(rig.events, QList<int>{LE_StoreWindowState});
}

// The range runs from -10 to 15, and a number outside it is moved to the nearer end: 20 is written
// as 15 and -12 as -10. A cancelled dialog still costs one read, but no write.
TEST(KivlaserCommands, CalibrationValueStaysWithinItsRange)
{
    const struct {
        double typed;
        bool accepted;
        const char *written; // null: nothing
    } rows[] = {
        {3.5, true, "write 3.5"}, {20.0, true, "write 15"}, {-12.0, true, "write -10"}, {4.0, false, nullptr},
        // The box keeps one decimal: what is written is what it shows.
        {3.46, true, "write 3.5"}, {-2.04, true, "write -2"},
    };
    for (const auto &r : rows) {
        KivlaserRig rig;
        rig.device.type = QStringLiteral("Kivlaser Pro");
        rig.typed = r.typed;
        rig.numberAccepted = r.accepted;
        rig.make().editCalibrationValue();
        EXPECT_FLOAT_EQ(float(rig.shownValue), 1.2f) << "the dialog starts from the device's value, to one decimal";
        EXPECT_EQ(rig.shownTitle, QStringLiteral("Kivlaser2 Calibration value"));
        // The read comes first in each case, because the dialog needs the current value to start
        // from. A write follows if the row names one.
        QStringList expected{QStringLiteral("read")};
        if (r.written)
            expected << QLatin1String(r.written);
        EXPECT_EQ(rig.calls, expected) << r.typed;
    }
}

// The companion files are looked up by name in the image's own folder. If they are missing, the
// update still goes ahead with empty contents. For the Pro type they are ignored even when
// present: its update gets the image and the image's path.
TEST(KivlaserCommands, FirmwareTakesTheCompanionFilesBesideTheImage)
{
    QTemporaryDir bare, full;
    writeFile(bare.filePath(QStringLiteral("fw.bin")), "IMG");
    writeFile(full.filePath(QStringLiteral("fw.bin")), "IMG");
    writeFile(full.filePath(QStringLiteral("on_boot.gcode")), "BOOT");
    writeFile(full.filePath(QStringLiteral("config")), "CFG");
    const struct {
        const char *type;
        QString path;
        QString call;
    } rows[] = {
        {"Kivlaser 2 / Core", bare.filePath(QStringLiteral("fw.bin")), QStringLiteral("update2 IMG||")},
        {"Kivlaser 2 / Core", full.filePath(QStringLiteral("fw.bin")), QStringLiteral("update2 IMG|BOOT|CFG")},
        {"Kivlaser Pro", full.filePath(QStringLiteral("fw.bin")),
         QStringLiteral("updatePro IMG|") + full.filePath(QStringLiteral("fw.bin"))},
    };
    for (const auto &r : rows) {
        KivlaserRig rig;
        rig.device.type = QLatin1String(r.type);
        // Queues the answer for the file dialog that updateFirmware() opens, so it has to be set
        // before the command runs.
        rig.script.answerFiles({r.path});
        rig.make().updateFirmware();
        EXPECT_EQ(rig.calls, QStringList{r.call}) << r.type;
        EXPECT_EQ(rig.script.lastFilters, QStringList{QStringLiteral("Firmware files (*.bin)")});
    }
}

TEST(KivlaserCommands, FirmwareThatCannotBeOpenedIsReportedAndCancelDoesNothing)
{
    KivlaserRig rig;
    rig.device.type = QStringLiteral("Kivlaser 2 / Core");
    // An empty answer stands for a cancelled file dialog. The command then returns without an
    // update.
    rig.script.answerFiles({});
    rig.make().updateFirmware();
    EXPECT_TRUE(rig.calls.isEmpty());

    // This path is never created. The name ends in .bin, so it passes the check of the file type
    // and fails at opening, which is the message wanted here.
    const QString missing = QDir::temp().filePath(QStringLiteral("no-such-firmware-here.bin"));
    rig.script.answerFiles({missing});
    rig.make().updateFirmware();
    EXPECT_TRUE(rig.calls.isEmpty());
    const DialogScript::Question &last = rig.script.questions().last();
    EXPECT_EQ(last.title, QStringLiteral("Open failed"));
    EXPECT_EQ(last.text, QStringLiteral("There was an error opening '%1'").arg(missing));
}

// Covers the checks that come before an update: the file's ending, the size of the image and the
// size of a companion file. A refusal shows a message naming the file, and nothing is sent to the
// machine.
TEST(KivlaserCommands, FirmwareFilesAreCheckedBeforeTheyAreRead)
{
    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("fw.bin"));
    const QString other = dir.filePath(QStringLiteral("fw.sh"));
    const QString big = dir.filePath(QStringLiteral("big.bin"));
    writeFile(image, "IMG");
    writeFile(other, "#!/bin/sh\n");
    // Sparse: the size is what counts, the disk holds almost nothing.
    QFile bigFile(big);
    ASSERT_TRUE(bigFile.open(QIODevice::WriteOnly));
    // One byte above the limit, 16777217 bytes, so the test would notice a limit that had moved up
    // even slightly.
    ASSERT_TRUE(bigFile.resize(16 * 1024 * 1024 + 1));
    bigFile.close();
    const struct {
        const char *type;
        QString path;
        QString text; // the message shown, empty: the update goes ahead
    } rows[] = {
        {"Kivlaser 2 / Core", other, QStringLiteral("'%1' is not a firmware file (*.bin)").arg(other)},
        {"Kivlaser Pro", other, QStringLiteral("'%1' is not a firmware file (*.bin)").arg(other)},
        {"Kivlaser Pro", big, QStringLiteral("'%1' is larger than 16 MiB: it is no firmware image").arg(big)},
        {"Kivlaser 2 / Core", image, QString()},
    };
    for (const auto &r : rows) {
        KivlaserRig rig;
        rig.device.type = QLatin1String(r.type);
        rig.script.answerFiles({r.path});
        rig.make().updateFirmware();
        // The two sides must agree: a row with a message expects no update call, and the row
        // without one expects a call.
        EXPECT_EQ(rig.calls.isEmpty(), !r.text.isEmpty()) << r.type << ' ' << r.path.toStdString();
        if (!r.text.isEmpty()) {
            ASSERT_FALSE(rig.script.questions().isEmpty());
            EXPECT_EQ(rig.script.questions().last().text, r.text);
        }
    }

    // A companion file above 1 MiB stops the update; one of exactly 1 MiB goes.
    QFile config(dir.filePath(QStringLiteral("config")));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    // Made after the loop because it lies beside fw.bin. Had it been there earlier, it would have
    // stopped the last row, which expects the update to go ahead.
    ASSERT_TRUE(config.resize(1024 * 1024 + 1));
    config.close();
    KivlaserRig rig;
    rig.device.type = QStringLiteral("Kivlaser 2 / Core");
    rig.script.answerFiles({image});
    rig.make().updateFirmware();
    EXPECT_TRUE(rig.calls.isEmpty());
    ASSERT_FALSE(rig.script.questions().isEmpty());
    EXPECT_EQ(rig.script.questions().last().text,
              QStringLiteral("'%1' is larger than 1 MiB: it is not the machine's file").arg(config.fileName()));
    // Cuts off the one byte too many, leaving 1048576. QFile can resize a closed file by its name.
    // A second rig follows, so that the refusal above does not count.
    ASSERT_TRUE(config.resize(1024 * 1024));
    KivlaserRig fits;
    fits.device.type = QStringLiteral("Kivlaser 2 / Core");
    fits.script.answerFiles({image});
    fits.make().updateFirmware();
    EXPECT_EQ(fits.calls.size(), 1);
}
