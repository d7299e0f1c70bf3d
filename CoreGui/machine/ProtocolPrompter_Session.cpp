/*
 * Asks the wrapped prompter a given message once and repeats the stored answer after that; file
 * name requests and sounds are passed straight on.
 */
#include "ProtocolPrompter_Session.h"

ProtocolPrompter_Session::ProtocolPrompter_Session(ProtocolPrompter *outer) : outer(outer)
{
}

bool ProtocolPrompter_Session::ShowMessage(const QString &title, const QString &text, bool askYesNo,
                                           bool defaultYes)
{
    // The last character keeps a question apart from a notice with the same words. defaultYes is
    // left out of the key, so a repeat with another default still gets the first answer.
    const QString key = title + QLatin1Char('\n') + text + (askYesNo ? QLatin1Char('?') : QLatin1Char('.'));
    const auto known = answers.constFind(key);
    if (known != answers.constEnd())
        return known.value();
    // Nobody to ask: a question counts as declined, as without any prompter.
    const bool answer = outer ? outer->ShowMessage(title, text, askYesNo, defaultYes) : !askYesNo;
    answers.insert(key, answer);
    return answer;
}

bool ProtocolPrompter_Session::AskTargetFilename(const QString &title, const QString &label, int maxLength,
                                                 QByteArray &name, bool &overwrite, bool canCheckExisting)
{
    return outer && outer->AskTargetFilename(title, label, maxLength, name, overwrite, canCheckExisting);
}

void ProtocolPrompter_Session::PlaySound(const QString &url)
{
    if (outer)
        outer->PlaySound(url);
}
