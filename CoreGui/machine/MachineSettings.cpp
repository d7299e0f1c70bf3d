#include "MachineSettings.h"

#include "ui_MachineSettings.h"

#include "DebugLog.h"
#include "KeyboardModifiers.h"
#include "MessageBoxes.h"
#include "Prefs.h"
#include "PropertyBrowser.h"
#include "Protocol.h"

#include <QDebug>
#include <QGuiApplication>
#include <QScreen>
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
    // Settings files, backups and the axis calibration come with their own dialogs; until
    // then their buttons stay out of sight rather than doing nothing.
    ui->pbSave->hide();
    ui->pbLoad->hide();
    ui->pbLoadBackup->hide();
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
    // The calibration dialog is not part of this program yet; the button stays hidden.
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
                   "Changes may result in damage to the machine, and/or its safety rating.By "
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
    // No calibration dialog yet, so no protocol shows the button.
    ui->pbCalibrate->setVisible(false);
    firstShow = false;
}

void MachineSettings::done(int result)
{
    if (result == QDialog::Accepted && hasChanges()) {
        if (ShowWarningMessage(tr("Settings have changed"),
                               tr("One or more of the loaded settings are different than those in "
                                  "your controller.\nWould you like to write the new settings?"),
                               true, false, this))
            on_pbWrite_clicked();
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
