#include "MachineSettings.h"

#include "ui_MachineSettings.h"

#include "AppFolders.h"
#include "CalibrateAxis.h"
#include "DebugLog.h"
#include "DeviceProfile.h"
#include "FileDialogs.h"
#include "KeyboardModifiers.h"
#include "MachineBackupHandler.h"
#include "MachineSettingsFile.h"
#include "MessageBoxes.h"
#include "Prefs.h"
#include "PropertyBrowser.h"
#include "Protocol.h"
#include "SaveFileWriter.h"
#include "WheelFocusGuard.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QTimer>

MachineSettings::MachineSettings(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::MachineSettings>()),
      manager(new QtVariantPropertyManager(this)), factory(new QtVariantEditorFactory(this))
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    ui->widget->setFactoryForManager(manager, factory);
    ui->widget->setResizeMode(QtTreePropertyBrowser::ResizeToContents);
    ui->widget->setPropertiesWithoutValueMarked(true);
    ui->widget->setRootIsDecorated(false);
    connect(manager, &QtVariantPropertyManager::valueChanged, this, &MachineSettings::valueChanged);
    connect(ui->widget, &QtTreePropertyBrowser::expanded, this, &MachineSettings::expanded);
    ui->pbSave->setEnabled(false);
    ui->pbLoad->setEnabled(true);
    // The first read runs once exec() starts its loop, after the opener set the protocol.
    QTimer::singleShot(0, this, &MachineSettings::on_pbRead_clicked);
}

MachineSettings::~MachineSettings()
{
    // The browser goes with the form; let it drop its rows before the manager's properties go.
    ui->widget->setFactoryForManager(nullptr, nullptr);
    ui->widget->clear();
}

bool MachineSettings::hasChanges() const
{
    for (bool c : changed)
        if (c)
            return true;
    return false;
}

QString MachineSettings::pendingChangesText() const
{
    QStringList lines;
    for (auto it = changed.constBegin(); it != changed.constEnd(); ++it) {
        if (!it.value())
            continue;
        const int index = settingIndex.value(it.key(), -1);
        if (index < 0 || index >= settings.size())
            continue;
        const MachineSetting &row = settings.at(index);
        const QVariant value = values.value(it.key());
        QString text = value.toString();
        if (row.kind == MachineSetting::Bool)
            text = value.toBool() ? tr("on") : tr("off");
        for (const auto &choice : row.choices)
            if (row.kind == MachineSetting::Enum && choice.first == value.toInt())
                text = choice.second;
        lines << QStringLiteral("%1: %2").arg(row.name, text);
    }
    return lines.join(QLatin1Char('\n'));
}

void MachineSettings::setFileButtonsEnabled(bool on)
{
    ui->pbSave->setEnabled(on);
    ui->pbLoad->setEnabled(on);
    ui->pbLoadBackup->setEnabled(on);
}

QVariant MachineSettings::shownValue(const MachineSetting &row, const QVariant &value) const
{
    switch (row.kind) {
    case MachineSetting::Bool:
        return value.toBool();
    case MachineSetting::Int:
        return value.toInt();
    case MachineSetting::Double:
        return value.toDouble();
    case MachineSetting::Enum: {
        int position = 0;
        for (int i = 0; i < row.choices.size(); ++i)
            if (row.choices.at(i).first == value.toInt())
                position = i; // the last equal choice wins
        return position;
    }
    default:
        return value.toString();
    }
}

void MachineSettings::on_pbRead_clicked()
{
    setFileButtonsEnabled(false);
    if (!protocol)
        return;
    settings.clear();
    values.clear();
    controllerValues.clear();
    changed.clear();
    propertyIds.clear();
    idProperties.clear();
    ui->widget->clear();
    manager->clear();

    protocol->SettingsTable(settings);
    const bool ok = protocol->ReadSettings(values);
    if (!ok) {
        ui->lblStatus->setText(tr("Communication with controller failed"));
        return;
    }
    if (settings.isEmpty() || values.isEmpty()) {
        ui->lblStatus->setText(tr("No controller settings returned"));
        return;
    }
    controllerValues = values;
    setFileButtonsEnabled(true);

    QtProperty *group = nullptr;
    QtProperty *vendor = nullptr;
    for (int i = 0; i < settings.size(); ++i) {
        const MachineSetting &row = settings.at(i);
        if (row.kind == MachineSetting::Group) {
            QtProperty *g = manager->addProperty(QtVariantPropertyManager::groupTypeId(), row.name);
            if (row.id >= 0) {
                ui->widget->addProperty(g);
            } else if (row.id == -2) {
                QtBrowserItem *item = ui->widget->addProperty(g);
                idProperties.insert(-2, g);
                if (*m_vendorWarningPending)
                    ui->widget->setExpanded(item, false);
                vendor = g;
            } else if (vendor) {
                vendor->addSubProperty(g);
            } else {
                // A sub-group with no vendor group before it has nowhere else to go.
                ui->widget->addProperty(g);
            }
            group = g;
            continue;
        }
        if (!values.contains(row.id))
            continue;
        int type = 0;
        switch (row.kind) {
        case MachineSetting::Bool:
            type = QVariant::Bool;
            break;
        case MachineSetting::Int:
            type = QVariant::Int;
            break;
        case MachineSetting::Double:
            type = QVariant::Double;
            break;
        case MachineSetting::Enum:
            type = QtVariantPropertyManager::enumTypeId();
            break;
        case MachineSetting::Text:
            type = QVariant::String;
            break;
        default:
            continue;
        }
        QtVariantProperty *p = manager->addProperty(type, row.name);
        if (row.kind == MachineSetting::Enum) {
            QStringList names;
            for (const auto &choice : row.choices)
                names.append(choice.second);
            p->setAttribute(QStringLiteral("enumNames"), names);
        }
        p->setValue(shownValue(row, values.value(row.id)));
        switch (row.kind) {
        case MachineSetting::Int:
            p->setAttribute(QStringLiteral("minimum"), int(row.minimum));
            p->setAttribute(QStringLiteral("maximum"), int(row.maximum));
            p->setAttribute(QStringLiteral("singleStep"), 1);
            break;
        case MachineSetting::Double:
            p->setAttribute(QStringLiteral("minimum"), row.minimum);
            p->setAttribute(QStringLiteral("maximum"), row.maximum);
            p->setAttribute(QStringLiteral("decimals"), row.decimals);
            p->setAttribute(QStringLiteral("singleStep"), 1);
            break;
        case MachineSetting::Text:
            p->setAttribute(QStringLiteral("readOnly"), true);
            break;
        default:
            break;
        }
        propertyIds.insert(p, row.id);
        idProperties.insert(row.id, p);
        if (group)
            group->addSubProperty(p);
        else
            ui->widget->addProperty(p);
        settingIndex.insert(row.id, i);
    }
    // Scrolling the list over a field must not change a value the controller then receives.
    WheelFocusGuard::guardFields(ui->widget);
    ui->lblStatus->setText(tr("Controller settings read successfully"));
}

void MachineSettings::valueChanged(QtProperty *property, const QVariant &value)
{
    const auto it = propertyIds.constFind(property);
    if (it == propertyIds.constEnd() || !values.contains(it.value()))
        return;
    const int id = it.value();
    const int type = value.userType();
    if (type != QMetaType::Bool && type != QMetaType::Int && type != QMetaType::Double)
        return;
    values[id] = value;
    changed[id] = true;
    const int index = settingIndex.value(id, -1);
    if (index >= 0 && index < settings.size() && settings.at(index).kind == MachineSetting::Enum) {
        const auto &choices = settings.at(index).choices;
        const int position = value.toInt();
        if (position >= 0 && position < choices.size())
            values[id] = choices.at(position).first;
    }
    ui->lblStatus->setText(tr("Controller settings changed"));
}

void MachineSettings::on_pbWrite_clicked()
{
    if (!protocol)
        return;
    // The controller's present values are kept before anything overwrites them.
    if (backupSettings() == Backup::Failed &&
        !ShowWarningMessage(tr("Backup failed"), tr("Write without a backup?"), true, false, this))
        return;
    if (settings.isEmpty() || values.isEmpty())
        return;
    QMap<int, QVariant> w;
    for (auto it = changed.constBegin(); it != changed.constEnd(); ++it) {
        if (!it.value())
            continue;
        const int id = it.key();
        w.insert(id, values.value(id));
        // A bit or field of a register goes with the whole register word.
        if (quint32(id) > 0xFFFF) {
            const int whole = int(quint32(id) >> 16);
            w.insert(whole, values.value(whole));
        }
    }
    if (protocol->WriteSettings(w)) {
        ui->lblStatus->setText(tr("Controller settings written successfully"));
        changed.clear();
        controllerValues = values;
    } else {
        ui->lblStatus->setText(tr("Controller settings failed to write"));
    }
}

void MachineSettings::on_pbCalibrate_clicked()
{
    if (!protocol)
        return;
    const QMap<QString, quint16> axisMap = protocol->AxisMap(values);
    if (axisMap.isEmpty()) {
        qDebug() << "Error fetching axis map";
        return;
    }
    QMap<QString, QString> axisLabels;
    for (const MachineSetting &row : qAsConst(settings))
        for (auto it = axisMap.constBegin(); it != axisMap.constEnd(); ++it)
            if (row.kind != MachineSetting::Group && row.id == int(it.value()))
                axisLabels.insert(it.key(), row.name);
    CalibrateAxis dialog(values, axisMap, axisLabels, protocol, this);
    dialog.setPrefs(m_prefs);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Still the values from before the calibration.
    backupSettings();
    on_pbRead_clicked();
}

QString MachineSettings::deviceGuid() const
{
    return m_device ? m_device->GUID : QString();
}

void MachineSettings::rememberFolder(const QString &path)
{
    if (m_prefs)
        m_prefs->lastMachineSettingsPath = QFileInfo(path).absolutePath();
}

bool MachineSettings::saveSettingsFile(const QString &path, bool remember, bool useControllerValues)
{
    const QByteArray bytes = MachineSettingsFile::encode(settings, useControllerValues ? controllerValues : values,
                                                         protocol != nullptr,
                                                         protocol ? protocol->DeviceTypeName() : QString());
    QString error;
    if (!SaveFileWriter::write(path, bytes, &error)) {
        if (DebugLogging())
            qDebug() << "Unable to write machine settings file" << path << error;
        return false;
    }
    if (remember)
        rememberFolder(path);
    return true;
}

bool MachineSettings::loadSettingsFile(const QString &path)
{
    const auto refuse = [this] {
        ShowWarningMessage(tr("Load Machine Settings"), tr("This file holds no settings for this controller."),
                           false, true, this);
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse();
    const QByteArray bytes = file.read(MachineSettingsFile::MaxBytes + 1);
    if (bytes.isEmpty())
        return refuse();
    QJsonObject top;
    QString error;
    int offset = 0;
    if (!MachineSettingsFile::parse(bytes, top, error, offset)) {
        qDebug() << "Machine settings parse error:" << error << offset;
        return refuse();
    }
    rememberFolder(path);
    if (!top.contains(QStringLiteral("Name")) || !protocol ||
        top.value(QStringLiteral("Name")).toString() != protocol->DeviceTypeName())
        return refuse();

    on_pbRead_clicked();
    const auto changes = MachineSettingsFile::changesFor(top, settings, values);
    for (const auto &change : changes) {
        auto *property = static_cast<QtVariantProperty *>(idProperties.value(change.id));
        if (!property) {
            const int index = settingIndex.value(change.id, -1);
            qDebug() << "Could not find a property for"
                     << (index >= 0 && index < settings.size() ? settings.at(index).name : QString::number(change.id));
            continue;
        }
        // Runs the change handling: the value enters values and is flagged as changed.
        property->setValue(change.propertyValue);
    }
    return true;
}

MachineSettings::Backup MachineSettings::backupSettings()
{
    const QString guid = deviceGuid();
    if (guid.isEmpty())
        return Backup::NoDevice;
    const QDir folder(MachineSettingsBackupPath(guid));
    QStringList names = folder.entryList({QStringLiteral("*.ztset")}, QDir::Files, QDir::Name);
    if (names.size() >= 50) {
        names.sort();
        for (int i = 0; i < names.size() - 49; ++i)
            QFile::remove(folder.filePath(names.at(i)));
    }
    // A second backup within the same second takes the next free one instead of overwriting.
    QDateTime when = QDateTime::currentDateTime();
    QString path;
    for (int tries = 0; tries < 3600; ++tries, when = when.addSecs(1)) {
        path = QStringLiteral("%1/%2.ztset").arg(folder.absolutePath(), when.toString(QStringLiteral("yyyyMMdd_hhmmss")));
        if (!QFileInfo::exists(path))
            break;
    }
    return saveSettingsFile(path, false, true) ? Backup::Written : Backup::Failed;
}

void MachineSettings::on_pbSave_clicked()
{
    if (!protocol)
        return;
    const QStringList paths = showFileDialog(this, tr("Save Machine Settings"), {tr("Machine Settings (*.ztset)")},
                                             m_prefs ? m_prefs->lastMachineSettingsPath : QString(),
                                             FileDialog_Save, QString(), QStringLiteral("ztset"));
    if (paths.isEmpty())
        return;
    if (!saveSettingsFile(paths.first(), true, false))
        ShowCriticalMessage(tr("Save Machine Settings"),
                            tr("Unable to save the machine settings to %1").arg(QDir::toNativeSeparators(paths.first())),
                            false, true, this);
}

void MachineSettings::on_pbLoad_clicked()
{
    if (!protocol)
        return;
    const QStringList paths = showFileDialog(this, tr("Load Machine Settings"), {tr("Machine Settings (*.ztset)")},
                                             m_prefs ? m_prefs->lastMachineSettingsPath : QString(),
                                             FileDialog_Open);
    if (!paths.isEmpty())
        loadSettingsFile(paths.first());
}

void MachineSettings::on_pbLoadBackup_clicked()
{
    const QString guid = deviceGuid();
    if (guid.isEmpty() || !m_browseBackups)
        return;
    const MachineBackupHandler handler(guid);
    const QString path = m_browseBackups(handler);
    if (!path.isEmpty())
        loadSettingsFile(path);
}

void MachineSettings::expanded(QtBrowserItem *item)
{
    if (!*m_vendorWarningPending || !idProperties.contains(-2) || !item)
        return;
    if (item->property() != idProperties.value(-2))
        return;
    if (ShowWarningMessage(
                tr("Safety warning"),
                tr("Editing vendor settings is potentially dangerous to you and your machine.\n"
                   "Settings stored here can affect both operation and safety of the laser.\n"
                   "Changes may result in damage to the machine, and/or its safety rating. By "
                   "choosing to continue, you acknowledge that you understand this.\n\n"
                   "Do you wish to continue?"),
                true, false, this))
        *m_vendorWarningPending = false;
    else
        ui->widget->setExpanded(item, false);
}

void MachineSettings::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!firstShow)
        return;
    Prefs *prefs = m_prefs;
    if (prefs && !KeyboardModifiers::shiftHeld() && prefs->machineSettingsSizeX > 0) {
        if (DebugLogging())
            qDebug() << "restoring machine settings window";
        const QPoint at(int(prefs->machineSettingsPosX), int(prefs->machineSettingsPosY));
        if (QGuiApplication::screenAt(at)) {
            move(at);
            resize(int(prefs->machineSettingsSizeX), int(prefs->machineSettingsSizeY));
        }
    }
    ui->pbCalibrate->setVisible(protocol && protocol->SupportsAxisCalibration());
    firstShow = false;
}

void MachineSettings::done(int result)
{
    // The question names what Yes writes. No closes without writing; only a write that fails
    // returns to the dialog, where the edits are kept for another try.
    if (result == QDialog::Accepted && hasChanges()
        && ShowWarningMessage(tr("Settings have changed"),
                              tr("One or more of the loaded settings are different than those in "
                                 "your controller.\nWould you like to write the new settings?")
                                      + QStringLiteral("\n\n") + pendingChangesText(),
                              true, false, this)) {
        on_pbWrite_clicked();
        if (hasChanges())
            return;
    }
    if (DebugLogging())
        qDebug() << "storing machine settings window";
    if (Prefs *prefs = m_prefs) {
        prefs->machineSettingsPosX = float(x());
        prefs->machineSettingsPosY = float(y());
        prefs->machineSettingsSizeX = float(width());
        prefs->machineSettingsSizeY = float(height());
    }
    QDialog::done(result);
}
