#include "BackgroundWork.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

// The reporter of the innermost run on this thread.
thread_local ProgressReporter *runningReporter = nullptr;

} // namespace

bool BackgroundWork::run(const ProgressReporter::Options &options, const std::function<void(Control &)> &work)
{
    Control control;
    control.m_value = options.minimum;
    control.m_maximum = options.maximum;
    std::unique_ptr<ProgressReporter> progress = ProgressReporter::create(options);
    struct Running
    {
        ProgressReporter *outer = runningReporter;
        explicit Running(ProgressReporter *reporter) { runningReporter = reporter; }
        ~Running() { runningReporter = outer; }
    } running(progress.get());
    std::unique_ptr<QThread> thread(QThread::create([&work, &control] { work(control); }));
    QEventLoop loop;
    // Queued, so a worker that ends before the loop runs still ends it.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    int shownValue = options.minimum;
    int shownMaximum = options.maximum;
    QTimer poll;
    poll.setInterval(PollMs);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!progress)
            return;
        if (progress->wasCanceled())
            control.cancel();
        const int maximum = control.m_maximum.load();
        if (maximum != shownMaximum) {
            shownMaximum = maximum;
            progress->setMaximum(maximum);
        }
        const int value = control.m_value.load();
        if (value != shownValue) {
            shownValue = value;
            progress->setValue(value);
        }
    });
    poll.start();
    thread->start();
    // Until the reporter shows (or with none), the window takes no input: a click queued now
    // reaches it only after the work, or meets the modal progress. Once the reporter is up its
    // Cancel must be pressable.
    QTimer reporterUp;
    reporterUp.setSingleShot(true);
    bool inputAllowed = false;
    if (progress) {
        QObject::connect(&reporterUp, &QTimer::timeout, [&] {
            inputAllowed = true;
            loop.exit(1);
        });
        reporterUp.start(std::max(0, options.minimumDurationMs));
    }
    if (loop.exec(QEventLoop::ExcludeUserInputEvents) == 1 && inputAllowed && thread->isRunning())
        loop.exec();
    reporterUp.stop();
    poll.stop();
    thread->wait();
    return !control.canceled();
}

void BackgroundWork::askOnGuiThread(const std::function<void()> &ask)
{
    const auto stepBack = [&ask] {
        ProgressReporter *progress = runningReporter;
        if (progress)
            progress->hide();
        ask();
        if (progress)
            progress->show();
    };
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        stepBack();
    else
        QMetaObject::invokeMethod(app, stepBack, Qt::BlockingQueuedConnection);
}
