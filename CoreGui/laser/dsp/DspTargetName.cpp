#include "DspTargetName.h"

#include "Protocol.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>

QByteArray dspProposedTargetName(const QByteArray& remembered, const QString& projectPath,
                                 int maxLength, bool upperCase, const QByteArray& untitled)
{
    QByteArray name = remembered;
    if (name.isEmpty() && !projectPath.isEmpty()) {
        QString base = QFileInfo(projectPath).completeBaseName();
        if (upperCase)
            base = base.toUpper();
        name = base.toLocal8Bit();
    }
    if (name.isEmpty() || name == untitled)
        name = QByteArrayLiteral("ZENTRELX");
    return name.left(maxLength);
}

QByteArray dspSafeTargetName(const QByteArray& name)
{
    QByteArray safe = name;
    for (char& c : safe) {
        const uint8_t b = uint8_t(c);
        if (b < 0x20 || b > 0x7E)
            c = '_';
    }
    return safe;
}

bool dspAskTargetName(const DspTargetNameQuestion& question, QByteArray& remembered,
                      const QString& projectPath, bool& overwrite, QByteArray& name)
{
    name = dspProposedTargetName(remembered, projectPath, question.maxLength,
                                 question.upperCaseProposal, question.untitled);
    if (!Protocol::AskTargetFilename(
            QCoreApplication::translate(question.context, "Enter a name for the target file"),
            QCoreApplication::translate(question.context, "Filename: ",
                                        question.labelDisambiguation),
            question.maxLength, name, overwrite, question.overwriteEnabled))
        return false;
    name = dspSafeTargetName(name.toUpper().left(question.maxLength));
    remembered = name;
    return true;
}
