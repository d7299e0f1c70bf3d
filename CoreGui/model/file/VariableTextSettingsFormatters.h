#pragma once

#include <QString>

class CutSetting;
class VariableTextSettings;

// The variable-text formatters that texts and bar codes evaluate through; each returns a new
// string and leaves its input alone.

// Fills %n placeholders with column n of the given row ("%%" is a percent sign). With
// dropEmptyLines an empty cell also takes one line break with it.
QString csvFieldsOf(const VariableTextSettings &settings, const QString &text, int row, bool dropEmptyLines);
// Writes value into a pattern: runs of d, h or H are the number in decimal or hexadecimal, a 0
// before a run fills with zeros, '...' is literal text.
QString serialNumberOf(const QString &pattern, int value);
// Replaces letter codes by values of a cut setting (S speed, P power, ...); C<n> and CI<n>
// switch to a vector or image layer's setting.
QString cutSettingFieldsOf(const QString &text, const CutSetting *setting);
