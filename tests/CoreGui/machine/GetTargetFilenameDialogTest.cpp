#include "GetTargetFilenameDialog.h"

#include <QCheckBox>
#include <QLineEdit>

#include <gtest/gtest.h>

TEST(GetTargetFilenameDialog, SetupFillsEveryControl)
{
    GetTargetFilenameDialog dialog;
    dialog.setup(QStringLiteral("Send"), QStringLiteral("Name:"), QStringLiteral("JOB1"), 8, true, false);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Send"));
    EXPECT_EQ(dialog.filename(), QStringLiteral("JOB1"));
    EXPECT_EQ(dialog.nameEdit()->maxLength(), 8);
    EXPECT_TRUE(dialog.overwrite());
    EXPECT_FALSE(dialog.overwriteBox()->isEnabled());
    EXPECT_GE(dialog.minimumWidth(), 400);

    // The edit refuses what the controller could not store.
    dialog.nameEdit()->setText(QStringLiteral("ABCDEFGHIJK"));
    EXPECT_EQ(dialog.filename(), QStringLiteral("ABCDEFGH"));
}
