#include "Kivlaser2CalibrateWizard.h"

#include "KivlaserEnterCalibratePage.h"
#include "KivlaserResources.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QFont>
#include <QLabel>
#include <QPixmap>
#include <QTimerEvent>
#include <QVBoxLayout>
#include <QWizardPage>

namespace {

QLabel *calibrationText(QWidget *parent, const QString &text)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPointSize(13);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

// A page with its picture above its texts.
QWizardPage *calibrationPage(const char *name, int picture, QVBoxLayout *&layout)
{
    auto *page = new QWizardPage;
    page->setObjectName(QLatin1String(name));
    layout = new QVBoxLayout(page);
    auto *image = new QLabel(page);
    image->setAlignment(Qt::AlignCenter);
    const int height = picture == 1 ? 366 : 365;
    image->setPixmap(QPixmap(QStringLiteral(":/res/kivlaser/Calibration_Lineart_%1.png").arg(picture, 2, 10, QLatin1Char('0')))
                         .scaled(745, height, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    layout->addWidget(image);
    return page;
}

} // namespace

Kivlaser2CalibrateWizard::Kivlaser2CalibrateWizard(QWidget *parent) : QWizard(parent)
{
    initKivlaserResources();
    setObjectName(QStringLiteral("Kivlaser2CalibrateWizard"));
    setWindowTitle(tr("Kivlaser2 Calibration"));
    resize(1019, 599);
    setMinimumSize(542, 566);
    setWizardStyle(QWizard::MacStyle);
    setPixmap(QWizard::BackgroundPixmap, QPixmap(QStringLiteral(":/res/kivlaser/umbrix_bulb_blur.png")));

    QVBoxLayout *layout = nullptr;
    QWizardPage *page = calibrationPage("wizardPage1", 1, layout);
    m_status = calibrationText(page, tr("Kivlaser 2 not detected. Ensure it is turned on and connected via USB."));
    m_status->setObjectName(QStringLiteral("lblConnectStatus"));
    m_status->setTextFormat(Qt::RichText);
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setMinimumHeight(20);
    layout->addWidget(m_status);
    addPage(page);

    page = calibrationPage("wizardPage2", 2, layout);
    layout->addWidget(calibrationText(page, tr("Remove the rubber aperture nozzle.")));
    addPage(page);

    page = calibrationPage("wizardPage3", 3, layout);
    layout->addWidget(calibrationText(page, tr("Choose the type of support you are using:")));
    m_support = new QComboBox(page);
    m_support->setObjectName(QStringLiteral("cbSupportHeight"));
    m_support->addItem(tr("Silicone Mats (10mm)"));
    m_support->addItem(tr("Metal Cutting Tray (26mm)"));
    layout->addWidget(m_support);
    layout->addWidget(calibrationText(page, tr("Position a FOCUS calibration card in the center of your workspace.")));
    addPage(page);

    page = calibrationPage("wizardPage4", 4, layout);
    layout->addWidget(calibrationText(page, tr("Close the lid and press the laser 'Enable' button on the right corner.")
                                                + QLatin1Char('\n') + tr("It will light up RED when enabled.")));
    addPage(page);

    m_values = new KivlaserEnterCalibratePage;
    addPage(m_values);

    page = calibrationPage("wizardPage6", 6, layout);
    layout->addWidget(calibrationText(page, tr("Re-attach the aperture nozzle.")));
    addPage(page);

    QMetaObject::connectSlotsByName(this);

    m_timer = startTimer(250, Qt::CoarseTimer);
    button(QWizard::NextButton)->setEnabled(false);
}

void Kivlaser2CalibrateWizard::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer) {
        QWizard::timerEvent(event);
        return;
    }
    if (currentId() != 0)
        return;
    switch (m_presence.tick(machinePresent && machinePresent())) {
    case KivlaserPresence::NowPresent:
        button(QWizard::NextButton)->setEnabled(true);
        m_status->setText(tr("Kivlaser detected. You are ready to start the calibration process."));
        break;
    case KivlaserPresence::NowAbsent:
        m_status->setText(tr("Kivlaser not detected. Ensure it is turned on and connected via USB."));
        button(QWizard::NextButton)->setEnabled(false);
        break;
    case KivlaserPresence::Unchanged:
        break;
    }
}

QByteArray Kivlaser2CalibrateWizard::RaiseZ(const QByteArray &text, int offset)
{
    QByteArray out;
    out.reserve(text.size() + text.size() / 16);
    const int n = text.size();
    for (int i = 0; i < n;) {
        const char c = text.at(i++);
        out.append(c);
        if (c != 'Z')
            continue;
        int end = i;
        while (end < n && text.at(end) >= '0' && text.at(end) <= '9')
            ++end;
        if (end == i)
            continue;
        // The digits of a height are few; a long run is copied as it is rather than overflow.
        if (end - i > 6) {
            out.append(text.mid(i, end - i));
        } else {
            const int value = text.mid(i, end - i).toInt();
            out.append(QByteArray::number(value == 50 ? value : value + offset));
        }
        i = end;
    }
    return out;
}

QByteArray Kivlaser2CalibrateWizard::CalibrationJob(bool metalTray)
{
    initKivlaserResources();
    QFile file(QStringLiteral(":/res/kivlaser/kivlaser2-calibration.gc"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray job = file.readAll();
    // The tray holds the card 16 mm higher than the mats.
    return metalTray ? RaiseZ(job, 16) : job;
}

void Kivlaser2CalibrateWizard::on_Kivlaser2CalibrateWizard_currentIdChanged(int id)
{
    if (id != ValuesPage)
        return;
    const QByteArray job = CalibrationJob(m_support->currentIndex() == 1);
    if (!job.isEmpty() && sendRawJob)
        sendRawJob(job, 1, false);
}

void Kivlaser2CalibrateWizard::on_sbCalibrateVertical_valueChanged(double)
{
    updateComputedValue();
}

void Kivlaser2CalibrateWizard::on_sbCalibrateHorizontal_valueChanged(double)
{
    updateComputedValue();
}

void Kivlaser2CalibrateWizard::updateComputedValue()
{
    m_values->computed->setText(tr("Computed calibration value: %1 mm").arg(double(m_values->computedValue()), 4, 'g', 1));
}
