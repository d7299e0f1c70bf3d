#include "ComboHelpers.h"

#include <QComboBox>

int FindComboData(const QComboBox *combo, const QString &text)
{
    return combo->findData(text, Qt::DisplayRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
}
