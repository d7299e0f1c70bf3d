#include "ProgressReporter_Dialog.h"

#include <QProgressDialog>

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
