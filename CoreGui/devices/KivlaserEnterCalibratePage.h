#pragma once

#include <QWizardPage>

class DeviceProfile;
class QDoubleSpinBox;
class QLabel;

// The calibration wizard's values page: the numbers of the thinnest vertical and horizontal
// line; their mean becomes the profile's CalibrationZOffset when the page is left with Next.
class KivlaserEnterCalibratePage : public QWizardPage
{
    Q_OBJECT

public:
    explicit KivlaserEnterCalibratePage(QWidget *parent = nullptr);

    void initializePage() override;
    bool validatePage() override;

    // The mean of the two boxes in single precision, as it is stored.
    float computedValue() const;

    QDoubleSpinBox *vertical = nullptr;
    QDoubleSpinBox *horizontal = nullptr;
    QLabel *computed = nullptr;

private:
    DeviceProfile *m_device = nullptr;
};
