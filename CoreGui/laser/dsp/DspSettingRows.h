#pragma once

#include "MachineSetting.h"

#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QVector>

// Fills a controller settings table, row by row, in the order the settings dialog shows it.
class DspSettingRows
{
public:
    // Starts the table afresh.
    explicit DspSettingRows(QVector<MachineSetting> &rows);

    void add(const QString &name, int kind, int id, double lo = 0, double hi = 0,
             int decimals = 0, QVector<QPair<int, QString>> choices = {});
    // A number field.
    void real(const char *name, int id, double lo, double hi, int decimals = 3);

private:
    QVector<MachineSetting> &rows;
};
