/*
 * Changes one field of a layer or of one of its passes, chosen by a numeric id. Every constructor
 * stores the new value, lets begin settle the pass and check the id's kind, reads the old value
 * and then calls redo. Redo and undo both go through write, which finds the field by the same id
 * tables as read and sends the change events. A new id has to be entered consistently in
 * valueKind, the matching field table, the names and, for a layer member, isLayerField.
 */
#include "UndoChangeCutSetting.h"

#include "DebugLog.h"
#include "CutSetting.h"
#include "LaserEvent.h"

#include <QCoreApplication>
#include <QDebug>

#include <cmath>
#include <limits>

namespace {

struct FieldName
{
    int id;
    const char *text;
};

// Step names by field id, with gaps in the numbering, so name() searches for the id instead of
// indexing. The texts are only marked here for translation and looked up later, which works
// because both places use the context QObject.
const FieldName fieldNames[] = {
    {0, QT_TRANSLATE_NOOP("QObject", "Set cut type")},
    {1, QT_TRANSLATE_NOOP("QObject", "Set cut name")},
    {2, QT_TRANSLATE_NOOP("QObject", "Set cut min power")},
    {3, QT_TRANSLATE_NOOP("QObject", "Set cut max power")},
    {4, QT_TRANSLATE_NOOP("QObject", "Set cut default power")},
    {5, QT_TRANSLATE_NOOP("QObject", "Set cut min power 2")},
    {6, QT_TRANSLATE_NOOP("QObject", "Set cut max power 2")},
    {7, QT_TRANSLATE_NOOP("QObject", "Set cut default power 2")},
    {8, QT_TRANSLATE_NOOP("QObject", "Set cut speed")},
    {9, QT_TRANSLATE_NOOP("QObject", "Set cut default speed")},
    {10, QT_TRANSLATE_NOOP("QObject", "Set cut kerf offset")},
    {11, QT_TRANSLATE_NOOP("QObject", "Set cut Z Offset")},
    {12, QT_TRANSLATE_NOOP("QObject", "Set cut U Offset")},
    {13, QT_TRANSLATE_NOOP("QObject", "Set over-cut distance")},
    {14, QT_TRANSLATE_NOOP("QObject", "Set scan optimization")},
    {15, QT_TRANSLATE_NOOP("QObject", "Set cut repeat count")},
    {16, QT_TRANSLATE_NOOP("QObject", "Set cut frame flag")},
    {17, QT_TRANSLATE_NOOP("QObject", "Set cut output flag")},
    {18, QT_TRANSLATE_NOOP("QObject", "Set cut hide flag")},
    {19, QT_TRANSLATE_NOOP("QObject", "Set cut run blower flag")},
    {20, QT_TRANSLATE_NOOP("QObject", "Set cut automatic blower flag")},
    {21, QT_TRANSLATE_NOOP("QObject", "Set cut bidirectional flag")},
    {22, QT_TRANSLATE_NOOP("QObject", "Set cut cross-hatch flag")},
    {24, QT_TRANSLATE_NOOP("QObject", "Set cut overscan percentage")},
    {25, QT_TRANSLATE_NOOP("QObject", "Set cut dot width")},
    {26, QT_TRANSLATE_NOOP("QObject", "Set cut dot correction")},
    {28, QT_TRANSLATE_NOOP("QObject", "Set cut flood-fill flag")},
    {29, QT_TRANSLATE_NOOP("QObject", "Set enable laser 1 flag")},
    {30, QT_TRANSLATE_NOOP("QObject", "Set enable laser 2 flag")},
    {31, QT_TRANSLATE_NOOP("QObject", "Set cut passes")},
    {32, QT_TRANSLATE_NOOP("QObject", "Set cut z-move per pass")},
    {33, QT_TRANSLATE_NOOP("QObject", "Set cut angle per pass")},
    {34, QT_TRANSLATE_NOOP("QObject", "Set auto-rotate flag")},
    {35, QT_TRANSLATE_NOOP("QObject", "Set scan interval")},
    {36, QT_TRANSLATE_NOOP("QObject", "Set scan angle")},
    {37, QT_TRANSLATE_NOOP("QObject", "Set scan negative flag")},
    {38, QT_TRANSLATE_NOOP("QObject", "Set scan pass-through flag")},
    {39, QT_TRANSLATE_NOOP("QObject", "Set scan mode")},
    {40, QT_TRANSLATE_NOOP("QObject", "Set scan DPI")},
    {41, QT_TRANSLATE_NOOP("QObject", "Set Lead-In")},
    {42, QT_TRANSLATE_NOOP("QObject", "Set Lead-Out")},
    {43, QT_TRANSLATE_NOOP("QObject", "Set Lead Angle")},
    {44, QT_TRANSLATE_NOOP("QObject", "Set Lead Length")},
    {45, QT_TRANSLATE_NOOP("QObject", "Set Lead Style")},
    {52, QT_TRANSLATE_NOOP("QObject", "Set Frequency")},
    {53, QT_TRANSLATE_NOOP("QObject", "Set Q-Pulse Width")},
};

// A frequency carried as a float goes back to the pass's integer by truncation; values beyond
// the integer range are held at its ends rather than left undefined.
int truncatedFrequency(float f)
{
    // NaN fails both comparisons below, so it has to be caught before the cast, which is undefined
    // for it.
    if (std::isnan(f))
        return 0;
    // As a float the largest int rounds up to 2147483648, so >= already catches the first value
    // that does not fit; the next smaller float, 2147483520, still converts.
    if (f >= float(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (f <= float(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(f);
}

// Returns a writable pointer into c or s, or null for an id of another kind; read and write rely
// on the null to go on to the next table. The pointer holds only as long as the layer and its pass
// list stay in place.
int *intField(CutSetting &c, SubLayer &s, int id)
{
    switch (id) {
    case 0: return &s.type;
    case 14: return &s.scanOpt;
    case 15: return &c.globalRepeat;
    case 31: return &s.numPasses;
    case 39: return &c.ditherMode;
    case 45: return &s.leadStyle;
    default: return nullptr;
    }
}

// Id 52 is missing although its kind is float: the frequency is stored as an integer, so there is
// no float to point at and the callers convert it themselves.
float *floatField(CutSetting &c, SubLayer &s, int id)
{
    switch (id) {
    case 2: return &s.minPower;
    case 3: return &s.maxPower;
    case 5: return &s.minPower2;
    case 6: return &s.maxPower2;
    case 8: return &s.speed;
    case 10: return &s.kerf;
    case 11: return &s.zOffset;
    case 12: return &s.uOffset;
    case 13: return &s.overcut;
    case 24: return &s.overscanPercent;
    case 25: return &s.dotWidth;
    case 32: return &s.zPerPass;
    case 33: return &s.anglePerPass;
    case 35: return &s.interval;
    case 36: return &s.angle;
    case 40: return &c.dpi;
    case 43: return &s.leadAngle;
    case 44: return &s.leadLength;
    case 53: return &s.QPulseWidth;
    default: return nullptr;
    }
}

// An id belongs to at most one of the three tables, so the order in which they are tried makes no
// difference.
bool *boolField(CutSetting &c, SubLayer &s, int id)
{
    switch (id) {
    case 4: return &s.defaultPower1;
    case 7: return &s.defaultPower2;
    case 9: return &s.defaultSpeed;
    case 16: return &c.frame;
    case 17: return &c.doOutput;
    case 18: return &c.hide;
    case 19: return &s.runBlower;
    case 20: return &s.autoBlower;
    case 21: return &s.bidir;
    case 22: return &s.crossHatch;
    case 23: return &s.overscan;
    case 26: return &s.useDotCorrection;
    case 28: return &s.floodFill;
    case 29: return &s.enableLaser1;
    case 30: return &s.enableLaser2;
    case 34: return &s.autoRotate;
    case 37: return &c.negative;
    case 38: return &c.passThrough;
    case 41: return &s.leadIn;
    case 42: return &s.leadOut;
    case 51: return &c.usePen;
    default: return nullptr;
    }
}

} // namespace

// Has to agree with the field tables: matching dereferences the table's result for the kind given
// here, so an id listed here but absent from its table would dereference null. Id 52 is the
// exception and is handled apart.
UndoChangeCutSetting::ValueKind UndoChangeCutSetting::valueKind(int id)
{
    switch (id) {
    case 1: case 54:
        return Kind_Text;
    case 0: case 14: case 15: case 31: case 39: case 45:
        return Kind_Int;
    case 2: case 3: case 5: case 6: case 8: case 10: case 11: case 12: case 13: case 24:
    case 25: case 32: case 33: case 35: case 36: case 40: case 43: case 44: case 52: case 53:
        return Kind_Float;
    case 4: case 7: case 9: case 16: case 17: case 18: case 19: case 20: case 21: case 22:
    case 23: case 26: case 28: case 29: case 30: case 34: case 37: case 38: case 41: case 42:
    case 51:
        return Kind_Bool;
    default:
        return Kind_None;
    }
}

UndoChangeCutSetting *UndoChangeCutSetting::matching(CutSetting *setting, const CutSetting &source, int fieldId)
{
    // The field tables hand out writable pointers; a copy keeps source untouched.
    CutSetting c(source);
    // Pass fields are taken from the first pass, so source needs at least one.
    SubLayer &s = c.subLayers[0];
    switch (valueKind(fieldId)) {
    case Kind_Text:
        return new UndoChangeCutSetting(setting, fieldId, fieldId == 1 ? c.name : c.LinkPath, 0);
    case Kind_Int:
        // The type of the dereferenced field selects the constructor overload, and with it the
        // kind that begin checks.
        return new UndoChangeCutSetting(setting, fieldId, *intField(c, s, fieldId), 0);
    case Kind_Float:
        return new UndoChangeCutSetting(setting, fieldId,
                                        fieldId == 52 ? float(s.frequency) : *floatField(c, s, fieldId), 0);
    case Kind_Bool:
        return new UndoChangeCutSetting(setting, fieldId, *boolField(c, s, fieldId), 0);
    default:
        return nullptr;
    }
}

// Lists exactly the ids whose fields sit in CutSetting; for these the pass index has no effect on
// what is read or written.
bool UndoChangeCutSetting::isLayerField(int id)
{
    switch (id) {
    case 1: case 15: case 16: case 17: case 18: case 37: case 38: case 39: case 40: case 51:
    case 54:
        return true;
    default:
        return false;
    }
}

UndoChangeCutSetting::UndoChangeCutSetting(CutSetting *setting, int fieldId,
                                           const QString &value, int subLayer)
    : m_setting(setting), m_fieldId(fieldId), m_subLayer(subLayer), m_newText(value)
{
    // Order matters: begin settles the pass index that read uses, and read has to run before redo
    // overwrites the field. When begin fails, redo returns without a change.
    if (begin(Kind_Text, "string"))
        read(&m_old, &m_oldText);
    redo();
}

UndoChangeCutSetting::UndoChangeCutSetting(CutSetting *setting, int fieldId, int value,
                                           int subLayer)
    : m_setting(setting), m_fieldId(fieldId), m_subLayer(subLayer)
{
    // Only this union member is set. An id of another kind is refused by begin, so write picks the
    // same member later.
    m_new.i = value;
    if (begin(Kind_Int, "int"))
        read(&m_old, &m_oldText);
    redo();
}

UndoChangeCutSetting::UndoChangeCutSetting(CutSetting *setting, int fieldId, float value,
                                           int subLayer)
    : m_setting(setting), m_fieldId(fieldId), m_subLayer(subLayer)
{
    m_new.f = value;
    if (begin(Kind_Float, "float"))
        read(&m_old, &m_oldText);
    redo();
}

UndoChangeCutSetting::UndoChangeCutSetting(CutSetting *setting, int fieldId, bool value,
                                           int subLayer)
    : m_setting(setting), m_fieldId(fieldId), m_subLayer(subLayer)
{
    m_new.b = value;
    if (begin(Kind_Bool, "bool"))
        read(&m_old, &m_oldText);
    redo();
}

// A null setting fails first, since the rest reads it. The valid flag is set only here, and a step
// that lacks it never writes to the layer.
bool UndoChangeCutSetting::begin(ValueKind constructorKind, const char *kindName)
{
    if (!m_setting)
        return false;
    settleSubLayer();
    if (valueKind(m_fieldId) != constructorKind) {
        if (DebugLogging())
            qDebug().noquote() << QStringLiteral("UndoCutSetting constructor invalid %1 of type")
                                          .arg(QLatin1String(kindName))
                               << m_fieldId;
        return false;
    }
    m_valid = true;
    return true;
}

void UndoChangeCutSetting::settleSubLayer()
{
    const int count = m_setting->subLayers.size();
    // With 2 passes, indices 0 and 1 are kept while -1 or 2 falls back to 0.
    if (m_subLayer >= 0 && m_subLayer < count)
        return;
    if (DebugLogging())
        qDebug().noquote() << QStringLiteral("Sub layer %1 specified, but max is %2")
                                      .arg(m_subLayer)
                                      .arg(count - 1);
    m_subLayer = 0;
}

// Fills only the output that fits the id, text for 1 and 54 and value for the others; the other
// one stays as it was.
void UndoChangeCutSetting::read(Slot *value, QString *text) const
{
    CutSetting &c = *m_setting;
    SubLayer &s = c.subLayers[m_subLayer];
    if (m_fieldId == 1)
        *text = c.name;
    else if (m_fieldId == 54)
        *text = c.LinkPath;
    else if (m_fieldId == 52)
        value->f = float(s.frequency);
    else if (int *i = intField(c, s, m_fieldId))
        value->i = *i;
    else if (float *f = floatField(c, s, m_fieldId))
        value->f = *f;
    else if (bool *b = boolField(c, s, m_fieldId))
        value->b = *b;
}

// Looks the field up anew on each call instead of keeping a pointer, since the pass list can
// change between steps.
void UndoChangeCutSetting::write(const Slot &value, const QString &text)
{
    CutSetting &c = *m_setting;
    SubLayer &s = c.subLayers[m_subLayer];
    if (m_fieldId == 1) {
        c.name = text;
    } else if (m_fieldId == 54) {
        c.LinkPath = text;
        // Set on undo as well, since going back to the former link is a change too.
        c.linkChanged = true;
    } else if (m_fieldId == 52) {
        // The fraction is dropped: 20000.7 is stored as 20000.
        s.frequency = truncatedFrequency(value.f);
    } else if (int *i = intField(c, s, m_fieldId)) {
        *i = value.i;
    } else if (float *f = floatField(c, s, m_fieldId)) {
        *f = value.f;
    } else if (bool *b = boolField(c, s, m_fieldId)) {
        *b = value.b;
    }
    SendLaserEvent(LE_DocumentModified);
    SendLaserEvent(LE_CutSettingChanged, m_setting);
    if (valueKind(m_fieldId) == Kind_Text)
        SendLaserEvent(LE_LayersChanged);
}

QString UndoChangeCutSetting::name() const
{
    // The wording follows the new value, also after an undo: an empty text means the step removes
    // the link.
    if (m_fieldId == 54) {
        return m_newText.isEmpty()
                ? QCoreApplication::translate("QObject", "Unlink from cut library")
                : QCoreApplication::translate("QObject", "Link with cut library");
    }
    for (const FieldName &f : fieldNames) {
        if (f.id == m_fieldId)
            return QCoreApplication::translate("QObject", f.text);
    }
    // Reached by ids without a row in the table.
    return QCoreApplication::translate("QObject", "Set cut ???");
}

void UndoChangeCutSetting::redo()
{
    // Also covers a null setting, because begin gives up before it sets the flag.
    if (!m_valid)
        return;
    // The pass count may have changed since the step was made.
    settleSubLayer();
    write(m_new, m_newText);
}

void UndoChangeCutSetting::undo()
{
    if (!m_valid)
        return;
    settleSubLayer();
    write(m_old, m_oldText);
}
