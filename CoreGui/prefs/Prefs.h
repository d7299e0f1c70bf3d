#pragma once

#include "PrefsFontEntry.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

class DeviceProfile;
class Point2;
class Rect2;

// Outcome of reading one preferences file.
enum class PrefsReadStatus { Ok, Missing, Unreadable, Corrupt };

// The steps of a preferences save, in order. A seam called after each one lets a test stop the
// save there, as a crash would: a false return ends the save with the files as they are.
enum class PrefsSaveStep { NewFileWritten, PreviousCopyKept, FileReplaced };
using PrefsSaveSeam = bool (*)(PrefsSaveStep step);
void SetPrefsSaveSeam(PrefsSaveSeam seam);

// Every user preference of the program in one plain record; a few values are kept per device in
// the current device's Settings and only cached here.
class Prefs
{
public:
    static constexpr int MaxRecentFiles = 24;

    Prefs();
    Prefs(const Prefs &) = delete;
    Prefs &operator=(const Prefs &other);
    ~Prefs();

    // Display and basic editing.
    bool simpleMode = false;
    bool showDockWindowHelp = true;
    bool mirrorX = false; // run-time copy of the current device's flag
    bool mirrorY = false;
    int anchorH = 1;
    int anchorV = 1;
    bool lockAspect = true;
    float displayTolerance = 1.0f;
    float dragSelThreshold = 2.0f;
    bool antialiasing = true;
    bool filledView = false;
    bool reduceMotion = false;
    bool showFullSpanCursor = false;
    bool darkBackground = false;
    bool showPaletteLabels = true;
    bool invertMouseZoom = false;
    bool useGestures = false;
    bool showRotaryOnMain = false;
    bool showCylinderCorrectionOnMain = false;
    bool groupImportedShapes = false;
    bool selectImportedShapes = true;
    bool importHiddenAILayers = false;
    bool discardOutOfBoundsShapes = true;
    bool loadDefaultCutLayers = true;
    bool useSystemClipboard = true;
    bool bypassSystemDialogs = false;
    bool useExternalFileDialog = false;
    bool looseColorMatch = true;
    bool matchToolLayerColors = false;
    int nodeCursorSize = 0;
    int toolButtonSize = 2;
    float displayFontHeight = 7.0f;

    // Camera, drag handles and docking.
    bool useDefaultCameraCapture = false;
    bool useHighestCameraRes = true;
    bool colorCameraView = true;
    bool cameraRotate90 = false;
    bool showScaleHandles = true;
    bool showMoveHandles = true;
    bool showRotateHandles = true;
    bool showShearHandles = true;
    bool saveDragHandleStates = false;
    bool dockMoveAsGroup = true;
    bool dockLockInner = true;
    float dockPadding = 0.0f;
    // The web page of the nesting tool that "Nest Selected" opens.
    QString nestToolUrl = QStringLiteral("https://svgnest.com/");
    // The web addresses the help commands open and the update check reads.
    QString helpBaseUrl = QStringLiteral("https://zentrel.org/docs");
    QString updateServerUrl = QStringLiteral("https://download.zentrel.com");
    QString videoTutorialsUrl = QStringLiteral("https://zentrel.org/tutorials");
    QString pdfDocumentationUrl = QStringLiteral("https://zentrel.org/downloads/documentation");
    QString supportForumUrl = QStringLiteral("https://forum.zentrel.org");
    QString umbrixCommunityUrl = QStringLiteral("https://community.umbrixlabs.com");
    QString umbrixHelpCenterUrl = QStringLiteral("https://help.umbrixlabs.com");
    QString tivaneHelpCenterUrl = QStringLiteral("https://help.tivane.com");
    QString vantrelSupportUrl = QStringLiteral("https://vantrellaser.com/contact");
    QString ondrellSupportUrl = QStringLiteral("https://ondrelllaser.com/support");

    // Import and export, text defaults and output tolerance.
    int dxfUnits = 0;
    bool dxfAutoDetectUnits = true;
    float dxfAutoClose = 0.01f;
    bool dxfExportArcs = true;
    bool svg96dpi = true;
    bool hpgl1000 = false;
    QString defaultFontName = QStringLiteral("Arial");
    float defaultFontHeight = 25.0f;
    float outputTolerance = 0.05f;

    // Last settings of dialogs and tools.
    int offsetDirection = 0; // 0 outward, 1 inward, 2 both
    int offsetCorners = 0;
    float offsetDistance = 5.0f;
    bool offsetOuterOnly = false;
    bool offsetSelectOutput = false;
    bool offsetDeleteOriginals = false;
    bool offsetOptimizeOutput = false;
    bool previewShowTraversals = true;
    bool previewShadeByPower = false;
    bool previewInverted = false;
    float previewRapidRate = 200.0f;
    int previewPlaySpeed = 0;
    int frameMode = 1;
    bool frameIndividually = true;
    bool frameOutsideOnly = true;
    bool frameImageBounds = false;
    float gridArrayXSpace = 5.0f;
    float gridArrayYSpace = 5.0f;
    bool gridArrayXReverse = false;
    bool gridArrayYReverse = false;
    bool gridArrayBetweenCentersX = false;
    bool gridArrayBetweenCentersY = false;
    bool gridArrayCreateVirtual = false;
    bool gridArrayXShiftByHalf = false;
    bool gridArrayYShiftByHalf = false;
    bool gridArrayRandomOrientation = false;
    int gridArrayRandomSeed = 0;
    bool gridArraySelectResults = true;
    bool gridArrayGroupResults = true;
    float radialArrayStart = 0.0f;
    float radialArrayEnd = 360.0f;
    int radialArrayNumCopies = 8;
    bool radialArrayRotateCopies = true;
    bool radialArrayUseLastAsCenter = true;
    bool radialArraySelectResults = true;
    bool radialArrayGroupResults = false;

    // Job optimisation.
    int optimizeByLayer = 0;
    int optimizeByGroup = -1;
    int optimizeByPriority = 1;
    int optimizeWhichDirection = 0;
    bool optimizeOptimizeCuts = true;
    bool showLaserPosition = false;
    bool optimizeInnerToOuter = true;
    bool optimizeCutPriority = true;
    bool optimizeByDirection = false;
    bool optimizeReduceTravel = true;
    bool optimizeHideBacklash = false;
    bool optimizeReduceDirChanges = false;
    bool optimizeOptimalEntryPoint = false;
    bool optimizeChooseCorners = false;
    bool optimizeAllowReverse = true;
    bool optimizeRemoveOverlaps = false;
    bool optimizeCutSelected = false;
    bool optimizeUseSelectedOrigin = false;
    float optimizeOverlapDist = 0.025f;
    bool saveSelectionPrefsToProject = false;
    bool saveJobOriginPrefsToProject = false;

    // Moving, jogging and behaviour.
    float controlMoveIncrement = 1.0f;
    float normalMoveIncrement = 5.0f;
    float shiftMoveIncrement = 20.0f;
    float moveJogSpeed = 100.0f;
    float moveJogZSpeed = 10.0f;
    float moveJogDistance = 10.0f;
    float supportHeight = 10.0f;
    float moveDockX = 0.0f; // run-time: last values of the Move dock's boxes
    float moveDockY = 0.0f;
    bool jogContinuous = false;
    bool deleteAfterTrace = false;
    bool playFailedTransferSound = true;
    int lastUpdateCheck = 0;
    // The program version whose release notes opened at a start; empty before any.
    QString notesShownVersion;
    int autoSaveSeconds = 120; // 0 or less: no auto-save
    bool autoCheckForUpdates = true;
    bool saveJobLog = false;
    bool ignoreStartIfMonitorOff = false;
    bool enableRTL = false;
    bool alwaysTextDlg = false;
    bool showAlarm2Helper = true;
    bool showConnectionLostHelper = true;

    // Paths and lists.
    QString lastProjectPath;
    QString lastImportPath;
    QString lastLibraryPath; // only read from old files and folded into materialLibraries
    QString lastArtLibraryPath;
    QString lastCSVPath;
    QString lastExportPath;
    QString lastExportType;
    QString lastMachineSettingsPath;
    QStringList materialLibraries;
    QStringList recentFiles; // newest first
    QStringList artLibraries;
    QStringList serialPortExcludes;
    QVector<DeviceProfile *> deviceList; // owned
    // Stored devices whose connection "Type" this program does not know: not offered, written
    // back as they were read so a save does not lose them.
    QVector<QJsonObject> unknownKindDevices;
    int defaultDevice = -1;
    QByteArray windowState;
    float windowPosX = -1.0f; // negative: never stored
    float windowPosY = -1.0f;
    float windowSizeX = -1.0f;
    float windowSizeY = -1.0f;
    bool windowIsMaximized = false;
    float previewPosX = -1.0f;
    float previewPosY = -1.0f;
    float previewSizeX = -1.0f;
    float previewSizeY = -1.0f;
    float adjustImgPosX = -1.0f;
    float adjustImgPosY = -1.0f;
    float adjustImgSizeX = -1.0f;
    float adjustImgSizeY = -1.0f;
    float boolHelpPosX = -1.0f;
    float boolHelpPosY = -1.0f;
    float measurePosX = -1.0f;
    float measurePosY = -1.0f;
    float machineSettingsPosX = -1.0f;
    float machineSettingsPosY = -1.0f;
    float machineSettingsSizeX = -1.0f;
    float machineSettingsSizeY = -1.0f;
    QString language;
    QString shxPath;
    QVector<PrefsFontEntry> fontFavorites;
    QVector<PrefsFontEntry> fontRecents;
    QVector<PrefsFontEntry> fontsHidden;
    bool fontsShowTTF = true;
    bool fontsShowSHX = true;
    bool showSystemFonts = false; // run-time
    bool fontsShowHidden = false; // run-time: off at every start
    QString calibrationAxis = QStringLiteral("X"); // run-time
    QMap<QString, double> calibrationDistances;    // run-time
    int projectSaveVersion = 1;
    bool shareImages = true; // run-time
    bool showCenterCross = false;
    bool showWin32Warning = true;
    bool showLinuxEOLWarning = true;
    bool showLockedShapesWarning = true;
    int lastBarCodeEvalType = 0;
    int lastBarCodeVarOffset = 0;
    int lastBarCodeCodeType = 58; // QR Code
    bool lastBarCodeShowText = true;
    int lastBarCodeOpt1 = -1;
    int lastBarCodeOpt2 = 0;
    int lastBarCodeOpt3 = 0;
    bool lastBarCodeProcessControlChars = false;

    // Values kept per device: read them through the accessors below, which prefer the current
    // device's Settings and cache what they find here.
    int cutOriginValue = 2;
    int alignHValue = 2;  // 0 left, 1 centre, 2 right
    int alignVValue = 0;  // 0 the edge at y + height, 1 middle, 2 the edge at y
    int unitsValue = 0;   // display-unit index
    int gridShadeValue = 224; // 255 draws no grid
    float gridSpacingValue = 10.0f;
    float gridSnapValue = 1.0f;
    float objSnapValue = 10.0f;
    bool gridSnapEnabledValue = true;
    bool objSnapEnabledValue = true;
    float clickSelToleranceValue = 3.0f;

    int alignH();
    void setAlignH(int value);
    int alignV();
    void setAlignV(int value);
    int cutOrigin();
    void setCutOrigin(int value);
    int units();
    void setUnits(int value);
    int gridShade();
    void setGridShade(int value);
    float gridSpacing();
    void setGridSpacing(float value);
    float gridSnap();
    void setGridSnapValue(float value);
    bool gridSnapEnabled();
    void setGridSnapEnabled(bool value);
    float objectSnap();
    void setObjSnap(float value);
    bool objectSnapEnabled();
    void setObjSnapEnabled(bool value);
    float clickSelectTolerance();
    void setClickSelTolerance(float value);

    // The point of r that the alignment indices pick, mirrored with the device.
    Point2 alignPoint(const Rect2 &r);
    void mirrorAlignment(int &h, int &v) const;
    void snapToGrid(Point2 &p);
    Point2 applyMirror(Point2 p) const;

    void addRecentFile(const QString &path);
    bool recentFile(int n, QString &out) const;
    // Puts a font at the front of the recent fonts (one already there keeps its place), keeps
    // three and tells the font lists to rebuild.
    void addRecentFont(const PrefsFontEntry &font);
    // The favourite and hidden lists stay sorted by name without regard to letter case; a font
    // already there is not added twice. Each change tells the font lists to rebuild.
    void addFavoriteFont(const PrefsFontEntry &font);
    void removeFavoriteFont(const PrefsFontEntry &font);
    void addHiddenFont(const PrefsFontEntry &font);
    void removeHiddenFont(const PrefsFontEntry &font);
    bool isFavoriteFont(const PrefsFontEntry &font) const;
    bool isHiddenFont(const PrefsFontEntry &font) const;

    // The device list. Deletes every profile; defaultDevice keeps its value.
    void clearDeviceList();
    // Null entries are skipped.
    static QJsonArray deviceListToJson(const QVector<DeviceProfile *> &devices);
    // New profiles the caller owns, with current device type names; empty for a value that is
    // not an array. Entries that are not objects or name no known connection kind are skipped.
    QVector<DeviceProfile *> deviceListFromJson(const QJsonValue &value) const;
    // Ten letters and digits that no profile of the device list has as its GUID.
    QString newDeviceGuid() const;
    // Appends the object's "DeviceList" with clashing GUIDs renewed and clashing display names
    // numbered; the last profile appended, null when none was.
    DeviceProfile *importDeviceList(const QJsonObject &json);
    // As importDeviceList for a device file; null for an unreadable, empty, oversized or
    // invalid one.
    DeviceProfile *importDeviceFile(const QString &path);
    DeviceProfile *importDeviceBytes(const QByteArray &content);
    // Writes {"DeviceList": [profile]} indented; false when the file could not be written.
    bool exportDeviceProfile(DeviceProfile *profile, const QString &path);

    QJsonObject &toJson(QJsonObject &out) const;
    bool fromJson(const QJsonObject &in);
    bool loadFile(const QString &path);
    // As loadFile, telling a missing file from a damaged one; `message` gets a text for the user.
    PrefsReadStatus readFile(const QString &path, QString *message = nullptr);
    // The parsing half of readFile: Ok or Corrupt.
    PrefsReadStatus readBytes(const QByteArray &bytes, QString *message = nullptr);
    // Writes "<path>.new", keeps a copy of the previous file as "<path>.old", then renames the
    // new file over the current one in one step, so "<path>" is always a whole file. On failure
    // the previous file is left as it was and `message` says why.
    bool saveFile(const QString &path, QString *message = nullptr) const;

private:
    void copyFrom(const Prefs &other);
    void readDeviceList(const QJsonValue &value);
    void foldLibraryPath();
};

// The program's one preferences record, created and deleted by the main window; null otherwise.
extern Prefs *GlobalPrefs;
