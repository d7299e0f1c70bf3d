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

// A companion file beside the image, whole, or nothing.
QByteArray readBeside(const QString &image, const char *name)
{
    QFile file(QFileInfo(image).absoluteDir().filePath(QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

} // namespace

KivlaserCommands::Kind KivlaserCommands::kindOf(Protocol *protocol)
{
    if (!protocol)
        return NotKivlaser;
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
    float chosen = offset;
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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowCriticalMessage(tr("Open failed"), tr("There was an error opening '%1'").arg(path), false, true, m_ctx.parent);
        return;
    }
    const QByteArray image = file.readAll();
    if (kind == Kivlaser2) {
        if (m_ctx.machine.updateFirmware2)
            m_ctx.machine.updateFirmware2(p, image, readBeside(path, "on_boot.gcode"), readBeside(path, "config"));
    } else if (m_ctx.machine.updateFirmwarePro) {
        m_ctx.machine.updateFirmwarePro(p, image, path.toUtf8());
    }
}
