#pragma once

#include "ProtocolPrompter.h"

#include <QHash>
#include <QString>

// For the time a dialog repeats a protocol command: hands each message to the prompter it
// stands in for once, and gives that answer again when the same message comes back.
class ProtocolPrompter_Session : public ProtocolPrompter
{
public:
    // outer (not owned, may be null) is the prompter that asks the user.
    explicit ProtocolPrompter_Session(ProtocolPrompter *outer);

    bool ShowMessage(const QString &title, const QString &text, bool askYesNo, bool defaultYes) override;
    bool AskTargetFilename(const QString &title, const QString &label, int maxLength, QByteArray &name,
                           bool &overwrite, bool canCheckExisting) override;
    void PlaySound(const QString &url) override;

    ProtocolPrompter *const outer;

private:
    QHash<QString, bool> answers;
};
