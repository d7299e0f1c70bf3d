#include "GetTargetFilenameDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

template <typename T>
T *named(const QDialog &dialog, const char *name)
{
    return dialog.findChild<T *>(QLatin1String(name));
}

} // namespace

TEST(GetTargetFilenameDialog, FormHasItsNamedControlsAndNoContextHelp)
{
    GetTargetFilenameDialog dialog;
    EXPECT_EQ(dialog.objectName(), QStringLiteral("GetTargetFilenameDialog"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Dialog"));
    EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
    ASSERT_NE(named<QLabel>(dialog, "lblLabel"), nullptr);
    EXPECT_EQ(named<QLabel>(dialog, "lblLabel")->text(), QStringLiteral("Filename: "));
    EXPECT_EQ(named<QLabel>(dialog, "lblLabel")->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_NE(named<QLineEdit>(dialog, "leEdit"), nullptr);
    ASSERT_NE(named<QCheckBox>(dialog, "defaultOverwrite"), nullptr);
    EXPECT_EQ(named<QCheckBox>(dialog, "defaultOverwrite")->text(), QStringLiteral("Overwrite files by default"));
    ASSERT_NE(named<QDialogButtonBox>(dialog, "buttonBox"), nullptr);
    EXPECT_EQ(named<QDialogButtonBox>(dialog, "buttonBox")->standardButtons(),
              QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
}

// Set-up fills every control; the check box carries its reason whenever it cannot be changed,
// also when a dialog set up once for a controller is set up again for one that can.
TEST(GetTargetFilenameDialog, SetupFillsEveryControlAndExplainsALockedBox)
{
    const QString why = QStringLiteral("Zentrel can't check existing files in your machine's memory.");
    const struct
    {
        bool overwrite, canOverwrite;
        QString tip;
    } rows[] = {{true, false, why}, {false, false, why}, {true, true, QString()}};
    GetTargetFilenameDialog dialog;
    for (const auto &r : rows) {
        SCOPED_TRACE(testing::Message() << r.overwrite << r.canOverwrite);
        dialog.setup(QStringLiteral("Send"), QStringLiteral("Name:"), QStringLiteral("JOB1"), 8, r.overwrite,
                     r.canOverwrite);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Send"));
        EXPECT_EQ(named<QLabel>(dialog, "lblLabel")->text(), QStringLiteral("Name:"));
        EXPECT_EQ(dialog.filename(), QStringLiteral("JOB1"));
        EXPECT_EQ(dialog.nameEdit()->maxLength(), 8);
        EXPECT_EQ(dialog.nameEdit()->selectedText(), QStringLiteral("JOB1"));
        EXPECT_EQ(dialog.overwriteBox()->isChecked(), r.overwrite);
        EXPECT_EQ(dialog.overwriteBox()->isEnabled(), r.canOverwrite);
        EXPECT_EQ(dialog.overwriteBox()->toolTip(), r.tip);
    }
}

// A preset longer than the controller takes is cut by the field, and the name holds the cut text;
// OK takes the field as Latin-1 ('?' for what it lacks) and the box; Cancel keeps what set-up took.
TEST(GetTargetFilenameDialog, OkTakesTheFieldAndCancelKeepsTheSetUpName)
{
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        GetTargetFilenameDialog dialog;
        dialog.setup(QStringLiteral("Send"), QStringLiteral("Name:"), QStringLiteral("ABCDEFGHIJK"), 8, false, true);
        EXPECT_EQ(dialog.filename(), QStringLiteral("ABCDEFGH"));
        EXPECT_EQ(dialog.nameLatin1(), QByteArray("ABCDEFGH"));
        dialog.nameEdit()->setText(QString::fromUtf8("CAF\xc3\x89\xe2\x82\xac"));
        dialog.overwriteBox()->setChecked(true);
        if (ok)
            named<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
        else
            named<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Cancel)->click();
        EXPECT_EQ(dialog.filename(), ok ? QString::fromUtf8("CAF\xc3\x89\xe2\x82\xac") : QStringLiteral("ABCDEFGH"));
        EXPECT_EQ(dialog.nameLatin1(), ok ? QByteArray("CAF\xc9?") : QByteArray("ABCDEFGH"));
        EXPECT_EQ(dialog.overwrite(), ok);
    }
}
