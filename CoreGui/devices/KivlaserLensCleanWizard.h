#pragma once

#include "KivlaserPresence.h"

#include <QByteArray>
#include <QWizard>

#include <functional>

// Walks a Kivlaser 2 owner through cleaning the lens: the head goes to a service position and
// the laser unit is lowered and raised where the lens housing comes off and goes back on.
class KivlaserLensCleanWizard : public QWizard
{
    Q_OBJECT

public:
    explicit KivlaserLensCleanWizard(QWidget *parent = nullptr);

    // Whether the machine is there (its connection open), asked by the detection timer.
    std::function<bool()> machinePresent;
    // Starts bytes on the machine as a job (the window's sendRawJob).
    std::function<void(const QByteArray &bytes, int flag, bool upload)> sendRawJob;

    // True while the wizard closes: QWizard then cleans up every visited page, which must not
    // move the machine as Back does.
    bool closing() const { return m_closing; }
    void done(int result) override;

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    KivlaserPresence m_presence;
    bool m_closing = false;
    int m_timer = 0;
};
