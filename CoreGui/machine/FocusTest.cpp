/*
 * Builds a row of short cuts whose Z height steps evenly from a start to an end value, puts a
 * height label at each, and sends the row out as a job of its own. loadSettings() fills the
 * widgets from the device profile and on_FocusTest_accepted() writes them back, so a rejected
 * dialog stores nothing. The output buttons call generatePattern() afresh, which rebuilds the
 * shapes and cut settings from the present widget values and returns their bounds; those go on to
 * outputPattern() or to the host's framing. Heights and speeds are converted to display units just
 * at the widgets and labels.
 */
#include "FocusTest.h"
#include "ui_FocusTest.h"

#include "CutLayer.h"
#include "CutSetting.h"
#include "DeviceProfile.h"
#include "DisplayUnitsSpinBox.h"
#include "FontRegistry.h"
#include "GlobalTables.h"
#include "MessageBoxes.h"
#include "PathShape.h"
#include "PatternOutputHost.h"
#include "PatternOutputPrefs.h"
#include "Prefs.h"
#include "Protocol.h"
#include "Rect2.h"
#include "TextShape.h"
#include "Transform2.h"
#include "WorkArea.h"

#include <QTimer>

#include <cmath>

namespace {

const char *const SingleLineFontPath = ":/res/fonts/SingleLine.SHX";

// Gives a stand-alone setting its own layer record, so each step plans as a layer of its own.
void ownLayer(CutSetting *setting, int index)
{
    setting->setOwnLayer(index);
    setting->priority = index;
}

} // namespace

FocusTest::FocusTest(QWidget *parent) : PatternTestDialog(parent), ui(new Ui::FocusTest)
{
    ui->setupUi(this);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    SetupDistanceSpinBox(ui->sbStart, 0.0f, 100.0f, 1.0f, 2);
    SetupDistanceSpinBox(ui->sbEnd, 0.0f, 100.0f, 1.0f, 2);
    ui->sbStart->setSuffix(DistanceUnitLabel);
    ui->sbEnd->setSuffix(DistanceUnitLabel);
    // A cut at 0 mm/s is no speed a controller takes (an undefined feed, or a head that never
    // arrives): the slowest offered is 1 mm/s, as in the interval test.
    SetupSpeedSpinBox(ui->sbSpeed, 1.0f, 500.0f, 10.0f, 2);
    ui->sbSpeed->setSuffix(SpeedUnitShortLabel);
}

FocusTest::~FocusTest()
{
    delete ui;
}

void FocusTest::loadSettings()
{
    if (m_protocol)
        ui->pbSave->setText(tr("Save %1", "Save <laser file format name>").arg(m_protocol->JobFileType()));
    if (m_protocol && m_protocol->IsGCodeBased()) {
        ui->lblMinPower->hide();
        ui->sbMinPower->hide();
        // The wider range has to be in place before the stored heights are set below, since a spin
        // box clamps what lies outside its range: a start of -5 would become 0.
        if (m_protocol->FocusesBelowBedZero()) {
            SetupDistanceSpinBox(ui->sbStart, -15.0f, 50.0f, 1.0f, 2);
            SetupDistanceSpinBox(ui->sbEnd, -15.0f, 50.0f, 1.0f, 2);
        }
    }
    ui->pbSave->setVisible(!(m_prefs && m_prefs->simpleMode));

    // These values fill the dialog when no device is set. enableZ then stays false, so the dialog
    // also warns and closes.
    float startZ = 0.0f, endZ = 10.0f, speed = 50.0f, minPower = 10.0f, maxPower = 20.0f;
    int steps = 20;
    bool highPower = false, enableZ = false;
    if (m_device) {
        m_device->GetFloat("FocusTest_StartZ", startZ);
        m_device->GetFloat("FocusTest_EndZ", endZ);
        m_device->GetFloat("FocusTest_Speed", speed);
        m_device->GetFloat("FocusTest_MinPower", minPower);
        m_device->GetFloat("FocusTest_MaxPower", maxPower);
        m_device->GetInt("FocusTest_Steps", steps);
        m_device->GetBool("FocusTest_HPLaser", highPower);
        m_device->GetBool("EnableZ", enableZ);
    }
    ui->sbStart->setValue(ToDisplayDistance(startZ));
    ui->sbEnd->setValue(ToDisplayDistance(endZ));
    ui->sbSpeed->setValue(ToDisplaySpeed(speed));
    ui->sbMinPower->setValue(minPower);
    ui->sbMaxPower->setValue(maxPower);
    ui->sbSteps->setValue(steps);
    ui->cbHighPowerLaser->setChecked(highPower);
    // setChecked() emits no signal when the box already has that state, so the limit is applied
    // here as well.
    applyStepLimit();

    if (!enableZ) {
        ShowWarningMessage(tr("Z axis is not enabled"),
                           tr("For the focus test to work, Z axis must be enabled in Edit > Device Settings."));
        // The close is queued for the event loop, so it does not happen while the caller is still
        // loading the settings.
        QTimer::singleShot(0, this, &QDialog::reject);
    }
}

void FocusTest::applyStepLimit()
{
    const bool limited = ui->cbHighPowerLaser->isChecked() && m_protocol && !m_protocol->IsGCodeBased();
    // With labels on layers of their own a pattern needs 2 * (steps + 1) layers: 15 steps give 32.
    // With shared layers 30 steps give 31. Lowering the maximum also pulls down a larger value
    // already in the box.
    ui->sbSteps->setMaximum(limited ? 15 : 30);
}

void FocusTest::on_cbHighPowerLaser_stateChanged(int)
{
    applyStepLimit();
}

namespace {

// The height label of a step: the full value where its whole part changes, else only the
// decimals, so a dense row stays readable.
QString heightLabel(float shownZ, bool inches, QString &previousWhole)
{
    const QString full = QString::asprintf(inches ? "%1.2f" : "%1.1f", double(shownZ));
    const int dot = full.indexOf(QLatin1Char('.'));
    const QString whole = full.left(dot);
    // Heights of 0.0, 0.5, 1.0 and 1.5 give the labels 0.0, .5, 1.0 and .5. previousWhole starts
    // empty, so the first label is written in full.
    const QString text = whole == previousWhole ? full.mid(dot) : full;
    previousWhole = whole;
    return text;
}

} // namespace

Rect2 FocusTest::generatePattern()
{
    clearPattern();
    const float startZ = FromDisplayDistance(float(ui->sbStart->value()));
    const float endZ = FromDisplayDistance(float(ui->sbEnd->value()));
    const float speed = FromDisplaySpeed(float(ui->sbSpeed->value()));
    const int steps = ui->sbSteps->value();
    const bool highPower = ui->cbHighPowerLaser->isChecked();
    // The loop below includes both ends, so there is one line more than there are steps: 0 to 10
    // in 20 steps gives 21 lines, 0.5 apart.
    const float dz = (endZ - startZ) / float(steps);
    const float cx = WorkArea::instance().width * 0.5f;
    const float cy = WorkArea::instance().height * 0.5f;
    const bool inches = DisplayUnitsIndex > 1;

    ZTFont font;
    float heightBase = 3.0f;
    ShxFont shx;
    // If the built-in font cannot be loaded, the dialog's own font family takes over with the
    // larger base height of 3.0.
    if (shx.loadFile(QString::fromLatin1(SingleLineFontPath))) {
        font.kind = ZTFont::Kind_Shx;
        font.shx = shx;
        heightBase = 2.5f;
    } else {
        font = FontRegistry::instance().findFont(this->font().family());
    }
    if (!inches)
        heightBase *= 0.7f;

    const bool mirrorX = m_prefs && m_prefs->mirrorX;
    const bool mirrorY = m_prefs && m_prefs->mirrorY;
    QString previousWhole;
    Rect2 bounds;
    for (int i = 0; i <= steps; ++i) {
        const float z = startZ + float(i) * dz;
        // Lines stand 3 mm apart, centred on the work area: with 20 steps x runs from cx - 30 to
        // cx + 30.
        const float x = cx + 3.0f * float(i) - 1.5f * float(steps);

        auto *lineCut = new CutSetting();
        SubLayer &pass = lineCut->subLayers[0];
        pass.type = 0;
        pass.minPower = float(ui->sbMinPower->value());
        pass.maxPower = float(ui->sbMaxPower->value());
        // The height goes in negated, and the label text negates it again to show the sign the
        // user entered.
        pass.zOffset = -z;
        pass.speed = speed;
        ownLayer(lineCut, i);
        m_cutSettings.append(lineCut);

        auto *line = new PathShape();
        line->cutSetting = lineCut;
        line->addLine(Point2(x, cy - 10.0f), Point2(x, cy + 10.0f));
        m_shapes.append(line);

        // The label shares the line's setting unless high power is ticked. It then gets a copy,
        // because dashes set on the shared object would break up the test line too.
        CutSetting *labelCut = lineCut;
        if (highPower) {
            // Burnt as 0.1 mm dashes, so the text does not char on a strong tube.
            labelCut = new CutSetting(*lineCut);
            SubLayer &dashes = labelCut->subLayers[0];
            dashes.perforate = true;
            dashes.perfLen = 0.1f;
            dashes.perfSkip = 0.1f;
            // Label layers are numbered after the line layers, so no index is used twice: with 15
            // steps the lines take 0 to 15 and the labels 16 to 31.
            ownLayer(labelCut, steps + i + 1);
            m_cutSettings.append(labelCut);
        }

        auto *label = new TextShape();
        label->cutSetting = labelCut;
        label->height = heightBase;
        label->font = font;
        label->italic = false;
        label->bold = false;
        label->weld = false;
        label->vAlign = 1;
        // The label stays readable beside the start of the line however the bed is mirrored.
        const Point2 anchor = mirrorY ? Point2(x - 0.75f, cy + 10.5f) : Point2(x + 0.75f, cy - 10.5f);
        label->hAlign = (mirrorX != mirrorY) ? 2 : 0;
        label->setText(heightLabel(ToDisplayDistance(pass.zOffset) * -1.0f, inches, previousWhole));
        Transform2 t;
        // A quarter turn makes the text run along its line instead of across the neighbouring
        // ones.
        t.setRotation(float(Pi / 2));
        t.setTranslation(anchor);
        label->setTransform(t);
        m_shapes.append(label);

        if (i == 0)
            bounds = line->boundingBox();
        else
            bounds.include(line->boundingBox());
        bounds.include(label->boundingBox());
    }
    return bounds;
}

// Mode is 1 to start, 3 to save and 4 to preview. The host's cut-selected and optimize options are
// switched off for the output; their setters return the former state, which is put back
// afterwards. Without a host nothing is sent.
void FocusTest::outputPattern(const Rect2 &bounds, int mode)
{
    if (!m_host)
        return;
    PatternOutputPrefs prefs(m_prefs);
    const bool cutSelected = m_host->setCutSelected(false);
    const bool optimizeChecked = m_host->setOptimizeChecked(false);
    m_host->outputShapes(m_shapes, bounds, mode);
    prefs.restore();
    m_host->setCutSelected(cutSelected);
    m_host->setOptimizeChecked(optimizeChecked);
}

void FocusTest::on_pbPreview_clicked()
{
    if (!m_device) {
        ShowWarningMessage(tr("No device selected"),
                           tr("In order to perform this operation, you need to set up and select a device."));
        return;
    }
    outputPattern(generatePattern(), 4);
}

void FocusTest::on_pbStart_clicked()
{
    outputPattern(generatePattern(), 1);
}

void FocusTest::on_pbSave_clicked()
{
    outputPattern(generatePattern(), 3);
}

void FocusTest::on_pbFrame_clicked()
{
    const Rect2 bounds = generatePattern();
    if (m_host)
        m_host->frameBounds(bounds, bounds, 0.0f, 0.0f, false);
}

void FocusTest::on_FocusTest_accepted()
{
    if (!m_device)
        return;
    // Saved in internal units, so a later change of display units does not alter the stored test.
    m_device->SetFloat("FocusTest_StartZ", FromDisplayDistance(float(ui->sbStart->value())));
    m_device->SetFloat("FocusTest_EndZ", FromDisplayDistance(float(ui->sbEnd->value())));
    m_device->SetFloat("FocusTest_Speed", FromDisplaySpeed(float(ui->sbSpeed->value())));
    m_device->SetFloat("FocusTest_MinPower", float(ui->sbMinPower->value()));
    m_device->SetFloat("FocusTest_MaxPower", float(ui->sbMaxPower->value()));
    m_device->SetInt("FocusTest_Steps", ui->sbSteps->value());
    m_device->SetBool("FocusTest_HPLaser", ui->cbHighPowerLaser->isChecked());
}
