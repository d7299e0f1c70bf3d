#include "DspTransferProgress.h"

DspTransferProgress::DspTransferProgress(QObject *parent) : QObject(parent)
{
}

void DspTransferProgress::OpenProgress(int maximum, const QString &label, bool cancellable)
{
    open = true;
    cancelled = false;
    progressMaximum = maximum;
    emit transferProgressOpened(maximum, label, cancellable);
}

void DspTransferProgress::SetProgress(int value, const QString &label)
{
    if (open)
        emit transferProgressChanged(value, label);
}

void DspTransferProgress::CloseProgress()
{
    if (!open)
        return;
    emit transferProgressChanged(progressMaximum, QString());
    open = false;
    emit transferProgressClosed();
}
