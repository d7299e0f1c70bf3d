#pragma once

#include <QString>
#include <QVector>

// Parses "product:vendor[,product:vendor...]" (decimal) into ids (vendor << 16) | product.
// Pieces that are not two numbers below 65536 are skipped.
QVector<quint32> ParseUsbIdList(const QString &text);
