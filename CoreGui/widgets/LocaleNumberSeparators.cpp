/*
 * Holds the one shared separators object, created on first use and returned by reference, so that
 * a change reaches all its readers.
 */
#include "LocaleNumberSeparators.h"

LocaleNumberSeparators &LocaleNumberSeparators::current()
{
    static LocaleNumberSeparators separators;
    return separators;
}
