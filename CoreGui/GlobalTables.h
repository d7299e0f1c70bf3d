#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>

// Program-wide constants and tables built before main, for subjects whose own module does not
// hold them. Nothing here needs an application object.

// Check boxes and group-box marks drawn as on/off switches; coloured dock titles.
extern const QString SwitchStyleSheet;
// The hot-key entry field with and without focus.
extern const QString KeyEditFocusStyleSheet;
extern const QString KeyEditStyleSheet;

extern const double Pi;

// Character classes of the generic G-code command templates.
extern const QString TemplateLetters;
extern const QString TemplateCommandCharacters;
extern const QString TemplateVariableCharacters;

// Keys of a settings-bundle action copied as text and as integers.
extern const QStringList ActionTextKeys;
extern const QStringList ActionNumberKeys;

extern const QString ProfileDefaultIcon;
extern const QString ProfileDefaultKey;
// Translated when the table is built, before any translator exists: stays "Default".
extern const QString ProfileDefaultName;
extern const QString ProfileShowAtStartKey;

extern const std::array<QString, 7> CutTypeNames;
// The keyword of a cut type; empty for type 3 and for unknown types.
QString CutTypeKeyword(int cutType);

// Pen dash patterns of the canvas, in line widths.
extern const std::array<QVector<double>, 5> CanvasDashPatterns;

struct CursorTableRow
{
    int id;
    const char *picture; // null: no picture, the row is skipped
    int hotSpotX;
    int hotSpotY;
};
inline constexpr int CursorSlots = 17;
extern const std::array<CursorTableRow, 16> CursorTable;

struct CameraModel
{
    QString label;
    float aspect;
    float viewFactor;
    QString productPage;
};
extern const std::array<CameraModel, 10> CameraModels;

struct LensCalibrationPreset
{
    QString name;
    int imageWidth = 0;
    int imageHeight = 0;
    QString resourcePath;
    bool flag = false;
};
// Empty at start; the lens calibration wizard fills it when it opens.
extern std::array<LensCalibrationPreset, 14> LensCalibrationPresets;

extern const QMap<int, QString> LaserSourceNames;
extern const QMap<int, bool> LaserSourceOffered;
extern const QMap<int, QString> LaserKindNames;
// The offered sources in index order.
QStringList OfferedLaserSourceNames();

extern const QMap<int, int> ImportFiberTypeMap;
extern const QMap<int, int> ImportLaserTypeMap;
// A value missing from the map converts to -1.
int ConvertImportedValue(const QMap<int, int> &map, int value);

extern const QStringList TolvexConfigKeys;
extern const QStringList EzCadConfigKeys;

extern const QMap<int, QString> MaterialTestColumns;
// Translated when built, so they stay in the source language.
extern const QMap<int, QString> MaterialTestParamNames;

struct MaterialTestParam
{
    float minimum;
    float maximum;
    float step;
    int decimals;
    float defaultFirst;
    float defaultLast;
    int unitKind; // 0 speed, 1 distance, 2 frequency, 3 percent, 4 pulse width, 5 count
    bool descending;
    QString name; // filled by the generator
};
extern std::array<MaterialTestParam, 6> MaterialTestParamsPulse;
extern std::array<MaterialTestParam, 5> MaterialTestParams;

// The first three octets of ESP32 hardware addresses, lower case, also without leading zeros.
extern const std::array<const char *, 55> Esp32MacPrefixes;
bool IsEsp32Address(const QString &mac);

// The program-wide variable text settings, kept in the project file.
struct VariableTextState
{
    QString Filename;
    QVector<QStringList> rows;
    int Current = 0;
    int Start = 0;
    int End = 999;
    int Increment = 1;
    bool AutoAdvance = false;
};
extern VariableTextState VariableText;

// Set by start-up.
extern QString ProgramDisplayName;
extern QString SupportDataText;
extern QString CurrentProfileKey;
extern QString CurrentProfileName;
extern QString CurrentProfileIcon;
extern bool CurrentProfileIsDefault;
// A file the operating system asked to open, handed on to the main window.
extern QString PendingOpenFilePath;
extern QString MainWindowStatusText;
