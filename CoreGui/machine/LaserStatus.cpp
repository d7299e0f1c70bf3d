#include "LaserStatus.h"

#include "ui_LaserStatus.h"

#include <QCoreApplication>

#include <cmath>
#include <cstdlib>

namespace {

const char *const StatusContext = "CoreGui/laserstatus";

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

LaserStatus::LaserStatus(QWidget *parent) : QFrame(parent), ui(std::make_unique<Ui::LaserStatus>())
{
    ui->setupUi(this);
}

LaserStatus::~LaserStatus() = default;

QString LaserStatus::stateText(int state)
{
    switch (state) {
    case State_Disconnected:
        return QCoreApplication::translate(StatusContext, "Disconnected", "laser is not connected");
    case State_Ready:
        return QCoreApplication::translate(StatusContext, "Ready", "laser is connected and idle");
    case State_Busy:
        return QCoreApplication::translate(StatusContext, "Busy", "laser is busy or working");
    case State_Framing:
        return QCoreApplication::translate(StatusContext, "Framing", "laser is moving in a frame around the job");
    default:
        return QCoreApplication::translate(StatusContext, "Unknown", "laser status is unknown");
    }
}

void LaserStatus::setState(int state)
{
    if (state == m_shownState)
        return;
    m_state = state;
    updateStatus();
}

void LaserStatus::setProgress(float fraction)
{
    const int value = int(fraction * 1000.0f); // truncated towards zero
    if (value == m_shownProgress)
        return;
    ui->progressBar->setValue(value); // the bar ignores values outside 0 to 1000
    m_shownProgress = value;
}

void LaserStatus::setTimes(float elapsed, float remaining)
{
    const int seconds = int(std::lround(elapsed));
    if (seconds == m_shownElapsedSeconds)
        return;
    m_elapsedSeconds = seconds;
    m_remainingSeconds = int(std::lround(remaining));
    updateStatus();
}

void LaserStatus::setAutoFeed(bool on)
{
    if (on == m_autoFeed)
        return;
    m_autoFeed = on;
    updateStatus();
}

void LaserStatus::setPrintAndCut(bool on, bool scaled)
{
    if (on == m_printAndCut && scaled == m_printAndCutScaled)
        return;
    m_printAndCut = on;
    m_printAndCutScaled = scaled;
    if (on)
        m_mirrorOutput = false;
    updateStatus();
}

void LaserStatus::setMirrorOutput(bool on)
{
    if (on == m_mirrorOutput)
        return;
    m_mirrorOutput = on;
    if (on)
        m_printAndCut = false;
    updateStatus();
}

QString LaserStatus::statusText() const
{
    return ui->lblStatus->text();
}

void LaserStatus::updateStatus()
{
    ++m_rebuilds;
    const bool busy = m_state == State_Busy;
    if (busy != m_progressVisible) {
        ui->progressBar->setVisible(busy);
        m_progressVisible = busy;
    }
    QString line = stateText(m_state);
    if (m_elapsedSeconds != -1) {
        const int s = m_elapsedSeconds;
        const int h = s / 3600;
        const int m = s / 60 - 60 * h;
        if (h <= 0)
            line = QStringLiteral("%1 : %2:%3").arg(line, QString::number(m), twoDigits(s % 60));
        else
            line = QStringLiteral("%1 : %2:%3:%4").arg(line, QString::number(h), twoDigits(m), twoDigits(s % 60));
        if (m_remainingSeconds != -1) {
            const QString sign = m_remainingSeconds < 0 ? QStringLiteral("-") : QString();
            const int r = std::abs(m_remainingSeconds);
            const int rh = r / 3600;
            const int rm = r / 60 - 60 * rh;
            if (rh <= 0)
                line += QStringLiteral(" (%1%2:%3)").arg(sign, QString::number(rm), twoDigits(r % 60));
            else
                line += QStringLiteral(" (%1%2:%3:%4)").arg(sign, QString::number(rh), twoDigits(rm), twoDigits(r % 60));
        }
    } else {
        if (m_printAndCut) {
            line += QStringLiteral("    ")
                + QCoreApplication::translate(StatusContext, "(Print & Cut)", "print and cut mode is enabled");
            if (!m_printAndCutScaled)
                line += QLatin1Char(' ')
                    + QCoreApplication::translate(StatusContext, "(Unscaled)", "print and cut scaling is disabled");
        }
        if (m_mirrorOutput)
            line += QStringLiteral("    ")
                + QCoreApplication::translate(StatusContext, "(Mirror output)", "Mirrored output enabled for rotary");
    }
    if (m_autoFeed)
        line += QStringLiteral("    ")
            + QCoreApplication::translate(StatusContext, "(Auto Feed)", "automatic feed mode is enabled");
    ui->lblStatus->setText(line);
    m_shownState = m_state;
    m_shownElapsedSeconds = m_elapsedSeconds;
}
