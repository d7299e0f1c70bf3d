/*
 * Shows one spin box for the vertical and one for the horizontal line and stores their mean in the
 * profile as CalibrationZOffset. QWizard calls initializePage on entry, which fetches the profile
 * from the owning wizard and loads the stored offset into both boxes. validatePage writes
 * computedValue back to that same profile, so it relies on initializePage having run first.
 */
#include "KivlaserEnterCalibratePage.h"

#include "DeviceProfile.h"
#include "Kivlaser2CalibrateWizard.h"

#include <QDoubleSpinBox>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

QDoubleSpinBox *calibrateBox(QWidget *parent, const char *name)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setDecimals(1);
    box->setRange(-10.0, 15.0);
    box->setValue(0.0);
    box->setAlignment(Qt::AlignCenter);
    return box;
}

} // namespace

KivlaserEnterCalibratePage::KivlaserEnterCalibratePage(QWidget *parent) : QWizardPage(parent)
{
    setObjectName(QStringLiteral("wizardPage5"));
    auto *layout = new QVBoxLayout(this);
    auto *picture = new QLabel(this);
    picture->setAlignment(Qt::AlignCenter);
    picture->setPixmap(QPixmap(QStringLiteral(":/res/kivlaser/Calibration_Lineart_05.png"))
                           .scaled(745, 365, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    layout->addWidget(picture);
    auto *text = new QLabel(tr("Choose the numbers that correspond with the thinnest lines and enter their values below:"), this);
    QFont big = text->font();
    big.setPointSize(13);
    text->setFont(big);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto *grid = new QGridLayout;
    auto *verticalLabel = new QLabel(tr("Thinnest vertical line"), this);
    auto *horizontalLabel = new QLabel(tr("Thinnest horizontal line"), this);
    verticalLabel->setFont(big);
    horizontalLabel->setFont(big);
    vertical = calibrateBox(this, "sbCalibrateVertical");
    horizontal = calibrateBox(this, "sbCalibrateHorizontal");
    grid->addWidget(verticalLabel, 0, 0);
    grid->addWidget(vertical, 0, 1);
    grid->addWidget(horizontalLabel, 1, 0);
    grid->addWidget(horizontal, 1, 1);
    layout->addLayout(grid);
    computed = new QLabel(tr("Computed calibration value:"), this);
    computed->setObjectName(QStringLiteral("lblComputedCalibration"));
    computed->setFont(big);
    layout->addWidget(computed);
}

float KivlaserEnterCalibratePage::computedValue() const
{
    return (float(vertical->value()) + float(horizontal->value())) * 0.5f;
}

void KivlaserEnterCalibratePage::initializePage()
{
    auto *owner = qobject_cast<Kivlaser2CalibrateWizard *>(wizard());
    m_device = owner ? owner->device() : nullptr;
    float offset = 0.0f;
    // Without a profile or a stored offset both boxes start at 0. Otherwise both get the same
    // value, so their mean is again the offset as the boxes show it.
    if (m_device == nullptr || !m_device->GetFloat("CalibrationZOffset", offset))
        offset = 0.0f;
    vertical->setValue(double(offset));
    horizontal->setValue(double(offset));
}

bool KivlaserEnterCalibratePage::validatePage()
{
    // Without a profile nothing is stored, yet the page can still be left.
    if (m_device != nullptr)
        m_device->SetFloat("CalibrationZOffset", computedValue());
    return true;
}
