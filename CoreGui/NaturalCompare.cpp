/*
 * Walks both strings in step, alternating between digit runs, compared by value, and stretches of
 * other text, compared in upper case. The first difference decides; otherwise the string that ends
 * first sorts first.
 */
#include "NaturalCompare.h"

#include <QString>

namespace {

int digitRun(const QString &s, int from)
{
    int end = from;
    while (end < s.size() && s.at(end).isDigit())
        ++end;
    return end - from;
}

// A run too large for int counts as 0.
int runValue(const QString &s, int from, int length)
{
    bool ok = false;
    const int v = s.mid(from, length).toInt(&ok);
    return ok ? v : 0;
}

} // namespace

int NaturalCompare(const QString &a, const QString &b, bool localeAware)
{
    if (a == b)
        return 0;
    if (a.isEmpty())
        return b.isEmpty() ? 0 : -1;
    int j = 0; // in a
    int i = 0; // in b
    for (;;) {
        if (i >= b.size())
            return j >= a.size() ? 0 : 1;
        if (j >= a.size())
            return -1;
        if (a.at(j).isDigit() && b.at(i).isDigit()) {
            const int l = digitRun(a, j), m = digitRun(b, i);
            const int va = runValue(a, j, l), vb = runValue(b, i, m);
            if (va != vb)
                return va < vb ? -1 : 1;
            // Equal values with different leading zeros: the longer run sorts first, so "x007"
            // comes before "x07".
            if (l != m)
                return l > m ? -1 : 1;
            j += l;
            i += m;
            continue;
        }
        // The stretch ends where both strings have a digit at the same offset. The digit case
        // above has already been ruled out here, so k is at least 1 and the loop advances.
        int k = 0;
        while (j + k < a.size() && i + k < b.size()
               && !(a.at(j + k).isDigit() && b.at(i + k).isDigit()))
            ++k;
        const QString sa = a.mid(j, k).toUpper(), sb = b.mid(i, k).toUpper();
        const int r = localeAware ? QString::localeAwareCompare(sa, sb)
                                  : QString::compare(sa, sb, Qt::CaseSensitive);
        if (r != 0)
            return r;
        j += k;
        i += k;
        if (j >= a.size())
            return i >= b.size() ? 0 : -1;
    }
}
