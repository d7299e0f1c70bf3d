/*
 * Edits the settings of one galvo device profile. The form is filled once, when the dialog is
 * shown with both a profile and a protocol, and goes back to the profile on acceptance; the
 * checklist contents are the exception and are stored as soon as their editor is accepted. Tables
 * pair profile keys with widget names, so loading and saving walk the same rows, while settings
 * that depend on each other have code of their own. A correction file can take over field size,
 * scales and distortion factors, so it is examined before those are loaded. Meanwhile a timer
 * polls the input port and paints its bits.
 */
#include "DeviceSettingsDialog_Galvo.h"
#include "ui_DeviceSettingsDialog_Galvo.h"

#include "GalvoResources.h"
#include "ChecklistEditDialog.h"
#include "CutSettingHelp.h"
#include "DeviceProfile.h"
#include "DisplayUnitsSpinBox.h"
#include "FileDialogs.h"
#include "GalvoCorrectionFile.h"
#include "GalvoDeviceKeys.h"
#include "GlobalTables.h"
#include "MachineDynamics.h"
#include "Protocol.h"
#include "ProtocolDescriptor.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QUrl>

#include <cmath>

// Shared by all instances: the destructor stores the open tab and the next dialog starts on it.
int DeviceSettingsDialog_Galvo::lastTabIndex = 0;

namespace {

// How a key is shown: stored value × scale in a double box, truncated into an int box, an int
// key in an int box, a bool in a check box.
enum class Show { Double, TruncatedInt, Int, Check };

// The widget is looked up by its object name and cast according to show without a check, so a
// renamed widget or a wrong kind breaks both loading and saving. The scale counts for double boxes
// only: shown is stored × scale, and stored is shown / scale.
struct Binding
{
    const char *key;
    const char *widget;
    Show show;
    double scale;
};

// The keys that are read and written the same way whatever the device; the galvo geometry, the
// laser kind, the ports and the checklist have rules of their own.
const Binding plainKeys[] = {
    {"RedDotOffsetX", "sbPointerOffsetX", Show::Double, 1},
    {"RedDotOffsetY", "sbPointerOffsetY", Show::Double, 1},
    {"RedDotScaleX", "sbPointerScaleX", Show::Double, 1},
    {"RedDotScaleY", "sbPointerScaleY", Show::Double, 1},
    {"RedDotRestX", "sbPointerRestX", Show::Double, 1},
    {"RedDotRestY", "sbPointerRestY", Show::Double, 1},
    {"FrameSpeed", "sbFrameSpeed", Show::TruncatedInt, 1},
    {"MaxSpeed", "sbMaxSpeed", Show::TruncatedInt, 1},
    {"Default_LaserOn_TC", "sbLaserOnTC", Show::Int, 1},
    {"Default_LaserOff_TC", "sbLaserOffTC", Show::Int, 1},
    {"Default_End_TC", "sbEndTC", Show::Int, 1},
    {"Default_Polygon_TC", "sbPolygonTC", Show::Int, 1},
    {"FieldOffsetX", "sbOffsetX", Show::Double, 1},
    {"FieldOffsetY", "sbOffsetY", Show::Double, 1},
    {"FieldAngle", "sbRotAngle", Show::Double, 1},
    {"Default_JumpSpeed", "sbJumpSpeed", Show::TruncatedInt, 1},
    {"Default_MinJumpDelay", "sbMinJumpDelay", Show::Int, 1},
    {"Default_MaxJumpDelay", "sbMaxJumpDelay", Show::Int, 1},
    {"Default_MaxJumpDistance", "sbJumpDistLimit", Show::Double, 1},
    {"Laser_MinFreq", "sbMinFreq", Show::Double, 1},
    {"Laser_MaxFreq", "sbMaxFreq", Show::Double, 1},
    {"Laser_TicklePulse", "sbTicklePulse", Show::Double, 1},
    {"Laser_TickleFreq", "sbTickleFreq", Show::Double, 1},
    {"Laser_TickleEnable", "cbEnableTickle", Show::Check, 1},
    {"Laser_PWMEnabled", "cbEnablePWM", Show::Check, 1},
    {"Laser_OscillatorOnDemand", "cbEnableOnDemand", Show::Check, 1},
    {"Laser_UV_MinPulse", "sbUVMinPulse", Show::Double, 1},
    {"Laser_UV_MaxPulse", "sbUVMaxPulse", Show::Double, 1},
    {"Laser_SPI_Simmer", "sbSPISimmer", Show::Double, 1},
    // Stored in microseconds, shown in milliseconds.
    {"Laser_OpenMODelay", "sbOpenMODelay", Show::Double, 0.001},
    {"Laser_CO2FPKEnable", "cbEnableFPK", Show::Check, 1},
    {"Laser_CO2FPKStart", "sbFPKStart", Show::Double, 1},
    {"Laser_CO2FPKIncrement", "sbFPKIncrement", Show::Double, 1},
    {"StartMarkPulseMode", "cbStartMarkPulseMode", Show::Check, 1},
    {"DoneMarkDuration", "sbDoneMarkDuration", Show::Int, 1},
    {"RedLightAlways", "cbRedLightAlways", Show::Check, 1},
    {"RedLightBlanking", "cbRedLightBlanking", Show::Check, 1},
    {"RedLightJumpDelay", "sbRedLightDelay", Show::Int, 1},
    {"PlayCompletionSound", "cbJobFinishedSound", Show::Check, 1},
    {"RequireFrameBeforeStart", "cbRequireFraming", Show::Check, 1},
};

// Written whatever the protocol, shown over the galvo simulation defaults.
const Binding simulationKeys[] = {
    {"Sim_MaxSpeedX", "sbMaxSpeedX", Show::Double, 1},
    {"Sim_MaxSpeedY", "sbMaxSpeedY", Show::Double, 1},
    {"Sim_MaxAccelX", "sbAccelX", Show::Double, 1},
    {"Sim_MaxAccelY", "sbAccelY", Show::Double, 1},
    {"Sim_ScanAccelX", "sbScanAccelX", Show::Double, 1},
    {"Sim_ScanAccelY", "sbScanAccelY", Show::Double, 1},
    {"Sim_RapidSpeed", "sbRapidSpeed", Show::Double, 1},
    {"Sim_CornerTolerance", "sbCornerTolerance", Show::Double, 1},
    {"Sim_GlobalFactor", "sbGlobalSpeedScale", Show::Double, 100},
    {"Sim_SpeedFactor", "sbCutSpeedScale", Show::Double, 100},
    {"Sim_MinCornerSpeed", "sbCornerSpeed", Show::Double, 1},
};

// Port bit key, level key, port list, level button, in the order they are written.
struct PortRow
{
    // The bit is stored as a number from 0 up, and a value below 0 means that no port is chosen.
    const char *bitKey;
    const char *levelKey;
    const char *combo;
    const char *button;
};

const PortRow portRows[] = {
    {"ReadyPortBit", "ReadyBitHigh", "cbReadyPort", "pbReadyHiLo"},
    {"BusyPortBit", "BusyBitHigh", "cbBusyPort", "pbBusyHiLo"},
    {"RedLightPortBit", "RedLightBitHigh", "cbRedLightPort", "pbRedLightHiLo"},
    {"StartFramePortBit", "StartFrameBitHigh", "cbStartFramePort", "pbStartFrameHiLo"},
    {"StartMarkPortBit", "StartMarkBitHigh", "cbStartMarkPort", "pbStartMarkHiLo"},
    {"StopMarkPortBit", "StopMarkBitHigh", "cbStopMarkPort", "pbStopMarkHiLo"},
    {"DoorProtectPortBit", "DoorProtectBitHigh", "cbDoorProtectPort", "pbDoorProtectHiLo"},
    {"DoneMarkPortBit", "DoneMarkBitHigh", "cbDoneMarkPort", "pbDoneMarkHiLo"},
};
// Kept out of portRows because it is loaded and written only when the protocol supports a second
// laser.
const PortRow secondLaserRow = {"ChooseLaser2PortBit", "ChooseLaser2BitHigh", "cbChooseLaser2Port",
                                "pbChooseLaser2HiLo"};

float floatDefault(const char *key)
{
    return float(galvoKeyDefault(QLatin1String(key)).toDouble());
}

int intDefault(const char *key)
{
    return galvoKeyDefault(QLatin1String(key)).toInt();
}

bool boolDefault(const char *key)
{
    return galvoKeyDefault(QLatin1String(key)).toBool();
}

float readFloat(const DeviceProfile &p, const char *key, float fallback)
{
    // The variable starts as the fallback, which therefore stands unless the profile supplies a
    // value.
    float v = fallback;
    p.GetFloat(key, v);
    return v;
}

int readInt(const DeviceProfile &p, const char *key)
{
    int v = intDefault(key);
    p.GetInt(key, v);
    return v;
}

bool readBool(const DeviceProfile &p, const char *key)
{
    bool v = boolDefault(key);
    p.GetBool(key, v);
    return v;
}

// Compared with deviceType(), which is the profile's Name. With the first type a correction file
// is opened and may fix the field; with the second only its path is kept.
const QLatin1String kJczFiber("JCZFiber");
const QLatin1String kMvkFiber("MvkFiber");

} // namespace

DeviceSettingsDialog_Galvo::DeviceSettingsDialog_Galvo(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui_DeviceSettingsDialog_Galvo>())
{
    // The resources come first because the signal icons below are addressed by resource paths.
    initGalvoResources();
    ui->setupUi(this);
    iconHigh = QIcon(QStringLiteral(":/res/icons/Signal_High.png"));
    iconLow = QIcon(QStringLiteral(":/res/icons/Signal_Low.png"));
    ui->twTabs->setCurrentIndex(lastTabIndex);
    // Calibration needs the calibrateScale callback, which is looked at when the form is loaded;
    // until then the buttons stay off.
    ui->pbCalibrateG1->setEnabled(false);
    ui->pbCalibrateG2->setEnabled(false);
}

DeviceSettingsDialog_Galvo::~DeviceSettingsDialog_Galvo()
{
    // Still running when the dialog was cancelled; after acceptance the id is already 0.
    if (refreshTimerId)
        killTimer(refreshTimerId);
    lastTabIndex = ui->twTabs->currentIndex();
}

QString DeviceSettingsDialog_Galvo::deviceType() const
{
    return profile ? profile->Name : QString();
}

void DeviceSettingsDialog_Galvo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Profile and protocol must be set before the dialog is shown. If either is missing, nothing
    // is loaded and the next show tries again.
    loadForm();
}

void DeviceSettingsDialog_Galvo::loadForm()
{
    // Once loaded, a further show leaves the form alone, so edits are not overwritten by stored
    // values.
    if (loaded || !profile || !protocol)
        return;
    const DeviceProfile &p = *profile;
    setWindowTitle(tr("Device settings for %1").arg(p.DisplayName));

    const ProtocolDescriptor *descriptor = ProtocolDescriptor::Find(protocol->DeviceTypeName());
    for (QDoubleSpinBox *box : {ui->sbPageWidth, ui->sbPageHeight}) {
        SetupDistanceSpinBox(box, 10, 15000, 10, 2);
        box->setSuffix(DistanceUnitLabel);
    }
    // An unknown protocol has no descriptor, and its field size is then neither editable here nor
    // written on acceptance.
    const bool fieldEditable = descriptor && !descriptor->fixedBedSize;
    ui->sbPageWidth->setEnabled(fieldEditable);
    // The height is never typed in: it follows the width through on_sbPageWidth_valueChanged.
    ui->sbPageHeight->setEnabled(false);
    ui->sbPageWidth->setValue(p.Width * DistanceScale);
    // The field is square: a stored height of another size is not kept.
    ui->sbPageHeight->setValue(p.Width * DistanceScale);

    for (const Binding &b : plainKeys) {
        QWidget *w = findChild<QWidget *>(QLatin1String(b.widget));
        switch (b.show) {
        case Show::Double:
            // With the scale 0.001 a stored 8000 is shown as 8, and saving divides by the same
            // scale to get 8000 again.
            static_cast<QDoubleSpinBox *>(w)->setValue(readFloat(p, b.key, floatDefault(b.key)) * b.scale);
            break;
        case Show::TruncatedInt:
            // The profile keeps a float although the box holds whole numbers, so 2500.7 is shown
            // as 2500.
            static_cast<QSpinBox *>(w)->setValue(int(readFloat(p, b.key, floatDefault(b.key))));
            break;
        case Show::Int:
            static_cast<QSpinBox *>(w)->setValue(readInt(p, b.key));
            break;
        case Show::Check:
            static_cast<QCheckBox *>(w)->setChecked(readBool(p, b.key));
            break;
        }
    }

    // One key stands for both boxes, which are always loaded as opposites: exactly one galvo
    // drives X.
    const bool galvo1IsX = readBool(p, "Galvo_1_is_X");
    ui->cbGalvo1IsX->setChecked(galvo1IsX);
    ui->cbGalvo2IsX->setChecked(!galvo1IsX);

    setScaleControlsEnabled(true);
    QString corPath;
    p.GetString("CorrectionFile", corPath);
    ui->leCorFilePath->setText(corPath);
    // Both flags steer the loading of scales and factors further down, so they must be settled
    // before that loop.
    corFixesField = false;
    corScaleOverride = false;
    // The Mvk protocol never applies the file: its scales and factors stay the device's own.
    if (!corPath.isEmpty() && deviceType() != kMvkFiber) {
        // Reads the path from its line edit, which therefore had to be filled first, and sets
        // corFixesField for the lines below.
        checkCorrectionFile();
        setFieldSizeEnabled(false);
        // The override has a meaning only while a table in the file fixes the field; in other
        // cases the stored scales are shown anyway.
        if (corFixesField)
            corScaleOverride = readBool(p, "CorScaleOverride");
        setDistortionControlsEnabled(false);
    }

    struct GalvoRow
    {
        const char *sign, *scale, *bulge, *skew, *trapezoid;
        QCheckBox *reverse;
        QDoubleSpinBox *scaleBox, *bulgeBox, *skewBox, *trapezoidBox;
    };
    // One row per galvo, so that both go through the same rules.
    const GalvoRow galvos[] = {
        {"Galvo_1_Sign", "Galvo_1_Scale", "Galvo_1_Bulge", "Galvo_1_Skew", "Galvo_1_Trapezoid", ui->cbG1_Reverse,
         ui->sbG1_Scale, ui->sbG1_Bulge, ui->sbG1_Skew, ui->sbG1_Trapezoid},
        {"Galvo_2_Sign", "Galvo_2_Scale", "Galvo_2_Bulge", "Galvo_2_Skew", "Galvo_2_Trapezoid", ui->cbG2_Reverse,
         ui->sbG2_Scale, ui->sbG2_Bulge, ui->sbG2_Skew, ui->sbG2_Trapezoid},
    };
    for (const GalvoRow &g : galvos) {
        const float sign = readFloat(p, g.sign, floatDefault(g.sign));
        float scale = readFloat(p, g.scale, floatDefault(g.scale));
        // The table already covers the scaling, so the box shows 100 percent whatever is stored,
        // unless the user had chosen other scales over the file.
        if (corFixesField && !corScaleOverride)
            scale = 1.0f;
        // Only the sign of the stored number counts here; saving writes exactly -1 or 1.
        g.reverse->setChecked(sign < 0);
        // Stored as a factor and shown in percent: 1.02 becomes 102.
        g.scaleBox->setValue(double(scale) * 100.0);
        // With a table in force the stored factors are not shown, and the boxes keep the values
        // they have from the form.
        if (!corFixesField) {
            g.bulgeBox->setValue(readFloat(p, g.bulge, floatDefault(g.bulge)));
            g.skewBox->setValue(readFloat(p, g.skew, floatDefault(g.skew)));
            g.trapezoidBox->setValue(readFloat(p, g.trapezoid, floatDefault(g.trapezoid)));
        }
    }

    ui->cbFiberType->clear();
    // Only the offered sources are listed, so a list position is not a source number. The number
    // travels as the item's data, which loading searches and saving reads.
    for (auto it = LaserSourceOffered.constBegin(); it != LaserSourceOffered.constEnd(); ++it) {
        if (it.value())
            ui->cbFiberType->addItem(LaserSourceNames.value(it.key()), it.key());
    }
    const int fiberIndex = ui->cbFiberType->findData(readInt(p, "Laser_FiberType"));
    // A stored source that is not offered is not found (-1), and the list stays as it was filled.
    if (fiberIndex >= 0) {
        ui->cbFiberType->setCurrentIndex(fiberIndex);
        // Called directly because Qt sends no change signal when the index is already the current
        // one, as with entry 0 of a freshly filled list.
        on_cbFiberType_currentIndexChanged(fiberIndex);
    }
    const int laserType = readInt(p, "Laser_Type");
    ui->cbLaserType->setCurrentIndex(laserType);
    // Also called directly for an unchanged index. It comes after the fiber source is selected,
    // because it reads that source and has the last word on the Q pulse width box.
    on_cbLaserType_currentIndexChanged(laserType);
    // The frequency limits depend on the PWM box for laser types 0 and 2 only. Type 1 passes 1
    // whatever the box says; type 0 with the box cleared passes 0 and disables them. The box
    // itself was loaded with the plain keys.
    on_cbEnablePWM_stateChanged(((laserType != 0 && laserType != 2) || ui->cbEnablePWM->isChecked()) ? 1 : 0);

    auto loadPort = [&](const PortRow &row) {
        // Entry 0 stands for no port, so a stored -1 selects entry 0 and bit 3 selects entry 4.
        findChild<QComboBox *>(QLatin1String(row.combo))->setCurrentIndex(readInt(p, row.bitKey) + 1);
        setHiLoButton(findChild<QAbstractButton *>(QLatin1String(row.button)), readBool(p, row.levelKey));
    };
    for (const PortRow &row : portRows)
        loadPort(row);
    // The same rule as in the port slots, where an index above 0 means a bit of 0 or more. It is
    // applied here as well because an unchanged index sends no signal.
    const bool redLight = readInt(p, "RedLightPortBit") >= 0;
    const bool doneMark = readInt(p, "DoneMarkPortBit") >= 0;
    for (QWidget *w : {static_cast<QWidget *>(ui->lblRedLightBlanking), static_cast<QWidget *>(ui->cbRedLightBlanking),
                       static_cast<QWidget *>(ui->sbRedLightDelay)})
        w->setEnabled(redLight);
    ui->lblDoneMarkDuration->setEnabled(doneMark);
    ui->sbDoneMarkDuration->setEnabled(doneMark);

    const bool secondLaser = protocol->SupportsSecondLaserOption();
    ui->lblChooseLaser2->setVisible(secondLaser);
    ui->cbChooseLaser2Port->setVisible(secondLaser);
    ui->pbChooseLaser2HiLo->setVisible(secondLaser);
    if (secondLaser)
        loadPort(secondLaserRow);

    MachineDynamics dynamics;
    setGalvoSimDefaults(dynamics);
    // Matched with simulationKeys by position alone: adding, removing or moving a row there needs
    // the same change here, or values land in the wrong boxes and the index may run past the end.
    const float simDefaults[] = {dynamics.maxSpeedX, dynamics.maxSpeedY, dynamics.maxAccelX, dynamics.maxAccelY,
                                 dynamics.scanAccelX, dynamics.scanAccelY, dynamics.rapidSpeed,
                                 dynamics.cornerTolerance, dynamics.globalFactor, dynamics.speedFactor,
                                 dynamics.minCornerSpeed};
    int i = 0;
    // The two factors with scale 100 appear in percent, so a stored 0.85 is shown as 85.
    for (const Binding &b : simulationKeys)
        findChild<QDoubleSpinBox *>(QLatin1String(b.widget))->setValue(readFloat(p, b.key, simDefaults[i++]) * b.scale);

    bool checklist = false;
    p.GetBool("Checklist", checklist);
    ui->cbChecklist->setChecked(checklist);

    // Measured after the second laser row has been shown or hidden, since that changes the size
    // the layout asks for.
    resize(sizeHint() + QSize(20, 20));
    // Polls about fifty times a second; a coarse timer may drift by a few percent, which does not
    // matter for a display.
    refreshTimerId = startTimer(20, Qt::CoarseTimer);
    loaded = true;
}

void DeviceSettingsDialog_Galvo::timerEvent(QTimerEvent *event)
{
    Q_UNUSED(event);
    // Without a connection all bits read as 0, so the boxes turn red instead of keeping an old
    // state.
    int bits = 0;
    if (protocol && protocol->IsConnected())
        bits = protocol->ReadInputPort();
    if (inputBitsPixmap.isNull()) {
        // Sixteen boxes at a pitch of 14 pixels make the width of 224.
        inputBitsPixmap = QPixmap(224, 12);
        inputBitsPixmap.fill(QColor(0, 0, 0, 0));
        // A new pixmap has no boxes yet, so all sixteen are drawn once; the call below then
        // repaints only what differs.
        drawInputBits(lastInputBits, true);
    }
    drawInputBits(bits, false);
}

void DeviceSettingsDialog_Galvo::drawInputBits(int bits, bool force)
{
    // Most ticks bring the same bits, and then neither the pixmap nor the label is touched.
    if (!force && bits == lastInputBits)
        return;
    {
        QPainter painter(&inputBitsPixmap);
        QFont font = painter.font();
        // The widest number, "15", must fit its 12-pixel box.
        int pixels = 10;
        font.setPixelSize(pixels);
        // Shrinks the font pixel by pixel until the text fits, but not below 5 pixels.
        while (pixels > 5 && QFontMetrics(font).horizontalAdvance(QStringLiteral("15")) > 12)
            font.setPixelSize(--pixels);
        painter.setFont(font);
        for (int k = 0; k < 16; ++k) {
            const int mask = 1 << k;
            // The exclusive or leaves the changed bits set: going from 4 to 5 changes bit 0 alone,
            // so just that box is repainted.
            if (!force && ((bits ^ lastInputBits) & mask) == 0)
                continue;
            // Box 15 starts at 211 and is 12 pixels wide, so it ends inside the pixmap; neighbours
            // are 2 pixels apart.
            const QRect box(1 + 14 * k, 0, 12, 12);
            painter.fillRect(box, (bits & mask) ? QColor(0, 192, 0) : QColor(192, 0, 0));
            painter.setPen(Qt::black);
            // Keeps a wide number from spilling into the next box, which might not be repainted in
            // this pass. The clip is lifted again afterwards, or the next box could not be filled.
            painter.setClipRect(box);
            painter.drawText(box, Qt::AlignCenter, QString::number(k));
            painter.setClipping(false);
        }
    }
    // The painter ended with the block above, so the pixmap is no longer being painted on when the
    // label takes it. The bits are remembered for the next comparison.
    lastInputBits = bits;
    ui->lblPortsDebug->setPixmap(inputBitsPixmap);
}

void DeviceSettingsDialog_Galvo::keyPressEvent(QKeyEvent *event)
{
    // Help needs both a site address and a function to open it; without them F1 is handled like
    // other keys by QDialog.
    if (event->key() == Qt::Key_F1 && !CutSettingHelp::siteAddress.isEmpty() && CutSettingHelp::openUrl) {
        CutSettingHelp::openUrl(QUrl(CutSettingHelp::siteAddress + QStringLiteral("/UI/GalvoSettings/index.html")));
        return;
    }
    QDialog::keyPressEvent(event);
}

void DeviceSettingsDialog_Galvo::setHiLoButton(QAbstractButton *button, bool high)
{
    button->setText(high ? tr("High") : tr("Low"));
    button->setIcon(high ? iconHigh : iconLow);
    // The checked state is what saving reads, while text and icon only show it. After a click the
    // button has already toggled and nothing is set again; when loading, this line brings it to
    // the stored level.
    if (button->isChecked() != high)
        button->setChecked(high);
}

void DeviceSettingsDialog_Galvo::setDistortionControlsEnabled(bool on)
{
    for (QWidget *w : std::initializer_list<QWidget *>{ui->lblG1_Bulge, ui->lblG1_Skew, ui->lblG1_Trapezoid,
                                                       ui->lblG2_Bulge, ui->lblG2_Skew, ui->lblG2_Trapezoid,
                                                       ui->sbG1_Bulge, ui->sbG1_Skew, ui->sbG1_Trapezoid,
                                                       ui->sbG2_Bulge, ui->sbG2_Skew, ui->sbG2_Trapezoid})
        w->setEnabled(on);
}

void DeviceSettingsDialog_Galvo::setScaleControlsEnabled(bool on)
{
    for (QWidget *w : std::initializer_list<QWidget *>{ui->lblG1_Scale, ui->lblG2_Scale, ui->sbG1_Scale,
                                                       ui->sbG2_Scale})
        w->setEnabled(on);
    // The buttons need the callback as well, so enabling the scales does not enable calibration
    // where none is provided.
    ui->pbCalibrateG1->setEnabled(on && calibrateScale);
    ui->pbCalibrateG2->setEnabled(on && calibrateScale);
}

void DeviceSettingsDialog_Galvo::setFieldSizeEnabled(bool on)
{
    ui->sbPageWidth->setEnabled(on);
}

void DeviceSettingsDialog_Galvo::checkCorrectionFile()
{
    corFixesField = false;
    if (deviceType() != kJczFiber)
        return;
    GalvoCorrectionFile file;
    file.setFileName(ui->leCorFilePath->text());
    // A file that is valid but has no table leaves the field size and scales to the user. For
    // device types other than the first, the flag stays false and the file is not opened.
    corFixesField = file.isValid() && file.hasTable();
}

void DeviceSettingsDialog_Galvo::on_DeviceSettingsDialog_Galvo_accepted()
{
    // Polling stops before the settings are written, and the zeroed id tells the destructor that
    // no timer is left.
    if (refreshTimerId) {
        killTimer(refreshTimerId);
        refreshTimerId = 0;
    }
    if (!profile)
        return;
    DeviceProfile &p = *profile;
    const ProtocolDescriptor *descriptor = protocol ? ProtocolDescriptor::Find(protocol->DeviceTypeName()) : nullptr;
    // A device with a fixed bed keeps the size in its profile, whatever the boxes show.
    if (descriptor && !descriptor->fixedBedSize) {
        // Undoes the display unit: loading multiplied by DistanceScale, so saving divides by it.
        p.Width = float(ui->sbPageWidth->value() / DistanceScale);
        p.Height = float(ui->sbPageHeight->value() / DistanceScale);
    }
    // Cleared on each acceptance, for devices of other kinds too, because this stands outside the
    // galvo block.
    p.EnableProcessOffset = false;
    p.ProcessOffsetX = 0;
    p.ProcessOffsetY = 0;

    // The galvo keys need a galvo protocol; the checklist switch and the simulation keys after
    // this block are written in any case.
    if (protocol && protocol->IsGalvo()) {
        p.SetBool("Galvo_1_is_X", ui->cbGalvo1IsX->isChecked());
        const QString path = ui->leCorFilePath->text();
        // An empty path removes the key instead of storing an empty text.
        if (path.isEmpty())
            p.RemoveSetting("CorrectionFile");
        else
            p.SetString("CorrectionFile", path);
        for (const Binding &b : plainKeys) {
            QWidget *w = findChild<QWidget *>(QLatin1String(b.widget));
            switch (b.show) {
            case Show::Double:
                p.SetFloat(b.key, float(static_cast<QDoubleSpinBox *>(w)->value() / b.scale));
                break;
            case Show::TruncatedInt:
                p.SetFloat(b.key, float(static_cast<QSpinBox *>(w)->value()));
                break;
            case Show::Int:
                p.SetInt(b.key, static_cast<QSpinBox *>(w)->value());
                break;
            case Show::Check:
                p.SetBool(b.key, static_cast<QCheckBox *>(w)->isChecked());
                break;
            }
        }
        // The check box carries only the direction; the size of the movement is in the scale.
        p.SetFloat("Galvo_1_Sign", ui->cbG1_Reverse->isChecked() ? -1.0f : 1.0f);
        p.SetFloat("Galvo_2_Sign", ui->cbG2_Reverse->isChecked() ? -1.0f : 1.0f);
        const float scale1 = float(ui->sbG1_Scale->value() / 100.0);
        const float scale2 = float(ui->sbG2_Scale->value() / 100.0);
        p.SetFloat("Galvo_1_Scale", scale1);
        p.SetFloat("Galvo_2_Scale", scale2);
        p.SetFloat("Galvo_1_Bulge", float(ui->sbG1_Bulge->value()));
        p.SetFloat("Galvo_1_Skew", float(ui->sbG1_Skew->value()));
        p.SetFloat("Galvo_1_Trapezoid", float(ui->sbG1_Trapezoid->value()));
        p.SetFloat("Galvo_2_Bulge", float(ui->sbG2_Bulge->value()));
        p.SetFloat("Galvo_2_Skew", float(ui->sbG2_Skew->value()));
        p.SetFloat("Galvo_2_Trapezoid", float(ui->sbG2_Trapezoid->value()));
        // Only a scale other than 100 percent counts as an override. With a table and a box at 98
        // the factor is 0.98, the flag is stored, and the next load shows 98 instead of going back
        // to 100. The exact comparison works because 100 / 100 is exactly 1.
        corScaleOverride = corFixesField && (scale1 != 1.0f || scale2 != 1.0f);
        p.SetBool("CorScaleOverride", corScaleOverride);
        p.SetInt("Laser_Type", ui->cbLaserType->currentIndex());
        // The source number comes from the item's data, not from its position; an empty list
        // stores 0.
        p.SetInt("Laser_FiberType", ui->cbFiberType->count() ? ui->cbFiberType->currentData().toInt() : 0);
        // A check mark on a disabled box does not count, so changing to a laser or source without
        // this option stores false although the mark is still there.
        p.SetBool("Laser_QPulseWidthEnabled", ui->cbEnableQPulseWidth->isChecked() && ui->cbEnableQPulseWidth->isEnabled());
        auto writePort = [&](const PortRow &row) {
            // The reverse of loading: entry 0 is stored as -1 and entry 4 as bit 3.
            p.SetInt(row.bitKey, findChild<QComboBox *>(QLatin1String(row.combo))->currentIndex() - 1);
            p.SetBool(row.levelKey, findChild<QAbstractButton *>(QLatin1String(row.button))->isChecked());
        };
        for (const PortRow &row : portRows)
            writePort(row);
        if (protocol->SupportsSecondLaserOption())
            writePort(secondLaserRow);
    }
    p.SetBool("Checklist", ui->cbChecklist->isChecked());
    for (const Binding &b : simulationKeys)
        p.SetFloat(b.key, float(findChild<QDoubleSpinBox *>(QLatin1String(b.widget))->value() / b.scale));
}

void DeviceSettingsDialog_Galvo::on_cbGalvo1IsX_stateChanged(int arg1)
{
    // Without the blocker the change would come back through the other box's slot.
    const QSignalBlocker block(ui->cbGalvo2IsX);
    ui->cbGalvo2IsX->setChecked(arg1 == 0);
}

void DeviceSettingsDialog_Galvo::on_cbGalvo2IsX_stateChanged(int arg1)
{
    const QSignalBlocker block(ui->cbGalvo1IsX);
    ui->cbGalvo1IsX->setChecked(arg1 == 0);
}

void DeviceSettingsDialog_Galvo::on_cbFiberType_currentIndexChanged(int index)
{
    // Clearing the list reports index -1, for which the data is invalid and reads as 0; the index
    // test below keeps that case disabled.
    const int source = ui->cbFiberType->itemData(index).toInt();
    ui->cbEnableQPulseWidth->setEnabled(index >= 0 && (source == 1 || source == 3));
}

void DeviceSettingsDialog_Galvo::on_sbPageWidth_valueChanged(double arg1)
{
    // Keeps the field square while the width is edited; the height box is disabled and gets its
    // value from here.
    ui->sbPageHeight->setValue(arg1);
}

// In each of these slots the button has already toggled when clicked arrives, so the call only
// brings text and icon in line with the new level.
void DeviceSettingsDialog_Galvo::on_pbReadyHiLo_clicked(bool checked) { setHiLoButton(ui->pbReadyHiLo, checked); }
void DeviceSettingsDialog_Galvo::on_pbBusyHiLo_clicked(bool checked) { setHiLoButton(ui->pbBusyHiLo, checked); }
void DeviceSettingsDialog_Galvo::on_pbRedLightHiLo_clicked(bool checked) { setHiLoButton(ui->pbRedLightHiLo, checked); }
void DeviceSettingsDialog_Galvo::on_pbStartFrameHiLo_clicked(bool checked)
{
    setHiLoButton(ui->pbStartFrameHiLo, checked);
}
void DeviceSettingsDialog_Galvo::on_pbStartMarkHiLo_clicked(bool checked) { setHiLoButton(ui->pbStartMarkHiLo, checked); }
void DeviceSettingsDialog_Galvo::on_pbStopMarkHiLo_clicked(bool checked) { setHiLoButton(ui->pbStopMarkHiLo, checked); }
void DeviceSettingsDialog_Galvo::on_pbDoorProtectHiLo_clicked(bool checked)
{
    setHiLoButton(ui->pbDoorProtectHiLo, checked);
}
void DeviceSettingsDialog_Galvo::on_pbDoneMarkHiLo_clicked(bool checked) { setHiLoButton(ui->pbDoneMarkHiLo, checked); }
void DeviceSettingsDialog_Galvo::on_pbChooseLaser2HiLo_clicked(bool checked)
{
    setHiLoButton(ui->pbChooseLaser2HiLo, checked);
}

void DeviceSettingsDialog_Galvo::on_cbRedLightPort_currentIndexChanged(int index)
{
    // Entry 0 is no port, and without a port these settings have nothing to act on.
    ui->cbRedLightBlanking->setEnabled(index > 0);
    ui->lblRedLightBlanking->setEnabled(index > 0);
    ui->sbRedLightDelay->setEnabled(index > 0);
}

void DeviceSettingsDialog_Galvo::on_cbDoneMarkPort_currentIndexChanged(int index)
{
    // The same rule for the done signal: its duration can be edited only while a port is chosen.
    ui->lblDoneMarkDuration->setEnabled(index > 0);
    ui->sbDoneMarkDuration->setEnabled(index > 0);
}

void DeviceSettingsDialog_Galvo::on_sbMinJumpDelay_editingFinished()
{
    // The value just edited wins and the other follows: with a maximum of 30, a minimum of 50
    // raises the maximum to 50. Waiting for the end of editing keeps half-typed numbers from
    // moving the other box.
    if (ui->sbMaxJumpDelay->value() < ui->sbMinJumpDelay->value())
        ui->sbMaxJumpDelay->setValue(ui->sbMinJumpDelay->value());
}

void DeviceSettingsDialog_Galvo::on_sbMaxJumpDelay_editingFinished()
{
    // The mirror case: a maximum of 20 under a minimum of 50 lowers the minimum to 20.
    if (ui->sbMaxJumpDelay->value() < ui->sbMinJumpDelay->value())
        ui->sbMinJumpDelay->setValue(ui->sbMaxJumpDelay->value());
}

void DeviceSettingsDialog_Galvo::on_cbLaserType_currentIndexChanged(int index)
{
    // The list index is the stored laser type, so the entries in the form must keep their order.
    const bool fiber = index == 1;
    for (QWidget *w : std::initializer_list<QWidget *>{ui->cbFiberType, ui->lblOpenMODelay, ui->sbOpenMODelay,
                                                       ui->cbEnableOnDemand})
        w->setEnabled(fiber);
    const int source = ui->cbFiberType->currentData().toInt();
    // Repeats the source condition of on_cbFiberType_currentIndexChanged and adds that the laser
    // must be a fiber one, so switching the type also updates this box.
    ui->cbEnableQPulseWidth->setEnabled(fiber && ui->cbFiberType->currentIndex() >= 0 && (source == 1 || source == 3));
    // Types 0 and 2 share the PWM, tickle and first pulse controls; the pulse limits below belong
    // to type 2 alone.
    const bool pulsed = index == 0 || index == 2;
    for (QWidget *w : std::initializer_list<QWidget *>{ui->cbEnablePWM, ui->cbEnableTickle, ui->lblTicklePulse,
                                                       ui->sbTicklePulse, ui->lblTickleFreq, ui->sbTickleFreq,
                                                       ui->cbEnableFPK, ui->lblFPKStart, ui->sbFPKStart,
                                                       ui->lblFPKIncrement, ui->sbFPKIncrement})
        w->setEnabled(pulsed);
    for (QWidget *w : std::initializer_list<QWidget *>{ui->lblUVMinPulse, ui->sbUVMinPulse, ui->lblUVMaxPulse,
                                                       ui->sbUVMaxPulse})
        w->setEnabled(index == 2);
    ui->lblSPISimmer->setEnabled(index == 3);
    ui->sbSPISimmer->setEnabled(index == 3);
}

void DeviceSettingsDialog_Galvo::on_cbEnablePWM_stateChanged(int arg1)
{
    // Takes any nonzero value as on, which lets loadForm pass its own 1 or 0 as well as a real
    // check state.
    for (QWidget *w : std::initializer_list<QWidget *>{ui->lblMinFreq, ui->lblMaxFreq, ui->sbMinFreq, ui->sbMaxFreq})
        w->setEnabled(arg1 != 0);
}

void DeviceSettingsDialog_Galvo::on_pbLoadCorFile_clicked()
{
    const QStringList chosen = showFileDialog(this, tr("Load Correction File"), {tr("Correction File (*.cor)")},
                                              QString(), FileDialog_Open);
    // A cancelled dialog gives an empty list, and the form then stays as it is.
    if (chosen.isEmpty() || !QFileInfo(chosen.first()).isFile())
        return;
    const QString path = chosen.first();
    const QString type = deviceType();
    if (type == kJczFiber) {
        GalvoCorrectionFile file;
        file.setFileName(path);
        // An unusable file is dropped before anything changes, so the earlier path and values
        // remain.
        if (!file.isValid())
            return;
        ui->leCorFilePath->setText(path);
        // With a table the file dictates the field: its size goes into both boxes, the scales
        // return to 100 percent, the factors to 1, and the width is locked. The override is
        // dropped, as it belonged to the scales before this file.
        if (file.hasTable()) {
            corFixesField = true;
            corScaleOverride = false;
            ui->sbPageWidth->setValue(file.fieldSize * DistanceScale);
            ui->sbPageHeight->setValue(file.fieldSize * DistanceScale);
            ui->sbG1_Scale->setValue(100);
            ui->sbG2_Scale->setValue(100);
            for (QDoubleSpinBox *box : {ui->sbG1_Bulge, ui->sbG1_Skew, ui->sbG1_Trapezoid, ui->sbG2_Bulge,
                                        ui->sbG2_Skew, ui->sbG2_Trapezoid})
                box->setValue(1.0);
            setFieldSizeEnabled(false);
        } else {
            // Without a table the file supplies only the distortion factors, and the field size
            // remains the user's choice.
            ui->sbG1_Bulge->setValue(file.bulge1);
            ui->sbG2_Bulge->setValue(file.bulge2);
            ui->sbG1_Skew->setValue(file.skew1);
            ui->sbG2_Skew->setValue(file.skew2);
            ui->sbG1_Trapezoid->setValue(file.trapezoid1);
            ui->sbG2_Trapezoid->setValue(file.trapezoid2);
            corFixesField = false;
            setFieldSizeEnabled(true);
        }
        // In both cases the factors now come from the file and are not edited by hand, which is
        // also how loadForm leaves them.
        setDistortionControlsEnabled(false);
    } else if (type == kMvkFiber) {
        // Kept for the device, but the Mvk protocol does not apply it: scales and factors stay editable.
        ui->leCorFilePath->setText(path);
    }
}

void DeviceSettingsDialog_Galvo::on_pbClearCorFile_clicked()
{
    ui->leCorFilePath->clear();
    // The factors keep their present numbers and become editable; the profile loses the path only
    // when the dialog is accepted.
    setDistortionControlsEnabled(true);
}

void DeviceSettingsDialog_Galvo::calibrateGalvo(int galvo)
{
    if (!calibrateScale)
        return;
    // The axis in the heading follows the boxes as they stand now, including a swap that is not
    // saved yet.
    const bool isX = galvo == 1 ? ui->cbGalvo1IsX->isChecked() : ui->cbGalvo2IsX->isChecked();
    const QString axis = isX ? tr("X axis") : tr("Y axis");
    const QString heading = galvo == 1 ? tr("Calibrate Galvo 1 (%1)").arg(axis) : tr("Calibrate Galvo 2 (%1)").arg(axis);
    QDoubleSpinBox *box = galvo == 1 ? ui->sbG1_Scale : ui->sbG2_Scale;
    const double proposed = calibrateScale(this, heading, box->value());
    // A result of 0 leaves the scale alone. Both the value handed over and the value returned are
    // in percent, as in the box.
    if (proposed != 0)
        box->setValue(proposed);
}

void DeviceSettingsDialog_Galvo::on_pbCalibrateG1_clicked()
{
    calibrateGalvo(1);
}

void DeviceSettingsDialog_Galvo::on_pbCalibrateG2_clicked()
{
    calibrateGalvo(2);
}

void DeviceSettingsDialog_Galvo::on_pbEditChecklist_clicked()
{
    ChecklistEditDialog editor(this);
    editor.setChecklist(profile);
    // The new contents go straight into the profile, so cancelling the settings dialog afterwards
    // does not take them back. The switch that turns the checklist on is separate and waits for
    // acceptance.
    if (editor.exec() == QDialog::Accepted && editor.isChanged() && profile)
        profile->Checklist = editor.checklist();
}
