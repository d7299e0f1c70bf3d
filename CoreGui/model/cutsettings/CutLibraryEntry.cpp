#include "CutLibraryEntry.h"

#include <QCoreApplication>

CutLibraryLookup FindCutLibraryEntry = nullptr;

QString CutLibraryEntry::path() const
{
    const QString thick = (thickness == -1.0f && !noThickTitle.isEmpty())
        ? noThickTitle
        : QString::number(double(thickness), 'f', 4);
    return QStringLiteral("%1/%2/%3").arg(material, thick, description);
}

QString CutLibraryEntry::displayName(float distanceScale, const QString &unitLabel) const
{
    QString thick;
    if (thickness != -1.0f)
        thick = QString::number(double(thickness * distanceScale), 'f', 4) + unitLabel;
    else if (!noThickTitle.isEmpty())
        thick = noThickTitle;
    else
        thick = QCoreApplication::translate("CutLibraryEntry", "no thickness");
    return QStringLiteral("%1 > %2 > %3").arg(material, thick, description);
}
