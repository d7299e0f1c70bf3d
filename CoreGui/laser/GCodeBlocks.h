#pragma once

#include "GCodeBlock.h"
#include "GCodeValue.h"

#include <QByteArray>
#include <QChar>
#include <QCoreApplication>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

// The named command templates of one G-code device: parsed once, expanded with values on demand.
// Words in square brackets are modal, "{*name}" lines vanish when nothing changed, and a template
// that switches distance mode for a moment gets the job's mode restored after it.
class GCodeBlocks
{
    Q_DECLARE_TR_FUNCTIONS(GCodeBlocks)

public:
    GCodeBlocks();

    void Init();
    void SetSyntaxOptions(QChar open, QChar close, bool suppress);
    // Parses every default (or its override); names only the overrides have are ignored.
    void SetBlocks(const QMap<QString, QString> &defaults, const QMap<QString, QString> &overrides);
    GCodeBlock Parse(const QString &text) const;
    bool Block(const QString &name, GCodeBlock &out) const;
    bool HasCommand(const QString &name) const;
    bool BuildCommand(const QString &name, QByteArray &out, GCodeValues &values, bool immediate);
    bool Expand(const GCodeBlock &block, QByteArray &out, GCodeValues &values, bool immediate);
    // 1 G90, 2 G91, 3 G21, 4 G20.
    bool SetMode(int kind, QByteArray &out, GCodeValues &values);
    QByteArray Comment(const QByteArray &text) const;
    QByteArray Comment(const QString &text) const;
    float Round(float x, bool isPower) const;
    static void ResetValues(GCodeValues &values);

    // Trailing zeros and a bare point are never written; -0.0001 with 3 decimals is "-0".
    static QString FormatNumber(float x, int decimals);
    // The same characters into buffer (at least 32 bytes); answers their count.
    static int FormatNumber(float x, int decimals, char *buffer);

    int coordinateDecimals = 3;
    int powerDecimals = 1;
    QMap<QString, GCodeBlock> blocks;
    bool allValid = false;
    QMap<QString, QString> errors;
    QMap<QChar, QChar> groupCloser;
    QVector<QChar> groupOpeners;
    QMap<QString, QPair<QString, QString>> blockInfo;
    QStringList blockNames;
    QMap<QString, QString> fallback;
    QMap<QString, int> variables;
    QMap<QString, int> modeWords;
    QChar commentOpen;  // null when unset
    QChar commentClose; // null when unset
    bool customPairActive = false;
    bool suppressComments = false;
    bool currentAbsolute = true;
    bool baselineAbsolute = true;
    bool currentInches = true;
    bool baselineInches = true;

private:
    struct Word
    {
        QString text;
        int offset = 0; // in the template
    };

    QVector<Word> SplitWords(const QString &text) const;
    bool ParseWord(const QString &source, const Word &word, GCodePiece &piece, QString &error,
                   int &errorOffset) const;
    bool IsLineCommentChar(QChar c) const;
    QString FormatValue(int id, float value) const;
};
