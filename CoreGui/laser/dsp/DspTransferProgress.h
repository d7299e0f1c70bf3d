#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

// The progress a DSP protocol reports while it talks to its controller at length (job and file
// transfers, file lookups). The user interface draws it from the signals; one at a time.
class DspTransferProgress : public QObject
{
    Q_OBJECT

public:
    explicit DspTransferProgress(QObject *parent = nullptr);

    void OpenProgress(int maximum, const QString &label, bool cancellable = false);
    // value -1 changes only the label; an empty label changes only the value.
    void SetProgress(int value, const QString &label);
    // Shows the maximum, then closes; nothing when none is open.
    void CloseProgress();

    bool isOpen() const { return open; }
    int maximum() const { return progressMaximum; }
    // The user pressed the cancel button of a cancellable progress; opening again clears it.
    void Cancel() { cancelled = true; }
    bool wasCancelled() const { return cancelled; }

signals:
    void transferProgressOpened(int maximum, const QString &label, bool cancellable);
    void transferProgressChanged(int value, const QString &label);
    void transferProgressClosed();

private:
    bool open = false;
    bool cancelled = false;
    int progressMaximum = 0;
};
