/*
 * Stores the name that formatName() hands back to callers.
 */
#include "PlaceholderTranslator.h"

PlaceholderTranslator::PlaceholderTranslator(const QString &name) : name(name)
{
}
