/*
 * Scales an axis's calibration value by the ratio of two distances and queues the result until
 * Write. Choosing an axis loads its distances into the spin boxes, and a change in either box
 * recomputes that axis's new value and redraws the list. The queue is not stored separately: it is
 * the difference between the values read at construction and the new values, both keyed by axis
 * name. Write sends the differing entries by controller setting number. The chosen axis and
 * requested distances go to the preferences, so they carry over to the next use.
 */
#include "CalibrateAxis.h"

#include "MessageBoxes.h"
#include "Prefs.h"
#include "Protocol.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

// Six significant digits, for display: 81.632653 shows as 81.6327. The value written to the
// controller keeps full precision, so two values that differ slightly can look the same in the
// list.
QString calibrationNumber(double v)
{
    return QString::number(v, 'g', 6);
}

QDoubleSpinBox *calibrationDistanceBox(QWidget *parent, const char *name, const QString &tip)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    // The decimals come first because the spin box rounds its range and value to them. The lower
    // limit of 0.1 keeps the actual distance from ever being zero, which the ratio in
    // updateNewValue divides by.
    box->setDecimals(4);
    box->setRange(0.1, 5000.0);
    box->setSingleStep(0.1);
    box->setValue(100.0);
    box->setToolTip(tip);
    return box;
}

} // namespace

CalibrateAxis::CalibrateAxis(const QMap<int, QVariant> &settingsValues, const QMap<QString, quint16> &axisMap,
                             const QMap<QString, QString> &settingNames, Protocol *protocol, QWidget *parent)
    : QDialog(parent), m_settings(settingsValues), m_axisMap(axisMap), m_names(settingNames), m_protocol(protocol)
{
    setObjectName(QStringLiteral("CalibrateAxis"));
    setWindowTitle(tr("Calibrate Axis"));
    resize(325, 260);
    auto *grid = new QGridLayout(this);
    auto *label = new QLabel(tr("Calibration Axis"), this);
    label->setObjectName(QStringLiteral("label"));
    cbAxis = new QComboBox(this);
    cbAxis->setObjectName(QStringLiteral("cbAxis"));
    cbAxis->setToolTip(tr("Axis to be calibrated (Axes other than X, Y, and Z may be called something "
                          "different on your machine)"));
    lblCurStepsHeader = new QLabel(tr("Current steps/mm"), this);
    lblCurStepsHeader->setObjectName(QStringLiteral("lblCurStepsHeader"));
    lblCurSteps = new QLabel(this);
    lblCurSteps->setObjectName(QStringLiteral("lblCurSteps"));
    lblCurSteps->setToolTip(tr("Current step value from your controller"));
    auto *label4 = new QLabel(tr("Requested Distance"), this);
    label4->setObjectName(QStringLiteral("label_4"));
    dsReqDist = calibrationDistanceBox(this, "dsReqDist",
                                       tr("Distance you told the machine to move (units do not matter)"));
    auto *label5 = new QLabel(tr("Actual Distance"), this);
    label5->setObjectName(QStringLiteral("label_5"));
    dsActDist = calibrationDistanceBox(this, "dsActDist", tr("Actual distance the axis moved (units do not matter)"));
    lblNewStepsHeader = new QLabel(tr("New steps/mm"), this);
    lblNewStepsHeader->setObjectName(QStringLiteral("lblNewStepsHeader"));
    lblNewSteps = new QLabel(this);
    lblNewSteps->setObjectName(QStringLiteral("lblNewSteps"));
    lblNewSteps->setToolTip(tr("Step value to be written to your controller"));
    auto *lblQueued = new QLabel(tr("Queued Changes"), this);
    lblQueued->setObjectName(QStringLiteral("lblQueued"));
    lblQueued->setAlignment(Qt::AlignCenter);
    listChanges = new QListWidget(this);
    listChanges->setObjectName(QStringLiteral("listChanges"));
    QFont listFont = listChanges->font();
    listFont.setPointSize(12);
    listChanges->setFont(listFont);
    listChanges->setFocusPolicy(Qt::NoFocus);
    listChanges->setResizeMode(QListView::Adjust);
    pbWrite = new QPushButton(tr("Write"), this);
    pbWrite->setObjectName(QStringLiteral("pbWrite"));
    pbWrite->setToolTip(tr("Write new step value to your controller"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter typed in a
    // distance box would then press Write.
    pbWrite->setAutoDefault(false);
    pbCancel = new QPushButton(tr("Cancel"), this);
    pbCancel->setObjectName(QStringLiteral("pbCancel"));
    pbCancel->setToolTip(tr("Exit without making changes"));
    pbCancel->setAutoDefault(false);

    grid->addWidget(label, 0, 0);
    grid->addWidget(cbAxis, 0, 1);
    grid->addWidget(lblCurStepsHeader, 1, 0);
    grid->addWidget(lblCurSteps, 1, 1);
    grid->addWidget(label4, 2, 0);
    grid->addWidget(dsReqDist, 2, 1);
    grid->addWidget(label5, 3, 0);
    grid->addWidget(dsActDist, 3, 1);
    grid->addWidget(lblNewStepsHeader, 4, 0);
    grid->addWidget(lblNewSteps, 4, 1);
    grid->addWidget(lblQueued, 5, 0, 1, 2);
    grid->addWidget(listChanges, 6, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(pbWrite);
    buttons->addWidget(pbCancel);
    grid->addLayout(buttons, 7, 0, 1, 2);
    setTabOrder(dsReqDist, dsActDist);
    setTabOrder(dsActDist, pbWrite);
    setTabOrder(pbWrite, pbCancel);
    setTabOrder(pbCancel, cbAxis);
    setTabOrder(cbAxis, listChanges);

    {
        const QSignalBlocker block(cbAxis);
        for (auto it = m_axisMap.constBegin(); it != m_axisMap.constEnd(); ++it)
            cbAxis->addItem(it.key());
    }
    for (auto it = m_axisMap.constBegin(); it != m_axisMap.constEnd(); ++it) {
        const int id = it.value();
        // An axis whose setting was not supplied gets an empty value, which reads as 0. Its
        // product with any ratio is 0 as well, so such an axis never enters the queue.
        if (!m_settings.contains(id))
            m_settings.insert(id, QVariant());
        const double current = m_settings.value(id).toDouble();
        m_currentValues.insert(it.key(), current);
        m_newValues.insert(it.key(), current);
        // Zero means no distance has been entered for this axis yet; the spin box cannot produce
        // it, as its range starts at 0.1.
        m_actualDistances.insert(it.key(), 0.0);
    }
    // Slots are matched by object name, so this has to follow the setObjectName calls. Coming
    // after the boxes got their starting values, it also keeps those from triggering a recompute
    // before an axis is selected.
    QMetaObject::connectSlotsByName(this);
    setPrefs(nullptr);
}

Prefs *CalibrateAxis::prefs() const
{
    return m_prefs ? m_prefs : GlobalPrefs;
}

void CalibrateAxis::setPrefs(Prefs *p)
{
    m_prefs = p;
    if (m_axisMap.isEmpty())
        return;
    Prefs *pr = prefs();
    const QString last = pr ? pr->calibrationAxis : QString();
    // The remembered axis is used if this controller has it; otherwise the first name in the map's
    // sorted order is taken, for example A before X. An empty map returned earlier, since firstKey
    // needs at least one entry.
    selectAxis(m_axisMap.contains(last) ? last : m_axisMap.firstKey());
}

void CalibrateAxis::selectAxis(const QString &name)
{
    if (cbAxis->currentText() != name) {
        // Blocked because the index change would call this method again through the combo box
        // slot. When the user picked the axis the text already matches and this is skipped.
        const QSignalBlocker block(cbAxis);
        cbAxis->setCurrentIndex(cbAxis->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    m_axis = name;
    m_current = m_settings.value(m_axisMap.value(name)).toDouble();
    updateDisplay();

    Prefs *pr = prefs();
    double requested = 0.0;
    if (pr && pr->calibrationDistances.contains(name)) {
        requested = pr->calibrationDistances.value(name);
    } else {
        // Without a remembered distance the start value depends on the unit setting: 200, or 25
        // for Z, with units 0 and 1 or no preferences, and 8, or 1 for Z, with the others.
        const bool metric = !pr || pr->units() == 0 || pr->units() == 1;
        const bool z = name == QLatin1String("Z");
        requested = metric ? (z ? 25.0 : 200.0) : (z ? 1.0 : 8.0);
    }
    const double stored = m_actualDistances.value(name);
    // An axis not visited before starts with both distances equal, so the ratio is 1 and looking
    // at it queues nothing. A visited axis gets its entered distance back.
    const double actual = stored != 0.0 ? stored : requested;
    // The recompute runs once the axis is fully shown, not half-way with the old distances.
    m_selecting = true;
    dsReqDist->setValue(requested);
    dsActDist->setValue(actual);
    m_selecting = false;
    lblCurStepsHeader->setText(tr("Current ") + m_names.value(name));
    lblNewStepsHeader->setText(tr("New ") + m_names.value(name));
    updateNewValue();
}

// Always scales the value held at construction, not the previous result, so repeated edits do not
// add up. With 100 requested, 98 moved and 80 current, the ratio is 1.0204 and the new value
// 81.6327; a protocol that divides gets 78.4. The requested distance goes to the preferences at
// once, so Cancel does not undo that.
void CalibrateAxis::updateNewValue()
{
    const double requested = dsReqDist->value();
    const double actual = dsActDist->value();
    m_actualDistances[m_axis] = actual;
    const double ratio = requested / actual;
    const double value = m_protocol && m_protocol->CalibrationDivides() ? m_current / ratio : ratio * m_current;
    m_newValues[m_axis] = value;
    if (Prefs *pr = prefs())
        pr->calibrationDistances[m_axis] = requested;
    updateDisplay();
}

void CalibrateAxis::updateDisplay()
{
    lblCurSteps->setText(calibrationNumber(m_current));
    lblNewSteps->setText(calibrationNumber(m_newValues.value(m_axis)));
    listChanges->clear();
    for (auto it = m_axisMap.constBegin(); it != m_axisMap.constEnd(); ++it) {
        const double current = m_currentValues.value(it.key());
        const double next = m_newValues.value(it.key());
        // An exact comparison works here: equal distances give a ratio of exactly 1, and
        // multiplying or dividing by it returns the current value unchanged. Setting the distances
        // equal again therefore takes an axis off the queue.
        if (next != current)
            listChanges->addItem(QStringLiteral("%1: %2 -> %3")
                                         .arg(it.key(), calibrationNumber(current), calibrationNumber(next)));
    }
    // Counted before the placeholder line goes in, which would otherwise enable Write with nothing
    // to send.
    pbWrite->setEnabled(listChanges->count() > 0);
    if (listChanges->count() == 0)
        listChanges->addItem(tr("No Current Calibration Changes"));
}

void CalibrateAxis::on_cbAxis_currentIndexChanged(int index)
{
    if (index >= 0)
        selectAxis(cbAxis->itemText(index));
}

void CalibrateAxis::on_dsReqDist_valueChanged(double)
{
    if (!m_selecting)
        updateNewValue();
}

void CalibrateAxis::on_dsActDist_valueChanged(double)
{
    if (!m_selecting)
        updateNewValue();
}

void CalibrateAxis::on_pbWrite_clicked()
{
    if (Prefs *pr = prefs())
        pr->calibrationAxis = m_axis;
    // Keyed by the setting number from the axis map, not the axis name, and limited to the axes
    // that differ.
    QMap<int, QVariant> w;
    for (auto it = m_axisMap.constBegin(); it != m_axisMap.constEnd(); ++it)
        if (m_newValues.value(it.key()) != m_currentValues.value(it.key()))
            w.insert(it.value(), m_newValues.value(it.key()));
    // A refused write leaves the queue in place, so the user can try again or cancel.
    if (!w.isEmpty() && m_protocol && !m_protocol->WriteSettings(w)) {
        ShowWarningMessage(tr("Calibrate Axis"), tr("The new calibration values could not be written to the controller."),
                           false, true, this);
        return;
    }
    accept();
}

void CalibrateAxis::on_pbCancel_clicked()
{
    // Cancelling drops the queued values but still remembers the axis for the next time.
    if (Prefs *pr = prefs())
        pr->calibrationAxis = m_axis;
    reject();
}
