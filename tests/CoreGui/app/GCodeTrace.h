/*
 * Turns G0 and G1 lines into the distinct points they end at, in order of first visit.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QRegularExpression>
#include <QString>

// The corners a G-code trace visits, from its absolute X and Y words, each once.
inline QList<QPointF> visitedPoints(const QList<QByteArray> &lines)
{
    QList<QPointF> points;
    // Kept across lines, since a word left out means that axis stays: "G0 X1 Y2" then "G1 X5"
    // gives (1, 2) and (5, 2).
    double x = 0, y = 0;
    const QRegularExpression word(QStringLiteral("([XY])(-?[0-9.]+)"));
    for (const QByteArray &line : lines) {
        if (!line.startsWith("G0") && !line.startsWith("G1"))
            continue;
        bool moved = false;
        auto it = word.globalMatch(QString::fromLatin1(line));
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            (m.captured(1) == QLatin1String("X") ? x : y) = m.captured(2).toDouble();
            moved = true;
        }
        if (moved && !points.contains(QPointF(x, y)))
            points << QPointF(x, y);
    }
    return points;
}
