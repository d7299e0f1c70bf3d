#include "DspTargetName.h"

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
