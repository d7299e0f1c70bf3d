#include "DspSettingRows.h"

DspSettingRows::DspSettingRows(QVector<MachineSetting> &rows) : rows(rows)
{
    rows.clear();
}

void DspSettingRows::add(const QString &name, int kind, int id, double lo, double hi,
                         int decimals, QVector<QPair<int, QString>> choices)
{
    MachineSetting s;
    s.id = id;
    s.name = name;
    s.kind = kind;
    s.minimum = lo;
    s.maximum = hi;
    s.decimals = decimals;
    s.choices = choices;
    rows.append(s);
}

void DspSettingRows::real(const char *name, int id, double lo, double hi, int decimals)
{
    add(QString::fromLatin1(name), MachineSetting::Double, id, lo, hi, decimals);
}
