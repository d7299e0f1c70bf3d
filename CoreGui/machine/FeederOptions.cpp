/*
 * Edits the material feeder options, which are loaded from the device profile and stored on
 * acceptance to both the profile and the open project. Loading happens at the first show, when the
 * protocol also decides which controls are visible. Distances are kept in millimetres and
 * converted to the display unit on the way into the spin boxes and back on the way out. Two slots
 * keep the controls enabled according to the feeding switch and the distance type. After storing,
 * an event announces the change.
 */
#include "FeederOptions.h"
#include "ui_FeederOptions.h"

#include "DeviceProfile.h"
#include "DisplayUnitsSpinBox.h"
#include "FeederSettings.h"
#include "GlobalTables.h"
#include "LaserEvent.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "Protocol.h"

#include <QShowEvent>

#include <cmath>

namespace {

// A stored number that is not one (a hand-edited or damaged profile) shows as the default.
float feederFinite(float value, float fallback)
{
    return std::isfinite(value) ? value : fallback;
}

} // namespace

FeederOptions::FeederOptions(QWidget *parent) : QDialog(parent), ui(new Ui::FeederOptions)
{
    ui->setupUi(this);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    for (QCheckBox *box : {ui->cbEnableFeeding, ui->cbFeedFirst, ui->cbPauseAfterFeed})
        box->setStyleSheet(SwitchStyleSheet);
}

FeederOptions::~FeederOptions()
{
    delete ui;
}

void FeederOptions::showEvent(QShowEvent *ev)
{
    QDialog::showEvent(ev);
    if (!m_firstShow)
        return;
    // Loaded here rather than in the constructor, so the device and protocol must be set by the
    // first show. Showing the same dialog again keeps what its controls hold and does not read the
    // profile anew.
    loadSettings();
    m_firstShow = false;
}

void FeederOptions::loadSettings()
{
    // These are the values shown when there is no device: everything off, zero distances and the
    // first distance type.
    bool enable = false, feedFirst = false, feedPause = false;
    float delaySecs = 0.0f, manualMm = 0.0f, adjustMm = 0.0f;
    int distanceType = 0, repeatCount = 0;
    if (m_device) {
        m_device->GetBool("Feeder_Enable", enable);
        m_device->GetBool("Feeder_FeedFirst", feedFirst);
        m_device->GetBool("Feeder_FeedPause", feedPause);
        m_device->GetFloat("Feeder_FeedDelay", delaySecs);
        m_device->GetInt("Feeder_DistanceType", distanceType);
        m_device->GetFloat("Feeder_ManualDistance", manualMm);
        m_device->GetFloat("Feeder_DistanceAdjust", adjustMm);
        m_device->GetInt("Feeder_RepeatCount", repeatCount);
    }
    // Hiding a control does not clear it. Its value is still loaded below and stored on
    // acceptance, so an option this protocol lacks is carried through.
    if (m_protocol) {
        ui->cbFeedFirst->setVisible(m_protocol->SupportsFeedFirst());
        ui->cbPauseAfterFeed->setVisible(m_protocol->SupportsFeedPause());
        const bool delay = m_protocol->SupportsFeedDelay();
        ui->lblFeedDelay->setVisible(delay);
        ui->sbFeedDelay->setVisible(delay);
    }
    // Ranges go in before the values, because a spin box clamps a value to the range it has at
    // that moment. The adjustment may be negative, to shorten a feed; the distance may not.
    SetupDistanceSpinBox(ui->sbDistance, 0.0f, 5000.0f, 1.0f, 2);
    SetupDistanceSpinBox(ui->sbDistanceAdjust, -1000.0f, 1000.0f, 1.0f, 2);
    ui->sbDistance->setSuffix(DistanceUnitLabel);
    ui->sbDistanceAdjust->setSuffix(DistanceUnitLabel);
    // The controller takes no negative wait; a stored one shows, and is stored on OK, as 0.
    ui->sbFeedDelay->setRange(0.0, double(FeederSettings::MaxFeedDelaySecs));
    ui->sbRepeatCount->setRange(0, FeederSettings::MaxRepeatCount);

    ui->cbEnableFeeding->setChecked(enable);
    ui->cbFeedFirst->setChecked(feedFirst);
    ui->cbPauseAfterFeed->setChecked(feedPause);
    // A stored type outside the list shows the first one rather than none.
    ui->cbDistanceType->setCurrentIndex(distanceType >= 0 && distanceType < ui->cbDistanceType->count() ? distanceType
                                                                                                          : 0);
    ui->sbDistance->setValue(ToDisplayDistance(feederFinite(manualMm, 0.0f)));
    ui->sbDistanceAdjust->setValue(ToDisplayDistance(feederFinite(adjustMm, 0.0f)));
    ui->sbRepeatCount->setValue(repeatCount);
    ui->sbFeedDelay->setValue(double(feederFinite(delaySecs, 0.0f)));
    // Called directly because setChecked sends no signal when the state does not change: a box
    // already unchecked would leave the other controls as they were. It must follow the distance
    // type, which it reads.
    applyEnabled(enable);
}

void FeederOptions::applyEnabled(bool enabled)
{
    // The casts give the list one element type; the loop could not deduce it from a mix of widget
    // classes.
    for (QWidget *w : {static_cast<QWidget *>(ui->cbFeedFirst), static_cast<QWidget *>(ui->cbPauseAfterFeed),
                       static_cast<QWidget *>(ui->cbDistanceType), static_cast<QWidget *>(ui->sbDistanceAdjust),
                       static_cast<QWidget *>(ui->sbRepeatCount), static_cast<QWidget *>(ui->sbFeedDelay)})
        w->setEnabled(enabled);
    // The distance box needs both conditions, feeding on and the manual type. The distance type
    // slot below applies the same pair, so change the two together.
    ui->sbDistance->setEnabled(enabled && ui->cbDistanceType->currentIndex() == FeederSettings::Distance_Manual);
}

void FeederOptions::on_cbEnableFeeding_stateChanged(int arg1)
{
    applyEnabled(arg1 != 0);
}

void FeederOptions::on_cbDistanceType_currentIndexChanged(int index)
{
    ui->sbDistance->setEnabled(index == FeederSettings::Distance_Manual && ui->cbEnableFeeding->isChecked());
}

void FeederOptions::on_FeederOptions_accepted()
{
    const bool enable = ui->cbEnableFeeding->isChecked();
    const bool feedFirst = ui->cbFeedFirst->isChecked();
    const bool feedPause = ui->cbPauseAfterFeed->isChecked();
    const int distanceType = ui->cbDistanceType->currentIndex();
    // The box holds display units, while the profile and the project both take millimetres.
    const float manualMm = FromDisplayDistance(float(ui->sbDistance->value()));
    const float adjustMm = FromDisplayDistance(float(ui->sbDistanceAdjust->value()));
    const int repeatCount = ui->sbRepeatCount->value();
    const float delaySecs = float(ui->sbFeedDelay->value());
    if (m_device) {
        m_device->SetBool("Feeder_Enable", enable);
        m_device->SetBool("Feeder_FeedFirst", feedFirst);
        m_device->SetBool("Feeder_FeedPause", feedPause);
        m_device->SetFloat("Feeder_FeedDelay", delaySecs);
        m_device->SetInt("Feeder_DistanceType", distanceType);
        m_device->SetFloat("Feeder_ManualDistance", manualMm);
        m_device->SetFloat("Feeder_DistanceAdjust", adjustMm);
        m_device->SetInt("Feeder_RepeatCount", repeatCount);
    }
    // The project gets its own copy of the options, separate from the profile, and either one is
    // skipped when absent.
    if (CurrentDocument) {
        FeederSettings &f = CurrentDocument->feeder;
        f.enable = enable;
        f.feedFirst = feedFirst;
        f.feedPause = feedPause;
        // The project keeps only whether there is a delay; the device keeps the seconds.
        f.feedDelay = !(delaySecs == 0.0f);
        f.distanceType = distanceType;
        f.manualDistance = manualMm;
        f.distanceAdjust = adjustMm;
        f.repeatCount = repeatCount;
    }
    // Sent last, so that a receiver reading the project or the profile finds the new values.
    SendLaserEvent(LE_FeederChanged);
}
