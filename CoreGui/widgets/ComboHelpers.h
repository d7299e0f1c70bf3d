#pragma once

class QComboBox;
class QString;

// Index of the first item whose display text equals text exactly (case-sensitive); -1 when none.
int FindComboData(const QComboBox *combo, const QString &text);
