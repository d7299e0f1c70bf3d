/*
 * Drives the filename prompt through its real modal dialog and checks what comes back in the
 * caller's name and overwrite variables. The prompting call blocks until the dialog closes, so
 * each such test queues its dialog action beforehand.
 */
#include "ProtocolPrompter_Dialogs.h"

#include "GetTargetFilenameDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs an action on the modal dialog once it is shown.
void whenModalShown(std::function<void(QWidget *)> action)
{
    // The zero timer fires only once events are processed, here inside the dialog's own loop. It
    // queues itself again until a modal widget is active, and captures the action by copy because
    // this function has returned by then.
    QTimer::singleShot(0, [action]() {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal) {
            whenModalShown(action);
            return;
        }
        action(modal);
    });
}

} // namespace

TEST(ProtocolPrompterDialogs, AcceptedNameComesBackAsLatin1WithTheOverwriteChoice)
{
    ProtocolPrompter_Dialogs prompter;
    QByteArray name("OLD");
    bool overwrite = false;
    whenModalShown([](QWidget *modal) {
        auto *dialog = qobject_cast<GetTargetFilenameDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->minimumWidth(), 400);
        dialog->nameEdit()->setText(QString::fromUtf8("CAF\xc3\x89"));
        dialog->overwriteBox()->setChecked(true);
        dialog->accept();
    });
    ASSERT_TRUE(prompter.AskTargetFilename(QStringLiteral("Store"), QStringLiteral("Name"), 16, name,
                                           overwrite, true));
    // The typed É is two bytes in UTF-8 (C3 89) but one in Latin-1 (C9), so four bytes come back.
    EXPECT_EQ(name, QByteArray("CAF\xc9"));
    EXPECT_TRUE(overwrite);
}

TEST(ProtocolPrompterDialogs, CancelLeavesNameAndOverwriteUntouched)
{
    ProtocolPrompter_Dialogs prompter;
    QByteArray name("KEEP");
    bool overwrite = true;
    whenModalShown([](QWidget *modal) {
        // Both fields are changed before rejecting, so unchanged results prove the edits were
        // dropped.
        if (auto *dialog = qobject_cast<GetTargetFilenameDialog *>(modal)) {
            dialog->nameEdit()->setText(QStringLiteral("OTHER"));
            dialog->overwriteBox()->setChecked(false);
        }
        static_cast<QDialog *>(modal)->reject();
    });
    EXPECT_FALSE(prompter.AskTargetFilename(QStringLiteral("Store"), QStringLiteral("Name"), 16, name,
                                            overwrite, true));
    EXPECT_EQ(name, QByteArray("KEEP"));
    EXPECT_TRUE(overwrite);
}

TEST(ProtocolPrompterDialogs, UninstallsItselfWhenDestroyed)
{
    {
        // The inner scope destroys the prompter before the last check.
        ProtocolPrompter_Dialogs prompter;
        ProtocolPrompter::Install(&prompter);
        EXPECT_EQ(ProtocolPrompter::Current(), &prompter);
    }
    EXPECT_EQ(ProtocolPrompter::Current(), nullptr);
}
