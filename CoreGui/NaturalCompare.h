#pragma once

class QString;

// Natural order: digit runs compare by value ("x2" before "x10"), letters ignore case.
// Returns < 0, 0 or > 0.
int NaturalCompare(const QString &a, const QString &b, bool localeAware = false);
