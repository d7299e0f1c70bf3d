#pragma once

#include <QChar>

// The decimal point and group separator of the locale in use; the main window keeps them
// current and numeric entry fields read them when they evaluate typed text.
struct LocaleNumberSeparators
{
    QChar decimalPoint = QLatin1Char('.');
    QChar groupSeparator = QLatin1Char(',');

    static LocaleNumberSeparators &current();
};
