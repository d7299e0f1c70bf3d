#pragma once

#include <QObject>

// Tells when the system wakes from sleep: logind's PrepareForSleep(false) on the system bus.
// Without a system bus it never fires.
class SystemResume : public QObject
{
    Q_OBJECT
public:
    explicit SystemResume(QObject *parent = nullptr);

    // The system bus was there and the signal is subscribed.
    bool watching() const { return m_watching; }

signals:
    void resumed();

private slots:
    void prepareForSleep(bool sleeping);

private:
    bool m_watching = false;
};
