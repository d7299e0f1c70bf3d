#pragma once

#include <QList>
#include <QPair>
#include <QStringList>
#include <QString>

class CutSetting;
class SubLayer;

// Holds the values of a setting read from a file to the ranges the cut settings editors offer,
// so a project, library or preset cannot hand the job writers a power, speed or delay that no
// one could have typed. Each value moved is logged at debug level.
class CutSettingRanges
{
public:
    // Answers how many values were moved; named gets one text per field moved.
    static int hold(SubLayer &sub, QStringList *named = nullptr);
    // Also leaves the texts of the fields moved in the setting's heldOnRead.
    static int hold(CutSetting &setting);
    // One notice naming each setting's held fields, empty when none was held; takes the texts
    // out of the settings so that a notice is given once.
    static QString describeHeld(const QList<CutSetting *> &settings);
    // The same notice from named lists of texts (a library entry's name and its held fields).
    static QString describeHeld(const QList<QPair<QString, QStringList>> &held);
};
