/*
 * Pins down how a Prefs record becomes a JSON object and how it is read back, including what
 * missing, mistyped and out-of-range values do. Most tests parse a small literal, pass it to
 * fromJson and check single members; the others write with toJson and compare keys and values,
 * with the layer keys taken out first. Reading also changes the global display units, so the
 * fixture puts them back after each test. The last test sends a whole record through both
 * directions.
 */
#include "Prefs.h"

#include "DeviceProfile.h"
#include "ProgramPointers.h"
#include "DisplayUnits.h"
#include "PrefsFields.h"
#include "PrefsTestSupport.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Every key a fresh record writes, with its default.
const char kDefaultsJson[] = R"({
 "SimpleMode": false, "ShowDockWindowHelp": true, "units": 0, "AlignH": 2, "AlignV": 0,
 "AnchorH": 1, "AnchorV": 1, "LockAspect": true, "NodeCursorSize": 0, "ToolButtonSize": 2,
 "DisplayFontHeight": 7.0, "GridShade": 224, "GridSpacing": 10.0, "GridSnap": 1.0, "ObjSnap": 10.0,
 "GridSnapEnabled": true, "ObjSnapEnabled": true, "Antialiasing": true, "FilledView": false,
 "ReduceMotion": false, "ShowFullSpanCursor": false, "DarkBackground": false,
 "ShowPaletteLabels": true, "InvertMouseZoom": false, "UseGestures": false,
 "UseDefaultCameraCapture": false, "UseHighestCameraRes": true, "ColorCameraView": true,
 "CameraRotate90": false, "UseSystemClipboard": true, "BypassSystemDialogs": false,
 "UseExternalFileDialog": false, "LooseColorMatch": true, "MatchToolLayerColors": false,
 "ShowRotaryOnMain": false, "ShowCylinderCorrectionOnMain": false,
 "DiscardOutOfBoundsShapes": true, "SaveDragHandleStates": false, "LoadDefaultCutLayers": true,
 "GroupImportedShapes": false, "SelectImportedShapes": true, "ImportHiddenAILayers": false,
 "DisplayTolerance": 1.0, "DragSelThreshold": 2.0, "ClickSelTolerance": 3.0,
 "OutputTolerance": 0.05, "DXFUnits": 0, "DXFAutoDetectUnits": true, "DXFAutoClose": 0.01,
 "DXFExportArcs": true, "Svg96dpi": true, "Hpgl_1000": false, "CutOrigin": 2,
 "DefaultFontName": "Arial", "DefaultFontHeight": 25.0, "OffsetDirection": 0, "OffsetCorners": 0,
 "OffsetDistance": 5.0, "OffsetOuterOnly": false, "OffsetSelectOutput": false,
 "OffsetDeleteOriginals": false, "OffsetOptimizeOutput": false, "DockMoveAsGroup": true,
 "DockLockInner": true, "DockPadding": 0.0, "GridArray_XSpace": 5.0, "GridArray_YSpace": 5.0,
 "GridArray_XReverse": false, "GridArray_YReverse": false, "GridArray_BetweenCentersX": false,
 "GridArray_BetweenCentersY": false, "GridArray_CreateVirtual": false,
 "GridArray_XShiftByHalf": false, "GridArray_YShiftByHalf": false,
 "GridArray_RandomOrientation": false, "GridArray_RandomSeed": 0, "GridArray_SelectResults": true,
 "GridArray_GroupResults": true, "RadialArral_Start": 0.0, "RadialArral_End": 360.0,
 "RadialArray_NumCopies": 8, "RadialArray_RotateCopies": true, "RadialArray_UseLastAsCenter": true,
 "RadialArray_SelectResults": true, "RadialArray_GroupResults": false,
 "PreviewShowTraversals": true, "PreviewShadeByPower": false, "PreviewInverted": false,
 "PreviewRapidRate": 200.0, "PreviewPlaySpeed": 0, "Frame_Mode": 1, "Frame_Individually": true,
 "Frame_OutsideOnly": true, "Frame_ImageBounds": false, "Optimize_ByLayer": 0,
 "Optimize_ByGroup": -1, "Optimize_ByPriority": 1, "Optimize_WhichDirection": 0,
 "Optimize_OptimizeCuts": true, "Optimize_InnerToOuter": true, "Optimize_CutPriority": true,
 "Optimize_ByDirection": false, "Optimize_ReduceTravel": true, "Optimize_HideBacklash": false,
 "Optimize_ReduceDirChanges": false, "Optimize_OptimalEntryPoint": false,
 "Optimize_ChooseCorners": false, "Optimize_AllowReverse": true, "Optimize_RemoveOverlaps": false,
 "Optimize_OverlapDist": 0.025, "Optimize_CutSelected": false, "Optimize_UseSelectedOrigin": false,
 "SaveSelectionPrefsToProject": false, "SaveJobOriginPrefsToProject": false,
 "ShowLaserPosition": false, "ControlMoveIncrement": 1.0, "NormalMoveIncrement": 5.0,
 "ShiftMoveIncrement": 20.0, "MoveJogSpeed": 100.0, "MoveJogZSpeed": 10.0, "MoveJogDistance": 10.0,
 "JogContinuous": false, "DeleteAfterTrace": false, "PlayFailedTransferSound": true,
 "SupportHeight": 10.0, "LastUpdateCheck": 0, "NotesShownVersion": "", "AutoSaveSeconds": 120, "AutoCheckForUpdates": true,
 "SaveJobLog": false, "IgnoreStartIfMonitorOff": false, "EnableRTL": false, "AlwaysTextDlg": false,
 "ShowAlarm2Helper": true, "ShowConnectionLostHelper": true, "LastProjectPath": "",
 "LastImportPath": "", "LastLibraryPath": "", "LastArtLibraryPath": "", "LastCSVPath": "",
 "LastExportPath": "", "LastExportType": "", "LastMachineSettingsPath": "", "RecentFiles": [],
 "WindowState": "", "WindowPosX": -1.0, "WindowPosY": -1.0, "WindowSizeX": -1.0,
 "WindowSizeY": -1.0, "WindowIsMaximized": false, "PreviewPosX": -1.0, "PreviewPosY": -1.0,
 "PreviewSizeX": -1.0, "PreviewSizeY": -1.0, "AdjustImgPosX": -1.0, "AdjustImgPosY": -1.0,
 "AdjustImgSizeX": -1.0, "AdjustImgSizeY": -1.0, "MachineSettingsPosX": -1.0,
 "MachineSettingsPosY": -1.0, "MachineSettingsSizeX": -1.0, "MachineSettingsSizeY": -1.0,
 "BoolHelpPosX": -1.0, "BoolHelpPosY": -1.0, "MeasurePosX": -1.0, "MeasurePosY": -1.0,
 "Language": "", "NestToolUrl": "https://svgnest.com/", "HelpBaseUrl": "https://zentrel.org/docs",
 "UpdateServerUrl": "https://download.zentrel.com", "VideoTutorialsUrl": "https://zentrel.org/tutorials",
 "PdfDocumentationUrl": "https://zentrel.org/downloads/documentation", "SupportForumUrl": "https://forum.zentrel.org",
 "UmbrixCommunityUrl": "https://community.umbrixlabs.com", "UmbrixHelpCenterUrl": "https://help.umbrixlabs.com",
 "TivaneHelpCenterUrl": "https://help.tivane.com", "VantrelSupportUrl": "https://vantrellaser.com/contact",
 "OndrellSupportUrl": "https://ondrelllaser.com/support", "SHXPath": "", "Fonts_ShowTTF": true, "Fonts_ShowSHX": true,
 "ShowCenterCross": false, "ShowWin32Warning": true, "ShowLinuxEOLWarning": true,
 "ShowLockedShapesWarning": true, "LastBarCode_EvalType": 0, "LastBarCode_VarOffset": 0,
 "LastBarCode_CodeType": 58, "LastBarCode_ShowText": true, "LastBarCode_Opt1": -1,
 "LastBarCode_Opt2": 0, "LastBarCode_Opt3": 0, "LastBarCode_ProcessControlChars": false,
 "DeviceList": [], "DefaultDevice": -1, "FontFavorites": [], "FontRecents": [], "FontsHidden": [],
 "ProjectSaveVersion": 1
})";

// Keys that belong to the program-wide layer settings rather than to the record.
const QStringList kLayerKeys = {QStringLiteral("CutList"), QStringLiteral("ToolCutList"),
                                QStringLiteral("DefaultCutSetting"), QStringLiteral("DefaultImgSetting")};

// A syntax error is recorded as a test failure but does not stop the caller, which then goes on
// with an empty object.
QJsonObject parse(const char *text)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << qPrintable(error.errorString());
    return doc.object();
}

// Numbers are compared at float precision: the file holds floats widened to double.
bool sameValue(const QJsonValue &a, const QJsonValue &b)
{
    // The text 0.05 parses to the double 0.05, while a written float holds 0.05f widened, about
    // 0.0500000007. They differ as doubles and agree once both are narrowed. Values of different
    // types, such as true and 1, reach the plain comparison and count as unequal.
    if (a.isDouble() && b.isDouble())
        return float(a.toDouble()) == float(b.toDouble());
    return a == b;
}

// Drops the layer keys so that the result depends on the record alone and can be compared with the
// table of defaults or with another record.
QJsonObject written(const Prefs &p)
{
    QJsonObject obj;
    p.toJson(obj);
    for (const QString &k : kLayerKeys)
        obj.remove(k);
    return obj;
}

class PrefsJson : public ::testing::Test
{
protected:
    // A device entry names its connection by Type and is dropped if that kind is unknown, so the
    // kinds are registered before a device list is read.
    void SetUp() override { RegisterTestConnectionKinds(); }
    void TearDown() override
    {
        // fromJson selects the display units for the whole process. Without this reset, units
        // chosen in one test would carry over into the next.
        SetDisplayUnits(0);
        CurrentDevice = nullptr;
    }
};

// The comparison runs both ways: the first loop finds missing keys and changed defaults, the
// second finds keys that the table lacks. A new stored field therefore needs an entry in the table
// as well.
TEST_F(PrefsJson, FreshRecordWritesEveryKeyWithItsDefault)
{
    const QJsonObject expected = parse(kDefaultsJson);
    const QJsonObject actual = written(Prefs());
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        // Stops at a missing key, since comparing its undefined value would only add a second,
        // less clear failure.
        ASSERT_TRUE(actual.contains(it.key())) << "missing " << qPrintable(it.key());
        EXPECT_TRUE(sameValue(actual.value(it.key()), it.value())) << qPrintable(it.key());
    }
    for (auto it = actual.begin(); it != actual.end(); ++it)
        EXPECT_TRUE(expected.contains(it.key())) << "unexpected key " << qPrintable(it.key());
}

// The exact double matters here, unlike in sameValue: the file must hold the widened float, not
// the shorter decimal 0.05.
TEST_F(PrefsJson, FloatsAreWrittenWidenedFromFloat)
{
    QJsonObject obj;
    Prefs().toJson(obj);
    EXPECT_EQ(obj.value(QStringLiteral("OutputTolerance")).toDouble(), double(0.05f));
    EXPECT_NE(obj.value(QStringLiteral("OutputTolerance")).toDouble(), 0.05);
}

// Members are first moved away from their defaults, so that a reset can be told from a value left
// alone. Reading an object with no keys still empties the libraries, port excludes, devices and
// window state, and puts the units back from 3 to 0.
TEST_F(PrefsJson, EmptyObjectLeavesDefaultsAndEmptiesTheListsItResets)
{
    Prefs p;
    p.materialLibraries = QStringList{QStringLiteral("a.czt")};
    p.artLibraries = QStringList{QStringLiteral("b.ztart")};
    p.serialPortExcludes = QStringList{QStringLiteral("/dev/ttyS0")};
    p.deviceList.append(new DeviceProfile);
    p.windowState = "xyz";
    p.recentFiles = QStringList{QStringLiteral("/r.ztrl2")};
    p.unitsValue = 3;
    ASSERT_TRUE(p.fromJson(QJsonObject()));

    QJsonObject actual = written(p);
    QJsonObject expected = written(Prefs());
    // These two keys may rightly differ from a fresh record: EnableRTL is taken from the system
    // locale when it is absent, and the recent list keeps the entry it already had.
    actual.remove(QStringLiteral("EnableRTL"));
    expected.remove(QStringLiteral("EnableRTL"));
    actual.remove(QStringLiteral("RecentFiles"));
    expected.remove(QStringLiteral("RecentFiles"));
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(p.recentFiles.size(), 1) << "the recent list is appended to, not emptied";
    EXPECT_EQ(DisplayUnitsIndex, 0);
}

// A value is taken only if its JSON type fits the member; a string, a null or a bool given for a
// number leaves the default, and so does a 1 given for a bool.
TEST_F(PrefsJson, ValuesOfTheWrongTypeAreIgnored)
{
    struct Case
    {
        const char *json;
        int autoSave;     // int member
        bool simpleMode;  // bool member
        float jogSpeed;   // float member
        const char *font; // string member
    };
    // Numbers lose their fraction towards zero, so 2.9 gives 2 and -2.9 gives -2. Those beyond the
    // member's range stop at its limit: 1e300 becomes the largest int and -1e300 the lowest finite
    // float. The smallest int is spelled as a subtraction because 2147483648 does not fit an int
    // literal.
    const Case cases[] = {
        {R"({"AutoSaveSeconds": 2.9})", 2, false, 100.0f, "Arial"},
        {R"({"AutoSaveSeconds": -2.9})", -2, false, 100.0f, "Arial"},
        {R"({"AutoSaveSeconds": "60", "SimpleMode": 1})", 120, false, 100.0f, "Arial"},
        {R"({"AutoSaveSeconds": null, "SimpleMode": "true", "MoveJogSpeed": true})", 120, false, 100.0f, "Arial"},
        {R"({"SimpleMode": true, "MoveJogSpeed": 12.5, "DefaultFontName": "Sans"})", 120, true, 12.5f, "Sans"},
        {R"({"MoveJogSpeed": "12", "DefaultFontName": 3})", 120, false, 100.0f, "Arial"},
        {R"({"AutoSaveSeconds": 1e300, "MoveJogSpeed": -1e300})", 2147483647, false, -3.40282347e38f, "Arial"},
        {R"({"AutoSaveSeconds": -1e300})", -2147483647 - 1, false, 100.0f, "Arial"},
    };
    for (const Case &c : cases) {
        // Adds the JSON text to failure messages, which would otherwise not tell which row of the
        // table failed.
        SCOPED_TRACE(c.json);
        Prefs p;
        p.fromJson(parse(c.json));
        EXPECT_EQ(p.autoSaveSeconds, c.autoSave);
        EXPECT_EQ(p.simpleMode, c.simpleMode);
        EXPECT_FLOAT_EQ(p.moveJogSpeed, c.jogSpeed);
        EXPECT_EQ(p.defaultFontName, QLatin1String(c.font));
    }
}

// The units differ from other numbers: a missing or mistyped value resets them to 0 and does not
// keep what the record had. Key names are case-sensitive, so "Units" counts as missing, and 2.7 is
// cut to 2.
TEST_F(PrefsJson, UnitsAreResetUnlessANumberAndSelectTheDisplayUnits)
{
    struct Case
    {
        const char *json;
        int units;
    };
    const Case cases[] = {
        {R"({"units": 3})", 3},
        {R"({"units": "3"})", 0},
        {R"({"Units": 3})", 0},
        {R"({})", 0},
        {R"({"units": 2.7})", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        Prefs p;
        // Starting from 5, which no row expects, shows that the value was really set by the read.
        p.unitsValue = 5;
        p.fromJson(parse(c.json));
        EXPECT_EQ(p.unitsValue, c.units);
        // The global index has to follow the record in the reset cases too, not only when a number
        // was found.
        EXPECT_EQ(DisplayUnitsIndex, c.units);
    }
    SetDisplayUnits(0);
}

// An old key holding true or false turns default layers off, whatever its own value and whatever
// the newer key says. A null old key counts as absent: the newer key then decides, or the default
// of true stays if that is missing too.
TEST_F(PrefsJson, OldLoadDefaultLayersKeyWins)
{
    struct Case
    {
        const char *json;
        bool expected;
    };
    const Case cases[] = {
        {R"({"LoadDefaultLayers": false, "LoadDefaultCutLayers": true})", false},
        {R"({"LoadDefaultLayers": true, "LoadDefaultCutLayers": true})", false},
        {R"({"LoadDefaultLayers": null, "LoadDefaultCutLayers": false})", false},
        {R"({"LoadDefaultLayers": null})", true},
        {R"({"LoadDefaultCutLayers": false})", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        Prefs p;
        p.fromJson(parse(c.json));
        EXPECT_EQ(p.loadDefaultCutLayers, c.expected);
    }
}

// The switch is off in a fresh record, so the writer leaves the handle keys out although one
// handle state was changed.
TEST_F(PrefsJson, DragHandlesTravelOnlyWithSaveDragHandleStates)
{
    Prefs p;
    p.showMoveHandles = false;
    QJsonObject obj;
    p.toJson(obj);
    EXPECT_FALSE(obj.contains(QStringLiteral("ShowMoveHandles")));
    EXPECT_FALSE(obj.contains(QStringLiteral("ShowScaleHandles")));

    Prefs reader;
    // Each handle starts opposite to the value in the JSON, so a read that ignored the switch
    // would show up in either one.
    reader.showRotateHandles = false;
    reader.fromJson(parse(R"({"ShowRotateHandles": true, "ShowMoveHandles": false})"));
    EXPECT_FALSE(reader.showRotateHandles) << "not read while SaveDragHandleStates is off";
    EXPECT_TRUE(reader.showMoveHandles);

    // The switch arrives in the same object as the handle states, so the reader must take it
    // before it decides whether to read them.
    reader.fromJson(parse(R"({"SaveDragHandleStates": true, "ShowRotateHandles": true,
                              "ShowMoveHandles": false})"));
    EXPECT_TRUE(reader.showRotateHandles);
    EXPECT_FALSE(reader.showMoveHandles);
}

// A number is not accepted as a bool here, and the fallback is the system's text direction, not
// the value already in the record. Starting from the opposite of the locale makes that visible on
// both left-to-right and right-to-left machines.
TEST_F(PrefsJson, EnableRTLFallsBackToTheInputLocale)
{
    const bool localeRtl = QLocale::system().textDirection() == Qt::RightToLeft;
    Prefs p;
    p.enableRTL = !localeRtl;
    p.fromJson(parse(R"({"EnableRTL": 1})"));
    EXPECT_EQ(p.enableRTL, localeRtl);
    p.fromJson(parse(R"({"EnableRTL": true})"));
    EXPECT_TRUE(p.enableRTL);
}

// The list holds 31 elements. The leading 5 is skipped without using up a place, so the limit of
// 24 is filled by /f/0 to /f/23 and the remaining six paths are dropped.
TEST_F(PrefsJson, RecentFilesKeepTheFirst24Strings)
{
    QJsonArray files;
    files.append(5);
    for (int i = 0; i < 30; ++i)
        files.append(QStringLiteral("/f/%1").arg(i));
    QJsonObject obj;
    obj.insert(QStringLiteral("RecentFiles"), files);
    Prefs p;
    p.fromJson(obj);
    ASSERT_EQ(p.recentFiles.size(), 24);
    EXPECT_EQ(p.recentFiles.first(), QStringLiteral("/f/0"));
    EXPECT_EQ(p.recentFiles.last(), QStringLiteral("/f/23"));
}

// Five elements give three devices, because the plain string and the unknown connection kind are
// skipped. The first holder of "same" keeps it; the second gets a new identifier, as does the
// device that came without one.
TEST_F(PrefsJson, DeviceIdentifiersAreUniqueAfterReading)
{
    const QJsonObject obj = parse(R"({"DeviceList": [
        {"Type": "Serial", "Name": "GRBL", "GUID": "same"},
        {"Type": "UDP", "Name": "Ruida", "GUID": "same"},
        {"Type": "Serial", "Name": "Marlin"},
        "not an object",
        {"Type": "NoSuchKind", "Name": "Lost", "GUID": "lost"}
    ]})");
    Prefs p;
    p.fromJson(obj);
    ASSERT_EQ(p.deviceList.size(), 3);
    EXPECT_EQ(p.deviceList[0]->GUID, QStringLiteral("same"));
    EXPECT_NE(p.deviceList[1]->GUID, QStringLiteral("same"));
    EXPECT_FALSE(p.deviceList[2]->GUID.isEmpty());
    EXPECT_NE(p.deviceList[1]->GUID, p.deviceList[2]->GUID);
    for (const DeviceProfile *d : qAsConst(p.deviceList)) {
        // The identifier kept from the file need not have the generated form of ten letters or
        // digits, so only the new ones are matched against it.
        if (d->GUID != QLatin1String("same"))
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9]{10}$")).match(d->GUID).hasMatch());
    }
}

// The string "[]" is not parsed as JSON and counts as a wrong type like the number, the object and
// the null. The empty array is the valid input that gives the same empty result.
TEST_F(PrefsJson, DeviceListReaderTakesOnlyArrays)
{
    Prefs p;
    for (const QJsonValue &v : {QJsonValue(5), QJsonValue(QStringLiteral("[]")), QJsonValue(QJsonObject()),
                                QJsonValue(), QJsonValue(QJsonArray())})
        EXPECT_TRUE(p.deviceListFromJson(v).isEmpty());
}

// Asking for an identifier does not reserve it. The loop gives each one to a device in the list,
// so that every later identifier is checked against all earlier ones.
TEST_F(PrefsJson, NewDeviceIdentifiersAreShortAndUnused)
{
    Prefs p;
    for (int i = 0; i < 200; ++i) {
        const QString id = p.newDeviceGuid();
        ASSERT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9]{10}$")).match(id).hasMatch()) << qPrintable(id);
        for (const DeviceProfile *d : qAsConst(p.deviceList))
            ASSERT_NE(d->GUID, id);
        p.deviceList.append(new DeviceProfile);
        p.deviceList.back()->GUID = id;
    }
}

// The list starts with B from the file and A is appended from the old single path. The first
// device has no path of its own and inherits A, the second adds C, and the third names B, which is
// already there and is not repeated. The result is B, A, C, and the old path is cleared.
TEST_F(PrefsJson, LastLibraryPathIsFoldedIntoTheLibraryList)
{
    const QJsonObject obj = parse(R"({
        "LastLibraryPath": "/lib/A.czt",
        "MaterialLibraries": ["/lib/B.czt"],
        "DeviceList": [
            {"Type": "Serial", "Name": "GRBL", "GUID": "g1"},
            {"Type": "Serial", "Name": "GRBL", "GUID": "g2", "LastDevLibraryPath": "/lib/C.czt"},
            {"Type": "Serial", "Name": "GRBL", "GUID": "g3", "LastDevLibraryPath": "/lib/B.czt"}
        ]})");
    Prefs p;
    p.fromJson(obj);
    EXPECT_EQ(p.materialLibraries,
              (QStringList{QStringLiteral("/lib/B.czt"), QStringLiteral("/lib/A.czt"), QStringLiteral("/lib/C.czt")}));
    EXPECT_TRUE(p.lastLibraryPath.isEmpty());
    ASSERT_EQ(p.deviceList.size(), 3);
    EXPECT_EQ(p.deviceList[0]->LastDevLibraryPath, QStringLiteral("/lib/A.czt"));
    EXPECT_EQ(p.deviceList[1]->LastDevLibraryPath, QStringLiteral("/lib/C.czt"));
}

TEST_F(PrefsJson, WindowStateIsLowerCaseHex)
{
    Prefs p;
    // The explicit length is needed because the data begins with a zero byte, at which a plain C
    // string would end. That byte also checks that leading zeros survive as "00".
    p.windowState = QByteArray("\x00\xAB\x10", 3);
    QJsonObject obj;
    p.toJson(obj);
    EXPECT_EQ(obj.value(QStringLiteral("WindowState")).toString(), QStringLiteral("00ab10"));

    Prefs q;
    // Upper-case digits are accepted on reading although lower case is written.
    q.fromJson(parse(R"({"WindowState": "00AB10"})"));
    EXPECT_EQ(q.windowState, p.windowState);
    // The same record is read again, so it holds three bytes at this point; a value that is not a
    // string clears them and does not leave the old state in place.
    q.fromJson(parse(R"({"WindowState": 12})"));
    EXPECT_TRUE(q.windowState.isEmpty());
}

// Entries from the file go behind those already present. An object with a mistyped name still
// makes an entry, with kind 0 and an empty name, whereas the bare 7 makes none. The "flags" value
// becomes the kind, 2 marks an SHX font, and the extra "family" key does no harm.
TEST_F(PrefsJson, FontListsAreAppendedWithFlagsAndName)
{
    Prefs p;
    p.fontRecents.append(PrefsFontEntry{0, QStringLiteral("Kept")});
    p.fromJson(parse(R"({"FontRecents": [{"flags": 2, "name": "romans.shx", "family": "x"},
                                         {"name": 5}, 7]})"));
    ASSERT_EQ(p.fontRecents.size(), 3);
    EXPECT_EQ(p.fontRecents[0].name, QStringLiteral("Kept"));
    EXPECT_EQ(p.fontRecents[1].kind, 2);
    EXPECT_TRUE(p.fontRecents[1].isShx());
    EXPECT_EQ(p.fontRecents[1].name, QStringLiteral("romans.shx"));
    EXPECT_EQ(p.fontRecents[2].kind, 0);
    EXPECT_TRUE(p.fontRecents[2].name.isEmpty());
}

// The copy starts with defaults and the source differs from them in each stored field, so a field
// lost in writing or in reading shows up as a default in the copy. With default values in the
// source such a loss would go unnoticed.
TEST_F(PrefsJson, RoundTripOfEveryFieldSetAwayFromItsDefault)
{
    Prefs source;
    SetEveryStoredFieldAwayFromDefault(source);
    QJsonObject obj;
    source.toJson(obj);
    Prefs copy;
    ASSERT_TRUE(copy.fromJson(obj));
    ExpectSameStoredFields(copy, source);
}

} // namespace
