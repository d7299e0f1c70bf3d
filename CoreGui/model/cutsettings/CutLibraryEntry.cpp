/*
 * Builds the two texts of an entry, the path that links use and the form shown to the user, and
 * rounds thicknesses to the path's four decimals. A thickness of exactly -1 counts as none in both
 * texts.
 */
#include "CutLibraryEntry.h"

#include <QCoreApplication>

CutLibraryLookup FindCutLibraryEntry = nullptr;

QString CutLibraryEntry::path() const
{
    // Without a title, -1 is filed as the number "-1.0000".
    const QString thick = (thickness == -1.0f && !noThickTitle.isEmpty())
        ? noThickTitle
        : thicknessText(thickness);
    return QStringLiteral("%1/%2/%3").arg(material, thick, description);
}

QString CutLibraryEntry::thicknessText(float thickness)
{
    const QString text = QString::number(double(thickness), 'f', 4);
    // -0.00001 rounds to "-0.0000", which reads back as a zero whose text may differ.
    return text == QLatin1String("-0.0000") ? QStringLiteral("0.0000") : text;
}

float CutLibraryEntry::normalisedThickness(float thickness)
{
    // Only NaN differs from itself; it goes back unchanged.
    if (thickness != thickness)
        return thickness;
    bool ok = false;
    // 1.23456 becomes "1.2346" and reads back as 1.2346.
    const float value = thicknessText(thickness).toFloat(&ok);
    return ok ? value + 0.0f : thickness;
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
