/*
 * Parses named G-code templates into pieces and expands them into the bytes sent to a machine.
 * Init builds the lookup tables, SetBlocks runs each template through SplitWords and ParseWord,
 * and BuildCommand hands a parsed block to Expand, which fills in the caller's values and skips
 * what has not changed. The comment syntax has to be set before the blocks are loaded, because it
 * decides how they are split. Two pairs of flags link successive expansions: the current modes
 * follow what the templates write, the baseline modes hold what SetMode last chose. The value list
 * passed in also carries state between calls, as it remembers what was last written.
 */
#include "GCodeBlocks.h"

#include "DebugLog.h"
#include "DisplayUnits.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// ASCII letters only, since a letter starts a new word in SplitWords; an accented letter stays
// part of the word before it.
bool isLetter(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

bool isLineBreakChar(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

bool isHexDigit(QChar c)
{
    const ushort u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

// The piece text with its first "%1" replaced.
QByteArray filled(const QString &text, const QString &value)
{
    const int at = text.indexOf(QLatin1String("%1"));
    // A text without the marker goes out unchanged. Splicing touches the first "%1" alone, whereas
    // QString::arg would replace each copy of it and could pick up other numbered markers in the
    // template.
    if (at < 0)
        return text.toUtf8();
    return (text.left(at) + value + text.mid(at + 2)).toUtf8();
}

// Line and column (both 1-based) of a character of the template.
void positionOf(const QString &text, int offset, int &line, int &column)
{
    line = 1;
    int lineStart = 0;
    for (int i = 0; i < offset && i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\n')) {
            ++line;
            lineStart = i + 1;
        }
    }
    column = offset - lineStart + 1;
}

// The message must be marked with QT_TRANSLATE_NOOP in the GCodeBlocks context to be found by tr,
// and needs %1 for the line and %2 for the column.
QString located(const char *message, const QString &text, int offset)
{
    int line = 0;
    int column = 0;
    positionOf(text, offset, line, column);
    return GCodeBlocks::tr(message).arg(line).arg(column);
}

// The title and description are untranslated source texts; Init passes them through tr. Hidden
// entries are left out of blockInfo.
struct BlockEntry
{
    const char *name;
    const char *title;
    const char *description;
    bool hidden;
};

// The entries not marked hidden are the same names as in listedBlocks below, so a new block for
// the dialog belongs in both tables: here for its title and description, there for its place in
// the order.
const BlockEntry blockCatalogue[] = {
    {"home", QT_TRANSLATE_NOOP("GCodeBlocks", "Home"),
     QT_TRANSLATE_NOOP("GCodeBlocks", "Machine homing routine"), false},
    {"on_connect", QT_TRANSLATE_NOOP("GCodeBlocks", "On Connect"),
     QT_TRANSLATE_NOOP("GCodeBlocks",
                       "Commands to run when the connection to the machine is established"),
     true},
    {"focus_z", QT_TRANSLATE_NOOP("GCodeBlocks", "Focus Z"),
     QT_TRANSLATE_NOOP("GCodeBlocks", "Z axis laser focus (if applicable)."), false},
    {"start_user", QT_TRANSLATE_NOOP("GCodeBlocks", "User Start Script"),
     QT_TRANSLATE_NOOP("GCodeBlocks", "This will be inserted at the start of the job"), false},
    {"end_user", QT_TRANSLATE_NOOP("GCodeBlocks", "User End Script"),
     QT_TRANSLATE_NOOP("GCodeBlocks", "This will be inserted at the end of the job"), false},
    {"tool_on", QT_TRANSLATE_NOOP("GCodeBlocks", "Tool On"),
     QT_TRANSLATE_NOOP("GCodeBlocks", "Enable the tool"), false},
    {"tool_off", QT_TRANSLATE_NOOP("GCodeBlocks", "Tool Off"),
     QT_TRANSLATE_NOOP("GCodeBlocks", "Disable the tool"), false},
    {"tool_change", QT_TRANSLATE_NOOP("GCodeBlocks", "Tool Change"),
     QT_TRANSLATE_NOOP("GCodeBlocks", "Change current tool"), true},
    {"fire_on", QT_TRANSLATE_NOOP("GCodeBlocks", "Fire On"),
     QT_TRANSLATE_NOOP("GCodeBlocks", "Fire laser in place or while jogging"), false},
    {"fire_off", QT_TRANSLATE_NOOP("GCodeBlocks", "Fire Off"),
     QT_TRANSLATE_NOOP("GCodeBlocks", "Stop firing laser in place or after jogging"), false},
    {"air_on", QT_TRANSLATE_NOOP("GCodeBlocks", "Air On"),
     QT_TRANSLATE_NOOP("GCodeBlocks", "Turn on air assist"), false},
    {"air_off", QT_TRANSLATE_NOOP("GCodeBlocks", "Air Off"),
     QT_TRANSLATE_NOOP("GCodeBlocks", "Turn off air assist"), false},
    {"op_start", QT_TRANSLATE_NOOP("GCodeBlocks", "Layer Start"),
     QT_TRANSLATE_NOOP("GCodeBlocks", "Commands to run before each layer"), false},
    {"op_end", QT_TRANSLATE_NOOP("GCodeBlocks", "Operation End"),
     QT_TRANSLATE_NOOP("GCodeBlocks", "Commands to run after each operation"), true},
    {"pierce", QT_TRANSLATE_NOOP("GCodeBlocks", "Pierce"),
     QT_TRANSLATE_NOOP("GCodeBlocks", "Fire the laser initially without moving"), false},
    {"move_cut", QT_TRANSLATE_NOOP("GCodeBlocks", "Cut Move"),
     QT_TRANSLATE_NOOP("GCodeBlocks", "Move while cutting (typically G1)"), false},
    {"raster", QT_TRANSLATE_NOOP("GCodeBlocks", "Raster Move"),
     QT_TRANSLATE_NOOP("GCodeBlocks", "Move while engraving a raster image"), false},
    {"move_rapid", QT_TRANSLATE_NOOP("GCodeBlocks", "Rapid Move"),
     QT_TRANSLATE_NOOP("GCodeBlocks", "Move without cutting (typically G0)"), false},
    {"safe_rapid", QT_TRANSLATE_NOOP("GCodeBlocks", "Safe Rapid"),
     QT_TRANSLATE_NOOP("GCodeBlocks", "Rapid move at a safe height"), false},
    {"abort", QT_TRANSLATE_NOOP("GCodeBlocks", "Abort"),
     QT_TRANSLATE_NOOP("GCodeBlocks", "Immediate abort command"), false},
    {"pause", QT_TRANSLATE_NOOP("GCodeBlocks", "Pause"),
     QT_TRANSLATE_NOOP("GCodeBlocks", "Immediate pause command"), false},
    {"resume", QT_TRANSLATE_NOOP("GCodeBlocks", "Resume"),
     QT_TRANSLATE_NOOP("GCodeBlocks", "Resume after pause command"), false},
    {"end_cmd", QT_TRANSLATE_NOOP("GCodeBlocks", "Job End"),
     QT_TRANSLATE_NOOP("GCodeBlocks", "Job completion command, such as M2"), false},
    {"get_pos", QT_TRANSLATE_NOOP("GCodeBlocks", "Get Position"),
     QT_TRANSLATE_NOOP("GCodeBlocks", "Get position command"), false},
    {"dwell", QT_TRANSLATE_NOOP("GCodeBlocks", "Dwell"),
     QT_TRANSLATE_NOOP("GCodeBlocks", "Command to pause movement for given time"), false},
    {"probe_z", QT_TRANSLATE_NOOP("GCodeBlocks", "Probe Z Axis"),
     QT_TRANSLATE_NOOP("GCodeBlocks", "Probe Z axis with touchoff plate"), true},
    {"zero_all", QT_TRANSLATE_NOOP("GCodeBlocks", "Zero All Axis"),
     QT_TRANSLATE_NOOP("GCodeBlocks", "Zero out all axis"), true},
    {"zero_x", QT_TRANSLATE_NOOP("GCodeBlocks", "Zero X Axis"),
     QT_TRANSLATE_NOOP("GCodeBlocks", "Zero out the X axis"), true},
    {"zero_y", QT_TRANSLATE_NOOP("GCodeBlocks", "Zero Y Axis"),
     QT_TRANSLATE_NOOP("GCodeBlocks", "Zero out the Y axis"), true},
    {"zero_z", QT_TRANSLATE_NOOP("GCodeBlocks", "Zero Z Axis"),
     QT_TRANSLATE_NOOP("GCodeBlocks", "Zero out the Z axis"), true},
};

// The order in which the set-up dialog lists the editable blocks.
const char *const listedBlocks[] = {
    "home", "focus_z", "start_user", "end_user", "tool_on", "tool_off", "fire_on", "fire_off",
    "pierce", "dwell", "air_on", "air_off", "op_start", "move_cut", "raster", "move_rapid",
    "safe_rapid", "abort", "pause", "resume", "end_cmd", "get_pos",
};

} // namespace

GCodeBlocks::GCodeBlocks()
{
    Init();
}

// Rebuilds the tables from the current comment characters and can be run again, as each table is
// cleared first. Blocks parsed earlier are left as they were split, and allValid stays false until
// SetBlocks runs.
void GCodeBlocks::Init()
{
    variables.clear();
    // Names are looked up as typed, and ParseWord accepts just a to z and the underscore in them,
    // so a name with a capital or a digit could not be reached from a template.
    variables.insert(QStringLiteral("x"), GCodeVar::X);
    variables.insert(QStringLiteral("y"), GCodeVar::Y);
    variables.insert(QStringLiteral("z"), GCodeVar::Z);
    // Aliases share one id, so {r} and {rotation} read the same value and share its last-written
    // state.
    for (const char *name : {"r", "a", "u", "rot", "rotation"})
        variables.insert(QLatin1String(name), GCodeVar::Rotary);
    variables.insert(QStringLiteral("x_probe"), GCodeVar::XProbe);
    variables.insert(QStringLiteral("y_probe"), GCodeVar::YProbe);
    variables.insert(QStringLiteral("z_probe"), GCodeVar::ZProbe);
    for (const char *name : {"s", "speed", "feed", "feedrate"})
        variables.insert(QLatin1String(name), GCodeVar::Speed);
    for (const char *name : {"p", "power", "rpms", "spindlespeed"})
        variables.insert(QLatin1String(name), GCodeVar::Power);
    variables.insert(QStringLiteral("dwell"), GCodeVar::Dwell);
    variables.insert(QStringLiteral("tool"), GCodeVar::Tool);
    variables.insert(QStringLiteral("freq"), GCodeVar::Freq);
    variables.insert(QStringLiteral("qpulse"), GCodeVar::QPulse);

    // These numbers are also the kinds SetMode takes and the cases Expand switches on, so the
    // three places must agree. Keys are upper case because ParseWord converts a word before
    // looking it up.
    modeWords.clear();
    modeWords.insert(QStringLiteral("G90"), 1);
    modeWords.insert(QStringLiteral("G91"), 2);
    modeWords.insert(QStringLiteral("G21"), 3);
    modeWords.insert(QStringLiteral("G20"), 4);

    groupCloser.clear();
    groupCloser.insert(QLatin1Char('('), QLatin1Char(')'));
    groupCloser.insert(QLatin1Char('['), QLatin1Char(']'));
    groupCloser.insert(QLatin1Char('{'), QLatin1Char('}'));
    // A star or a bar closes itself. That works because SplitWords looks for the closer of an open
    // group before it looks for new openers.
    groupCloser.insert(QLatin1Char('*'), QLatin1Char('*'));
    groupCloser.insert(QLatin1Char('|'), QLatin1Char('|'));
    // An opener without a closer is not a group but a comment to the end of the line, which
    // IsLineCommentChar recognises.
    customPairActive = !commentOpen.isNull() && !commentClose.isNull();
    if (customPairActive)
        groupCloser.insert(commentOpen, commentClose);
    groupOpeners = groupCloser.keys().toVector(); // QMap keys are ascending

    blockInfo.clear();
    for (const BlockEntry &entry : blockCatalogue) {
        if (!entry.hidden)
            blockInfo.insert(QLatin1String(entry.name), qMakePair(tr(entry.title), tr(entry.description)));
    }
    blockNames.clear();
    for (const char *name : listedBlocks)
        blockNames.append(QLatin1String(name));

    // BuildCommand uses this when a block is empty: an empty raster template is written with the
    // move_cut one.
    fallback.clear();
    fallback.insert(QStringLiteral("raster"), QStringLiteral("move_cut"));

    coordinateDecimals = 3;
    powerDecimals = 1;
    allValid = false;
}

// Call this before SetBlocks, because parsed blocks are not split again. A null close makes open a
// line comment; a null open leaves the semicolon as the comment character.
void GCodeBlocks::SetSyntaxOptions(QChar open, QChar close, bool suppress)
{
    commentOpen = open;
    commentClose = close;
    suppressComments = suppress;
    Init();
}

// The keys of defaults decide which blocks exist; an override under another name is ignored. A
// block that fails to parse is recorded in errors and left out of blocks, so Block and
// BuildCommand return false for it.
void GCodeBlocks::SetBlocks(const QMap<QString, QString> &defaults,
                            const QMap<QString, QString> &overrides)
{
    blocks.clear();
    errors.clear();
    allValid = true;
    for (auto it = defaults.constBegin(); it != defaults.constEnd(); ++it) {
        // An override counts even when it is empty, which is how a block can be blanked; its
        // default text is not brought back.
        const QString text = overrides.contains(it.key()) ? overrides.value(it.key()) : it.value();
        GCodeBlock block = Parse(text);
        if (block.valid) {
            block.defaultText = it.value();
            blocks.insert(it.key(), block);
        } else {
            allValid = false;
            errors.insert(it.key(), block.error);
        }
    }
}

bool GCodeBlocks::IsLineCommentChar(QChar c) const
{
    if (c == QLatin1Char(';'))
        return true;
    return !commentOpen.isNull() && commentClose.isNull() && c == commentOpen;
}

// Cuts a template into words without losing a character: joined again, the words give the text,
// and each offset points back into it for error messages. "G0 X{x}Y5" becomes "G0 ", "X{x}" and
// "Y5", with blanks kept on the word before them. The order of the tests matters: line breaks come
// before open comments and groups, and these come before the characters that start something new.
QVector<GCodeBlocks::Word> GCodeBlocks::SplitWords(const QString &text) const
{
    QVector<Word> words;
    Word current;
    auto flush = [&]() {
        if (!current.text.isEmpty())
            words.append(current);
        current = Word();
    };
    auto begin = [&](int offset) {
        flush();
        current.offset = offset;
    };

    QChar groupClose;   // null outside a group
    bool inGroup = false;
    bool inLineComment = false;
    const int n = text.size();
    int i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (isLineBreakChar(c)) {
            // A line break ends any group or comment and takes the blanks behind it.
            inGroup = false;
            inLineComment = false;
            begin(i);
            current.text.append(c);
            ++i;
            // CR LF is one line end, so a dropped line takes all of it.
            if (c == QLatin1Char('\r') && i < n && text.at(i) == QLatin1Char('\n'))
                current.text.append(text.at(i++));
            while (i < n && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t'))) {
                current.text.append(text.at(i));
                ++i;
            }
            // Starts afresh so that what follows does not join the line break: "G0\n  X5" gives
            // "G0", "\n  " and "X5", while two breaks in a row give two words and count as two
            // lines.
            begin(i);
            continue;
        }
        if (inLineComment) {
            current.text.append(c);
            ++i;
            continue;
        }
        if (inGroup) {
            current.text.append(c);
            if (c == groupClose)
                inGroup = false;
            ++i;
            continue;
        }
        if (IsLineCommentChar(c)) {
            begin(i);
            current.text.append(c);
            inLineComment = true;
            ++i;
            continue;
        }
        if (c == QLatin1Char('\\')) {
            begin(i);
            current.text.append(c);
            ++i;
            if (i < n && text.at(i) == QLatin1Char('x')) {
                // The escape owns the next two characters, whatever they are.
                current.text.append(text.at(i));
                ++i;
                // Without this a hex digit that is a letter, such as the B in \x1B, would start a
                // word of its own.
                for (int k = 0; k < 2 && i < n; ++k, ++i)
                    current.text.append(text.at(i));
            }
            continue;
        }
        if (groupCloser.contains(c)) {
            // A brace does not start a word, because the variable belongs to the letter before it.
            // So "[F]{s}" also stays one word, with the optional letter and its value together.
            if (c != QLatin1Char('{'))
                begin(i);
            else if (current.text.isEmpty())
                current.offset = i;
            current.text.append(c);
            inGroup = true;
            groupClose = groupCloser.value(c);
            ++i;
            continue;
        }
        if (isLetter(c))
            begin(i);
        else if (current.text.isEmpty())
            current.offset = i;
        current.text.append(c);
        ++i;
    }
    flush();
    return words;
}

// Turns one word into a piece, or returns false with a message and the offset it concerns. The
// special kinds are told by their first character and return early; the rest is scanned for an
// optional letter and a variable. The word must not be empty, which SplitWords ensures.
bool GCodeBlocks::ParseWord(const QString &source, const Word &word, GCodePiece &piece,
                            QString &error, int &errorOffset) const
{
    const QString &w = word.text;
    const QChar first = w.at(0);
    piece = GCodePiece();

    // Round brackets are a comment whatever syntax is set.
    if (first == QLatin1Char('(') || IsLineCommentChar(first)
        || (customPairActive && first == commentOpen)) {
        piece.isComment = true;
        piece.text = w;
        return true;
    }
    if (isLineBreakChar(first)) {
        piece.isLineBreak = true;
        piece.text = w;
        return true;
    }
    if (first == QLatin1Char('\\') && w.size() > 1 && w.at(1) == QLatin1Char('x')) {
        // The word may have picked up blanks after the escape; they are trimmed and do not reach
        // the output. Other extra characters make it longer than four and are refused.
        const QString trimmed = w.trimmed();
        errorOffset = word.offset;
        if (trimmed.size() != 4) {
            error = located(QT_TRANSLATE_NOOP("GCodeBlocks",
                                              "Malformed hex code entry @ Line %1, Column %2"),
                            source, word.offset);
            return false;
        }
        const QString digits = trimmed.mid(2, 2);
        // The digits are tested first because toInt would also take a sign, as in "+5". For \x1B
        // the code is 27.
        bool ok = isHexDigit(digits.at(0)) && isHexDigit(digits.at(1));
        const int code = ok ? digits.toInt(&ok, 16) : 0;
        if (!ok) {
            error = located(QT_TRANSLATE_NOOP("GCodeBlocks",
                                              "Invalid hex value @ Line %1, Column %2"),
                            source, word.offset);
            return false;
        }
        piece.isHexByte = true;
        piece.hexByte = code;
        piece.text = QString(QChar(code));
        return true;
    }
    if (first == QLatin1Char('|')) {
        const int close = w.indexOf(QLatin1Char('|'), 1);
        // A missing closing bar leaves the name empty, which matches no mode and is reported as
        // invalid. The names are matched in capitals.
        const QString name = close > 0 ? w.mid(1, close - 1) : QString();
        int kind = -1;
        if (name == QLatin1String("REL"))
            kind = 0;
        else if (name == QLatin1String("ABS"))
            kind = 1;
        else if (name == QLatin1String("RESTORE"))
            kind = 2;
        if (kind < 0) {
            errorOffset = word.offset;
            error = located(QT_TRANSLATE_NOOP("GCodeBlocks",
                                              "Invalid mode specified @ Line %1, Column %2"),
                            source, word.offset);
            return false;
        }
        piece.isMode = true;
        piece.modeKind = kind;
        // What follows the closing bar is kept behind the marker, so "|REL| " becomes "%1 " and
        // Expand puts G91 or G90 in its place.
        piece.text = QStringLiteral("%1") + w.mid(close + 1);
        return true;
    }

    bool inOptional = false;
    bool inVariable = false;
    bool variableSeen = false;
    bool commandLetterSeen = false;
    int optionalOffset = word.offset;
    int variableOffset = -1;
    QString commandLetter;
    QString name;
    QString text;
    for (int k = 0; k < w.size(); ++k) {
        const QChar c = w.at(k);
        const int offset = word.offset + k;
        // Reports the character the scan stands on, while the checks after the loop point at the
        // start of the variable, the optional part or the word.
        auto fail = [&](const char *message) {
            errorOffset = offset;
            error = located(message, source, offset);
            return false;
        };
        // The square brackets are dropped and the letter is kept: "[F]{s}" is gathered as "F{s}"
        // and ends as "F%1" with the optional flag set.
        if (inOptional) {
            if (c == QLatin1Char('[') || c == QLatin1Char('{')) {
                return fail(QT_TRANSLATE_NOOP(
                    "GCodeBlocks", "Failed to close optional command @ Line %1, Column %2"));
            } else if (c == QLatin1Char(']')) {
                inOptional = false;
            } else if (isLetter(c)) {
                if (commandLetterSeen)
                    return fail(QT_TRANSLATE_NOOP(
                        "GCodeBlocks", "Commands may only be 1 character @ Line %1, Column %2"));
                commandLetterSeen = true;
                commandLetter = c;
                text.append(c);
            } else {
                return fail(QT_TRANSLATE_NOOP("GCodeBlocks",
                                              "Invalid command character @ Line %1, Column %2"));
            }
            continue;
        }
        if (inVariable) {
            const ushort u = c.unicode();
            if (c == QLatin1Char('[') || c == QLatin1Char('{')) {
                return fail(QT_TRANSLATE_NOOP("GCodeBlocks",
                                              "Failed to close variable @ Line %1, Column %2"));
            } else if (c == QLatin1Char('}')) {
                inVariable = false;
                text.append(c);
            } else if (c == QLatin1Char('_') || (u >= 'a' && u <= 'z')) {
                name.append(c);
                // A star is accepted before the name begins and is left out of the text. So
                // "X{*x}" is gathered as "X{x}", which the replacement after the loop can find.
                text.append(c);
            } else if (c == QLatin1Char('*') && !variableSeen) {
                piece.changedOnly = true;
            } else {
                return fail(QT_TRANSLATE_NOOP("GCodeBlocks",
                                              "Invalid variable character @ Line %1, Column %2"));
            }
            if (!name.isEmpty())
                variableSeen = true;
            continue;
        }
        if (c == QLatin1Char('[') || c == QLatin1Char('{')) {
            if (c == QLatin1Char('[')) {
                inOptional = true;
                piece.optional = true;
                optionalOffset = offset;
            } else {
                inVariable = true;
                if (variableOffset < 0)
                    variableOffset = offset;
                // The name is not cleared for a second brace in the same word: "{x}{y}" looks up
                // "xy" and is refused as unknown.
                variableSeen = !name.isEmpty();
                text.append(c);
            }
            continue;
        }
        text.append(c);
    }

    errorOffset = variableOffset >= 0 ? variableOffset : word.offset;
    // This comes before the checks for missing closers, so an unclosed variable with a wrong name
    // is reported as unknown.
    if (!name.isEmpty() && !variables.contains(name)) {
        error = tr("Unknown variable provided: {%1}\nPlease see the documentation for valid "
                   "variables.")
                    .arg(name);
        return false;
    }
    if (inOptional) {
        errorOffset = optionalOffset;
        error = tr("Failed to escape command: %1\nMust be end with a ]").arg(commandLetter);
        return false;
    }
    if (inVariable) {
        error = tr("Failed to escape variable: {%1\nMust end with a }").arg(name);
        return false;
    }
    piece.variableName = name;
    piece.hasVariable = !name.isEmpty();
    piece.variableId = piece.hasVariable ? variables.value(name) : GCodeVar::None;
    if (piece.hasVariable)
        text.replace(QLatin1Char('{') + name + QLatin1Char('}'), QStringLiteral("%1"));
    piece.text = text;
    // Only a plain word can be a mode word. "g90 " is trimmed and raised to G90 and gets 1, while
    // "G90.1" is not in the table and gets 0.
    if (!piece.optional && !piece.hasVariable)
        piece.modeWord = modeWords.value(text.trimmed().toUpper(), 0);
    return true;
}

// Stops at the first bad word; the pieces before it remain in the block, so callers have to look
// at valid. The text is stored in both cases.
GCodeBlock GCodeBlocks::Parse(const QString &text) const
{
    GCodeBlock block;
    block.text = text;
    const QVector<Word> words = SplitWords(text);
    for (const Word &word : words) {
        GCodePiece piece;
        QString error;
        int errorOffset = 0;
        if (!ParseWord(text, word, piece, error, errorOffset)) {
            block.valid = false;
            block.error = error;
            positionOf(text, errorOffset, block.errorLine, block.errorColumn);
            return block;
        }
        block.pieces.append(piece);
    }
    bool relOrAbs = false;
    bool restore = false;
    int line = 0;
    // Numbers the lines for Expand, which drops whole lines. A break belongs to the line it ends,
    // so it goes when that line goes.
    for (GCodePiece &piece : block.pieces) {
        piece.line = line;
        if (piece.isLineBreak)
            ++line;
        if (piece.isMode) {
            relOrAbs = relOrAbs || piece.modeKind != 2;
            restore = restore || piece.modeKind == 2;
        }
    }
    // A template that switches with |REL| or |ABS| and has no |RESTORE| gets one appended on a
    // line of its own, so the mode change does not outlast the block.
    if (relOrAbs && !restore) {
        GCodePiece back;
        back.isMode = true;
        back.modeKind = 2;
        back.text = QStringLiteral("\n%1\n");
        block.pieces.append(back);
    }
    block.valid = true;
    return block;
}

// On false, out is left as it was.
bool GCodeBlocks::Block(const QString &name, GCodeBlock &out) const
{
    auto it = blocks.constFind(name);
    if (it == blocks.constEnd())
        return false;
    out = it.value();
    return true;
}

bool GCodeBlocks::HasCommand(const QString &name) const
{
    // A block with empty text counts as no command, although Block still finds it.
    auto it = blocks.constFind(name);
    return it != blocks.constEnd() && !it->text.isEmpty();
}

// Appends the expanded block to out. A block that was not loaded gives false; the fallback is for
// one that is loaded but empty. If the fallback is not loaded either, the empty block is expanded,
// which can still write a pending mode restore.
bool GCodeBlocks::BuildCommand(const QString &name, QByteArray &out, GCodeValues &values,
                               bool immediate)
{
    auto it = blocks.constFind(name);
    if (it == blocks.constEnd())
        return false;
    if (it->pieces.isEmpty()) {
        auto other = blocks.constFind(fallback.value(name));
        if (other != blocks.constEnd())
            return Expand(other.value(), out, values, immediate);
    }
    return Expand(it.value(), out, values, immediate);
}

// Converts a value to the units and decimals written to the machine. Lengths are multiplied by
// DistanceScale; power is written as given.
QString GCodeBlocks::FormatValue(int id, float value) const
{
    const float minute = 60.0f;
    const float inch = 25.4f;
    switch (id) {
    case GCodeVar::Power:
        return FormatNumber(value, powerDecimals);
    case GCodeVar::Speed:
        // Speeds are multiplied by 60 to become a rate per minute, with one decimal fewer than
        // lengths. At these two unit settings 25.4 is written as 60; at the others, with a
        // DistanceScale of 1, 100 is written as 6000.
        if (DisplayUnitsIndex == 4 || DisplayUnitsIndex == 5)
            return FormatNumber(value * minute / inch, coordinateDecimals - 1);
        return FormatNumber(value * minute * DistanceScale, coordinateDecimals - 1);
    case GCodeVar::Dwell:
    case GCodeVar::Tool:
    case GCodeVar::Freq:
    case GCodeVar::QPulse:
        // Times, tool numbers and pulse settings are no lengths: display units leave them.
        return FormatNumber(value, coordinateDecimals);
    default:
        return FormatNumber(value * DistanceScale, coordinateDecimals);
    }
}

// Writes a block in three steps: restore the baseline modes, decide which lines to drop, then
// write the pieces. The text is gathered in a buffer and reaches out at the end, so an invalid
// block adds nothing. With immediate set, no line is dropped and variables are written even if
// unset or unchanged.
bool GCodeBlocks::Expand(const GCodeBlock &block, QByteArray &out, GCodeValues &values,
                         bool immediate)
{
    if (!block.valid) {
        if (DebugLogging())
            qDebug() << "G-code block not expanded:" << block.error;
        return false;
    }
    // The lookups below index by id, the mode tracker's among them, so the list must be long
    // enough first.
    if (values.size() < GCodeVar::Count)
        values.resize(GCodeVar::Count);

    QByteArray buffer;
    // If an earlier template wrote G91 itself while the baseline is absolute, this block begins
    // with a G90. SetMode brings both flags together, so the restore is written once.
    if (currentInches != baselineInches)
        SetMode(baselineInches ? 4 : 3, buffer, values);
    if (currentAbsolute != baselineAbsolute)
        SetMode(baselineAbsolute ? 1 : 2, buffer, values);

    // Lines whose "{*name}" values all stayed as last written are dropped.
    QMap<int, bool> keepLine;
    // Decided before anything is written, because the loop below clears forced and updates
    // lastValue. In "G1 X{*x} Y{*y}" a change of y alone keeps the whole line. Lines without a
    // starred variable have no entry and are kept.
    if (!immediate) {
        for (const GCodePiece &piece : block.pieces) {
            if (!piece.changedOnly || !piece.hasVariable || piece.variableId >= values.size())
                continue;
            const GCodeValue &v = values.at(piece.variableId);
            const bool changed = v.forced || (v.set && (!v.written || v.value != v.lastValue));
            keepLine[piece.line] = keepLine.value(piece.line, false) || changed;
        }
    }

    const GCodeValue &modeTracker = values.at(GCodeVar::AbsoluteMode);
    for (const GCodePiece &piece : block.pieces) {
        if (!keepLine.value(piece.line, true))
            continue;
        if (piece.isComment && suppressComments)
            continue;
        if (piece.hasVariable) {
            if (piece.variableId >= values.size())
                continue;
            GCodeValue &v = values[piece.variableId];
            const bool wasForced = v.forced;
            float value = 0.0f;
            // A forced value is used once: the first piece that reads it clears it, and later
            // pieces go back to the set value.
            if (v.forced) {
                value = v.forcedValue;
                v.forced = false;
                v.forcedValue = 0.0f;
            } else if (v.set) {
                value = v.value;
            }
            // A plain variable is written whenever it is set, an optional one just when it is new
            // or differs from the last. So "[F]{s}" appears on the first move and again when the
            // speed changes. The raw values are compared, so a change too small to show in the
            // printed digits still counts.
            const bool write = immediate || wasForced
                || (v.set && (!piece.optional || !v.written || value != v.lastValue));
            if (write) {
                buffer.append(filled(piece.text, FormatValue(piece.variableId, value)));
                v.lastValue = value;
                v.written = true;
            }
            continue;
        }
        if (piece.isMode) {
            const QString relative = QStringLiteral("G91");
            const QString absolute = QStringLiteral("G90");
            // An unset tracker counts as relative here and in the two branches below: |REL| then
            // writes nothing and |ABS| writes G90. None of the three changes the tracker, which is
            // how the restore still knows the mode to return to.
            if (piece.modeKind == 0) {
                if (immediate || (modeTracker.set && modeTracker.value != 0.0f))
                    buffer.append(filled(piece.text, relative));
            } else if (piece.modeKind == 1) {
                if (immediate || !modeTracker.set || modeTracker.value != 1.0f)
                    buffer.append(filled(piece.text, absolute));
            } else {
                const bool wasRelative = !modeTracker.set || modeTracker.value == 0.0f;
                buffer.append(filled(piece.text, wasRelative ? relative : absolute));
            }
            continue;
        }
        if (piece.isHexByte)
            buffer.append(char(piece.hexByte)); // one raw byte, also above 0x7f
        else
            buffer.append(piece.text.toUtf8());
        // Updates the current flags but not the baseline, so a mode word in a template holds until
        // the next expansion puts the baseline back.
        switch (piece.modeWord) {
        case 1: currentAbsolute = true; break;
        case 2: currentAbsolute = false; break;
        case 3: currentInches = false; break;
        case 4: currentInches = true; break;
        default: break;
        }
    }

    // Ends the last line so that the next command starts on its own; an empty result stays empty.
    if (!buffer.isEmpty() && !buffer.endsWith('\n') && !buffer.endsWith('\r'))
        buffer.append('\n');
    out.append(buffer);
    return true;
}

// Makes a mode the baseline and writes its command. Both flags of the pair are set, so the next
// Expand has nothing to restore. An unknown kind returns false and writes nothing.
bool GCodeBlocks::SetMode(int kind, QByteArray &out, GCodeValues &values)
{
    if (values.size() < GCodeVar::Count)
        values.resize(GCodeVar::Count);
    QByteArray command;
    GCodeValue &tracker = values[GCodeVar::AbsoluteMode];
    switch (kind) {
    case 1:
        command = "G90" + Comment(tr("Restore absolute mode"));
        currentAbsolute = baselineAbsolute = true;
        // Expand compares the tracker with exactly 1 and 0, so no other values should be stored in
        // it.
        tracker.value = 1.0f;
        tracker.set = true;
        break;
    case 2:
        command = "G91" + Comment(tr("Restore relative mode"));
        currentAbsolute = baselineAbsolute = false;
        tracker.value = 0.0f;
        tracker.set = true;
        break;
    case 3:
        command = "G21" + Comment(tr("Restore metric mode"));
        currentInches = baselineInches = false;
        coordinateDecimals = 3;
        break;
    case 4:
        command = "G20" + Comment(tr("Restore imperial mode"));
        currentInches = baselineInches = true;
        // An inch is 25.4 mm, so a third decimal would step by 0.0254 mm; the fourth brings that
        // down to 0.00254 mm.
        coordinateDecimals = 4;
        break;
    default:
        return false;
    }
    // Comment ends its line itself but returns nothing when comments are suppressed, and then the
    // line end is added here.
    if (!command.endsWith('\n'))
        command.append('\n');
    out.append(command);
    return true;
}

// Wraps the text in the comment characters and ends the line, which a line comment needs to stop.
// With round brackets set, "Hi" becomes "(Hi)" and a line feed; with nothing set, ";Hi".
QByteArray GCodeBlocks::Comment(const QByteArray &text) const
{
    if (suppressComments)
        return {};
    // Before the protocol sets its syntax the always-valid line comment is used.
    const QChar open = commentOpen.isNull() ? QLatin1Char(';') : commentOpen;
    QByteArray result = QString(open).toUtf8();
    result.append(text);
    if (!commentClose.isNull())
        result.append(QString(commentClose).toUtf8());
    result.append('\n');
    return result;
}

QByteArray GCodeBlocks::Comment(const QString &text) const
{
    return Comment(text.toUtf8());
}

float GCodeBlocks::Round(float x, bool isPower) const
{
    // Uses the decimals currently in force, so the result changes with the unit mode. Halves round
    // away from zero: at three decimals 1.23456 becomes 1.235.
    const double scale = std::pow(10.0, isPower ? powerDecimals : coordinateDecimals);
    return float(std::round(double(x) * scale) / scale);
}

void GCodeBlocks::ResetValues(GCodeValues &values)
{
    // Also clears the mode tracker and the record of what was written, so optional values are
    // written again once they are set.
    for (GCodeValue &v : values)
        v = GCodeValue();
}

// Writes the number without trailing zeros and returns its length without the terminator. The
// buffer needs 31 bytes: a sign, 19 digits, the point, 9 decimals and the null.
int GCodeBlocks::FormatNumber(float x, int decimals, char *buffer)
{
    decimals = std::clamp(decimals, 0, 9);
    if (!std::isfinite(x))
        x = 0.0f; // never write "nan" or "inf" to a controller
    // Clamp to what the integer part can hold.
    const float limit = 9.0e18f;
    x = std::clamp(x, -limit, limit);

    long long p = 1;
    for (int k = 0; k < decimals; ++k)
        p *= 10;
    long long i = (long long)x; // toward zero
    const float frac = std::fabs(x - float(i));
    long long f = std::llround(double(p) * double(frac));
    unsigned long long whole = (unsigned long long)(i < 0 ? -i : i);
    // Rounding can carry into the whole part. At three decimals 1.9996 gives 1 and 1000
    // thousandths, which becomes 2 with no fraction. At zero decimals p is 1, so 0.7 is rounded up
    // to 1 the same way.
    if (f >= p) {
        f = 0;
        ++whole;
    }

    int n = 0;
    // The sign is taken from x because the whole part of -0.5 is 0 and has lost it.
    if (x < 0.0f)
        buffer[n++] = '-';
    char digits[24];
    int d = 0;
    // Digits come out lowest first and are copied back in reverse. The test at the end of the loop
    // lets a zero still give one digit.
    do {
        digits[d++] = char('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    while (d > 0)
        buffer[n++] = digits[--d];
    if (decimals > 0 && f != 0) {
        buffer[n++] = '.';
        int remaining = decimals;
        // Stops once the rest is zero, which drops trailing zeros but keeps leading ones: 2.05 at
        // three decimals has f at 50 and writes 0, then 5.
        while (remaining > 0 && f > 0) {
            p /= 10;
            buffer[n++] = char('0' + f / p);
            f %= p;
            --remaining;
        }
    }
    buffer[n] = '\0';
    return n;
}

QString GCodeBlocks::FormatNumber(float x, int decimals)
{
    // Larger than the 31 bytes the longest number takes. The digits and the point are written by
    // hand, so the locale has no effect on them.
    char buffer[40];
    const int n = FormatNumber(x, decimals, buffer);
    return QString::fromLatin1(buffer, n);
}
