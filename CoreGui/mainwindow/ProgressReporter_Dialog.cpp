#include "ProgressReporter_Dialog.h"

#include "ProgramPointers.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QProgressDialog>
#include <QThread>

ProgressReporter_Dialog::ProgressReporter_Dialog(const Options &options)
    : progress(std::make_unique<QProgressDialog>(
          options.label, options.cancellable ? QObject::tr("Cancel") : QString(), options.minimum,
          options.maximum, qobject_cast<QWidget *>(CurrentMainWindow),
          Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint))
{
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(options.minimumDurationMs);
    // Starts the delay asked for: before the dialog has a value Qt keeps its own 4 s, and work
    // with no steps (a busy dialog) never sets one.
    progress->setValue(options.minimum);
    progress->setMinimumWidth(options.minimumWidth);
    progress->setAutoClose(false);
    progress->setAutoReset(false);
}

ProgressReporter_Dialog::~ProgressReporter_Dialog() = default;

void ProgressReporter_Dialog::setValue(int value)
{
    progress->setValue(value);
}

void ProgressReporter_Dialog::setMaximum(int maximum)
{
    progress->setMaximum(maximum);
}

bool ProgressReporter_Dialog::wasCanceled() const
{
    return progress->wasCanceled();
}

void ProgressReporter_Dialog::setLabelText(const QString &text)
{
    progress->setLabelText(text);
}

void ProgressReporter_Dialog::hide()
{
    // Hidden, not closed: closing a progress dialog cancels it.
    valueWhenHidden = progress->value();
    progress->hide();
    // One not shown yet still shows itself when its minimum duration ends: over the question,
    // modal to the main window the question belongs to, so it takes the question's clicks and
    // keys. A reset ends that pending show; a cancelled dialog never shows again and keeps its
    // cancel.
    if (progress->wasCanceled())
        return;
    progress->reset();
    // The bar alone keeps the value: the dialog's own setValue could show it again.
    if (auto *bar = progress->findChild<QProgressBar *>())
        bar->setValue(valueWhenHidden);
}

void ProgressReporter_Dialog::show()
{
    progress->setValue(valueWhenHidden);
    progress->show();
}

std::unique_ptr<ProgressReporter> ProgressReporter_Dialog::make(const Options &options)
{
    // A dialog is a widget: one made on a worker thread (an import's join, a job's planning)
    // would be half set up and touched unguarded. Work off the GUI thread runs without one; the
    // GUI thread that waits for it shows its own.
    const QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return nullptr;
    return std::make_unique<ProgressReporter_Dialog>(options);
}
