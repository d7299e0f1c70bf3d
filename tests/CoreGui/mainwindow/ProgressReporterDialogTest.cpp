#include "ProgressReporter_Dialog.h"

#include "BackgroundWork.h"
#include "WaitFor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

TEST(ProgressReporterDialog, InstalledFactoryMakesModalDialogsWithTheOptions)
{
    EXPECT_EQ(ProgressReporter::create({}), nullptr); // nothing installed: operations run silently
    ProgressReporter::setFactory(&ProgressReporter_Dialog::make);

    ProgressReporter::Options options;
    options.label = QStringLiteral("Optimizing");
    options.maximum = 10;
    options.minimumWidth = 320;
    options.cancellable = false;
    auto reporter = ProgressReporter::create(options);
    ASSERT_NE(reporter, nullptr);
    auto *dialog = static_cast<ProgressReporter_Dialog *>(reporter.get())->dialog();
    EXPECT_EQ(dialog->labelText(), QStringLiteral("Optimizing"));
    EXPECT_EQ(dialog->maximum(), 10);
    EXPECT_GE(dialog->minimumWidth(), 320);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_FALSE(dialog->windowFlags().testFlag(Qt::WindowContextHelpButtonHint));

    reporter->setMaximum(20);
    reporter->setValue(15);
    EXPECT_EQ(dialog->maximum(), 20);
    EXPECT_EQ(dialog->value(), 15);
    EXPECT_FALSE(reporter->wasCanceled());
    dialog->cancel();
    EXPECT_TRUE(reporter->wasCanceled());
    ProgressReporter::setFactory(nullptr);
}

// Work on a worker thread (an import's line joining) gets no dialog: a widget made there is
// parented across threads. It runs without progress, as with no factory installed.
TEST(ProgressReporterDialog, NoDialogIsMadeOffTheGuiThread)
{
    ProgressReporter::setFactory(&ProgressReporter_Dialog::make);
    ProgressReporter::Options options;
    options.maximum = 10;
    bool made = true;
    std::unique_ptr<QThread> worker(QThread::create([&] { made = ProgressReporter::create(options) != nullptr; }));
    worker->start();
    worker->wait();
    EXPECT_FALSE(made);
    EXPECT_NE(ProgressReporter::create(options), nullptr) << "the GUI thread still gets its dialog";
    ProgressReporter::setFactory(nullptr);
}

TEST(ProgressReporterDialog, HiddenForAQuestionItComesBackAtItsValueKeepingTheUsersCancel)
{
    ProgressReporter::Options options;
    options.maximum = 100;
    for (bool cancelledBefore : {false, true}) {
        SCOPED_TRACE(cancelledBefore);
        ProgressReporter_Dialog reporter(options);
        QProgressDialog *dialog = reporter.dialog();
        dialog->show();
        reporter.setValue(30);
        reporter.setLabelText(QStringLiteral("Generating offset fills..."));
        EXPECT_EQ(dialog->labelText(), QStringLiteral("Generating offset fills..."));
        if (cancelledBefore)
            dialog->cancel();
        reporter.hide();
        EXPECT_FALSE(dialog->isVisible());
        // Stepping back is no cancel of its own.
        EXPECT_EQ(reporter.wasCanceled(), cancelledBefore);
        reporter.show();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(reporter.wasCanceled(), cancelledBefore);
        if (!cancelledBefore)
            EXPECT_EQ(dialog->value(), 30);
    }
}

// A question asked before the dialog has ever shown: the dialog stays away past its minimum
// duration, where it used to show itself over the question and take its clicks and keys.
TEST(ProgressReporterDialog, HiddenBeforeItShowedItStaysAwayPastItsMinimumDuration)
{
    ProgressReporter::Options options;
    options.maximum = 5000;
    options.minimumDurationMs = 100;
    ProgressReporter_Dialog reporter(options);
    QProgressDialog *dialog = reporter.dialog();
    reporter.setValue(0);
    reporter.setValue(4000);
    ASSERT_FALSE(dialog->isVisible()) << "too early for the dialog to show";
    reporter.hide();
    // Past the delay, with a coarse timer's 5 % slack.
    ASSERT_TRUE(runEventsPast(200));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->value(), 4000);
    reporter.show();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->value(), 4000);
    EXPECT_FALSE(reporter.wasCanceled());
}

// Work with no steps to count (an import, a device's start) shows a busy dialog after the half
// second it asks for, as work with steps does. Its dialog showed only at Qt's own 4 s: the delay
// asked for was set before the dialog had a value, and Qt then leaves its first timer running.
TEST(ProgressReporterDialog, ABusyDialogShowsAfterTheDelayItAsksFor)
{
    ProgressReporter::setFactory(&ProgressReporter_Dialog::make);
    ProgressReporter::Options options;
    options.label = QStringLiteral("Importing big.svg...");
    options.maximum = 0;
    options.minimumDurationMs = 500;
    options.cancellable = true;
    QElapsedTimer since;
    std::atomic<qint64> shownAt{-1};
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<QProgressDialog *>(w) && w->isVisible() && shownAt < 0)
                shownAt = since.elapsed();
    });
    watch.start();
    since.start();
    const bool finished = BackgroundWork::run(options, [&](BackgroundWork::Control &) {
        // Until the dialog is up, or long past Qt's own delay.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (shownAt < 0 && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    ProgressReporter::setFactory(nullptr);
    EXPECT_TRUE(finished);
    ASSERT_GE(shownAt.load(), 0) << "never shown";
    EXPECT_GE(shownAt.load(), 450) << "not before its delay";
    EXPECT_LT(shownAt.load(), 3000) << "Qt's own delay is 4 s";
}
