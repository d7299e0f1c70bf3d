/*
 * Runs the focus calibration, test fire, lens cleaning and firmware commands of one machine
 * family. A command fetches the protocol through the context's callback when it runs, and kindOf
 * tells from its head commands whether to go on; lens cleaning asks only for a protocol. Dialogs
 * are opened by name through the launcher, and device work goes through the functions in the
 * context's Machine, where one that was not set is skipped. Firmware files are read completely
 * before anything is handed over, so an image that is refused never reaches the update functions.
 */
#include "KivlaserCommands.h"

#include "DeviceProfile.h"
#include "EditGenericNumberDialog.h"
#include "FileDialogs.h"
#include "LaserEvent.h"
#include "MainWindowTr.h"
#include "MessageBoxes.h"
#include "Protocol.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The chosen file and its companions are outside input: their sizes are checked before they
// are read, and a file that grows meanwhile is still read no further than its limit.
constexpr qint64 kivlaserMaxImageBytes = 16 * 1024 * 1024;
// The refusal messages in updateFirmware spell these limits out as 16 and 1 MiB, so a changed
// limit needs its message changed with it.
constexpr qint64 kivlaserMaxCompanionBytes = 1024 * 1024;

// Failed is a file that exists but does not open.
enum class KivlaserRead { Read, Missing, TooLarge, Failed };

// Only Read comes with bytes in out; the other results leave it empty. An empty file also gives
// Read, with an empty array.
KivlaserRead readBounded(const QString &path, qint64 limit, QByteArray &out)
{
    out.clear();
    QFile file(path);
    if (!file.exists())
        return KivlaserRead::Missing;
    if (file.size() > limit)
        return KivlaserRead::TooLarge;
    if (!file.open(QIODevice::ReadOnly))
        return KivlaserRead::Failed;
    // One byte beyond the limit is asked for, so that a full buffer can be told from an overlong
    // file. With a limit of 1048576, a result of 1048576 bytes is accepted and one of 1048577 is
    // TooLarge.
    out = file.read(limit + 1);
    if (out.size() > limit) {
        out.clear();
        return KivlaserRead::TooLarge;
    }
    return KivlaserRead::Read;
}

// For the image /fw/main.bin and the name config this gives /fw/config. The image's path is made
// absolute first.
QString besidePath(const QString &image, const char *name)
{
    return QFileInfo(image).absoluteDir().filePath(QLatin1String(name));
}

} // namespace

// Null is accepted and counts as NotKivlaser, so callers can pass protocol() on without a check of
// their own.
KivlaserCommands::Kind KivlaserCommands::kindOf(Protocol *protocol)
{
    if (!protocol)
        return NotKivlaser;
    // The cases name the enumerators and there is no default, which lets the compiler warn when a
    // head type is added and not handled here.
    switch (protocol->MakerHeadCommands()) {
    case Protocol::MakerHead::Kivlaser2:
        return Kivlaser2;
    case Protocol::MakerHead::KivlaserPro:
        return KivlaserPro;
    case Protocol::MakerHead::None:
        break;
    }
    return NotKivlaser;
}

// Without a launcher the result is -1, which is neither QDialog::Accepted (1) nor
// QDialog::Rejected (0), so callers that test for Accepted treat it as not accepted.
int KivlaserCommands::run(const char *name) const
{
    if (!m_ctx.dialogs)
        return -1;
    DialogLauncher::Inputs in;
    in.parent = m_ctx.parent;
    in.protocol = protocol();
    in.device = device();
    return m_ctx.dialogs->run(QLatin1String(name), in);
}

float KivlaserCommands::readOffset(Protocol *p) const
{
    // The offset is 0 when no reader was set.
    float offset = 0;
    if (m_ctx.machine.readFocusOffset)
        m_ctx.machine.readFocusOffset(p, offset);
    return offset;
}

void KivlaserCommands::writeOffset(Protocol *p, float offset) const
{
    if (m_ctx.machine.writeFocusOffset)
        m_ctx.machine.writeFocusOffset(p, offset);
}

void KivlaserCommands::calibrate() const
{
    Protocol *p = protocol();
    if (kindOf(p) == NotKivlaser)
        return;
    float offset = readOffset(p);
    if (run("Kivlaser2CalibrateWizard") == QDialog::Accepted) {
        // The new offset comes from the device profile, not from the dialog. Without a profile,
        // the value read before the wizard opened is written.
        if (DeviceProfile *profile = device())
            profile->GetFloat("CalibrationZOffset", offset);
        writeOffset(p, offset);
    }
    // The preferences are stored whatever the wizard's answer.
    if (m_ctx.sendEvent)
        m_ctx.sendEvent(LE_StoreWindowState);
}

void KivlaserCommands::editCalibrationValue() const
{
    Protocol *p = protocol();
    if (kindOf(p) == NotKivlaser)
        return;
    const float offset = readOffset(p);
    if (!m_ctx.dialogs)
        return;
    DialogLauncher::Inputs in;
    in.parent = m_ctx.parent;
    // Starting from the machine's offset means that an accepted dialog of another type, from which
    // no number can be read, writes the old value again.
    float chosen = offset;
    // The first function takes the number out of the dialog and the second fills it in. chosen is
    // captured by reference and is read here only after run has returned its result.
    const int result = m_ctx.dialogs->run(
        QStringLiteral("EditGenericNumberDialog"), in,
        [&chosen](QDialog *d, int) {
            if (auto *number = qobject_cast<EditGenericNumberDialog *>(d))
                chosen = float(number->value());
        },
        [offset](QDialog *d) {
            auto *number = qobject_cast<EditGenericNumberDialog *>(d);
            if (!number)
                return;
            number->setWindowTitle(
                tr("Kivlaser2 Calibration value", "dialog title for 'Kivlaser2 calibration offset' window"));
            number->setLabel(tr("Calibration Z Offset", "height offset value for focus calibration"));
            number->setRange(MinimumOffset, MaximumOffset);
            number->setValue(offset);
        });
    // Nothing is written on cancel.
    if (result == QDialog::Accepted)
        writeOffset(p, chosen);
}

void KivlaserCommands::testFire() const
{
    if (kindOf(protocol()) != NotKivlaser)
        run("Kivlaser2TestFire");
}

void KivlaserCommands::cleanLens(bool second) const
{
    if (protocol())
        run(second ? "KivlaserLensCleanWizard2" : "KivlaserLensCleanWizard");
}

// The checks go from the machine to the file name and then to the size and content, and each
// refusal returns before the machine is called. Cancelling the file dialog ends the command
// without a message, while a refused file is reported.
void KivlaserCommands::updateFirmware() const
{
    Protocol *p = protocol();
    const Kind kind = kindOf(p);
    if (kind == NotKivlaser)
        return;
    const QString filter = kind == Kivlaser2
                               ? tr("Firmware files (*.bin)", "Filename filter for Kivlaser2 firmware files - (*.bin) portion cannot change")
                               : tr("Firmware files (*.bin)", "Filename filter for Kivlaser3 firmware files - (*.bin) portion cannot change");
    const QStringList chosen = showFileDialog(m_ctx.parent, tr("Select a firmware file"), {filter}, QString(), FileDialog_Open);
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return;
    const QString path = chosen.first();
    // The image goes to the machine and is never run here; only an image file is taken.
    if (!path.endsWith(QLatin1String(".bin"), Qt::CaseInsensitive)) {
        ShowCriticalMessage(tr("Open failed"), tr("'%1' is not a firmware file (*.bin)").arg(path), false, true,
                            m_ctx.parent);
        return;
    }
    QByteArray image;
    switch (readBounded(path, kivlaserMaxImageBytes, image)) {
    case KivlaserRead::Read:
        break;
    case KivlaserRead::TooLarge:
        ShowCriticalMessage(tr("Open failed"), tr("'%1' is larger than %2 MiB: it is no firmware image").arg(path).arg(16),
                            false, true, m_ctx.parent);
        return;
    case KivlaserRead::Missing:
    case KivlaserRead::Failed:
        ShowCriticalMessage(tr("Open failed"), tr("There was an error opening '%1'").arg(path), false, true, m_ctx.parent);
        return;
    }
    if (kind == Kivlaser2) {
        QByteArray companions[2];
        // The order matters: index 0 is passed as onBoot and index 1 as config.
        const char *names[2] = {"on_boot.gcode", "config"};
        for (int i = 0; i < 2; ++i) {
            const QString beside = besidePath(path, names[i]);
            const KivlaserRead result = readBounded(beside, kivlaserMaxCompanionBytes, companions[i]);
            // Only an oversized companion stops the update. One that was not read is passed on as
            // an empty array.
            if (result == KivlaserRead::TooLarge) {
                ShowCriticalMessage(tr("Open failed"),
                                    tr("'%1' is larger than %2 MiB: it is not the machine's file").arg(beside).arg(1),
                                    false, true, m_ctx.parent);
                return;
            }
        }
        if (m_ctx.machine.updateFirmware2)
            m_ctx.machine.updateFirmware2(p, image, companions[0], companions[1]);
    } else if (m_ctx.machine.updateFirmwarePro) {
        // This branch takes no companion files; it gets the image's path as UTF-8 bytes instead.
        m_ctx.machine.updateFirmwarePro(p, image, path.toUtf8());
    }
}
