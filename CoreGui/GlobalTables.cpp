#include "GlobalTables.h"

#include <QCoreApplication>

#include <cmath>

// Built in this order; TemplateCommandCharacters needs TemplateLetters.

const QString SwitchStyleSheet = QStringLiteral(
    "QCheckBox { min-height: 1.25em; }\n"
    "QCheckBox::indicator { width: 16px; height: 16px; }\n"
    "QCheckBox::indicator:checked { image: url(:/res/icons/switch-on-128-g.png); }\n"
    "QCheckBox::indicator:checked:hover { image: url(:/res/icons/switch-on-128-g.png); }\n"
    "QCheckBox::indicator:checked:pressed { image: url(:/res/icons/switch-on-128-g.png); }\n"
    "QCheckBox::indicator:unchecked { image: url(:/res/icons/switch-off-128-r.png); }\n"
    "QCheckBox::indicator:unchecked:hover { image: url(:/res/icons/switch-off-128-r.png); }\n"
    "QCheckBox::indicator:unchecked:pressed { image: url(:/res/icons/switch-off-128-r.png); }\n"
    "QCheckBox::indicator:checked:disabled { image: url(:/res/icons/switch-on-128-disabled.png); }\n"
    "QCheckBox::indicator:unchecked:disabled { image: url(:/res/icons/switch-off-128-disabled.png); }\n"
    "QGroupBox::indicator { width: 16px; height: 16px; }\n"
    "QGroupBox::indicator:checked { image: url(:/res/icons/switch-on-128-g.png); }\n"
    "QGroupBox::indicator:unchecked { image: url(:/res/icons/switch-off-128-r.png); }\n"
    "QDockWidget { color: white; }\n"
    "QDockWidget::title { border: 1px rgb(100,20,20); text-align: left; "
    "background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 rgb(0,0,0), "
    "stop:0.6 rgb(190,50,50), stop:1 rgb(220,120,50)); padding-left: 2px; }\n");

const QString KeyEditFocusStyleSheet = QStringLiteral(
    "QLineEdit { background: #c0ffc0; outline, border-color: #404040; border-width: 2px; padding: 1px; }");
const QString KeyEditStyleSheet = QStringLiteral(
    "QLineEdit { outline, border-color: #404040; border-width: 2px; padding: 1px; }");

const double Pi = 2 * std::acos(0.0);

const QString TemplateLetters =
    QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
const QString TemplateCommandCharacters = QStringLiteral("([\\") + TemplateLetters;
const QString TemplateVariableCharacters = QStringLiteral("_abcdefghijklmnopqrstuvwxyz");

const QStringList ActionTextKeys = {
    QStringLiteral("action"), QStringLiteral("name"),   QStringLiteral("filename"),
    QStringLiteral("source"), QStringLiteral("group"),  QStringLiteral("icon"),
    QStringLiteral("link-name"), QStringLiteral("link-filename")};
const QStringList ActionNumberKeys = {QStringLiteral("size")};

const QString ProfileDefaultIcon = QStringLiteral("profile_logo");
const QString ProfileDefaultKey = QStringLiteral("**default**");
const QString ProfileDefaultName = QCoreApplication::translate("Profiles", "Default");
const QString ProfileShowAtStartKey = QStringLiteral("**ShowAtStart**");

const std::array<QString, 7> CutTypeNames = {
    QString(), QStringLiteral("Cut"), QStringLiteral("Scan"), QStringLiteral("Offset"),
    QStringLiteral("Scan+Cut"), QStringLiteral("Image"), QStringLiteral("Tool")};

QString CutTypeKeyword(int cutType)
{
    switch (cutType) {
    case 0: case 1: case 2: case 4: case 5:
        return CutTypeNames[size_t(cutType) + 1];
    default:
        return CutTypeNames[0];
    }
}

const std::array<QVector<double>, 5> CanvasDashPatterns = {
    QVector<double>{20, 20}, QVector<double>{7.5, 2.5},
    QVector<double>{7.5, 2.5, 2.5, 2.5, 2.5, 2.5}, QVector<double>{3, 1},
    QVector<double>{3, 1, 1, 1, 1, 1}};

const std::array<CursorTableRow, 16> CursorTable = {{
    {0, ":/res/icons/PointCursor.png", 16, 16},
    {4, ":/res/icons/PointCursor-Fillet.png", 16, 16},
    {6, ":/res/icons/FilletCursor-NoSpace.png", 16, 16},
    {5, ":/res/icons/FilletCursor-NoCurved.png", 16, 16},
    {7, ":/res/icons/PointCursor-Corner.png", 16, 16},
    {1, ":/res/icons/IntersectionCursor.png", 16, 16},
    {2, ":/res/icons/LineCursor.png", 16, 16},
    {3, ":/res/icons/LineCenter.png", 16, 16},
    {8, ":/res/icons/BendCursor.png", 16, 10},
    {9, ":/res/icons/Cursor-TwoPointRot.png", 2, 2},
    {10, ":/res/icons/CursorInvalid.png", 8, 8},
    {11, ":/res/icons/CursorInsertTab.png", 8, 8},
    {12, ":/res/icons/CursorMoveTab.png", 8, 8},
    {13, ":/res/icons/TrimCursor.png", 11, 11},
    {14, nullptr, 8, 8},
    {15, ":/res/icons/barcode.png", 0, 0},
}};

namespace {
constexpr float Aspect4x3 = 4.0f / 3.0f;
constexpr float Aspect16x9 = 16.0f / 9.0f;
} // namespace

const std::array<CameraModel, 10> CameraModels = {{
    {QStringLiteral("5MP Camera - 66 Lens"), Aspect4x3, 1.04f,
     QStringLiteral("https://shop.zentrel.example/cameras/quillo-1")},
    {QStringLiteral("5MP Camera - 90 Lens"), Aspect4x3, 1.42f,
     QStringLiteral("https://shop.zentrel.example/cameras/quillo-2")},
    {QStringLiteral("5MP Camera - 120 Lens"), Aspect4x3, 1.52f,
     QStringLiteral("https://shop.zentrel.example/cameras/quillo-3")},
    {QStringLiteral("5MP Camera - 140 Lens"), Aspect4x3, 1.8f,
     QStringLiteral("https://shop.zentrel.example/cameras/quillo-4")},
    {QStringLiteral("5MP Camera - 150 Lens"), Aspect4x3, 2.4f,
     QStringLiteral("https://shop.zentrel.example/cameras/quillo-5")},
    {QStringLiteral("5MP Camera - 60 Lens"), Aspect4x3, 0.825f,
     QStringLiteral("https://shop.zentrel.example/cameras/quillo-6")},
    {QStringLiteral("8MP Camera - 85W Lens"), Aspect16x9, 1.5f,
     QStringLiteral("https://shop.zentrel.example/cameras/quillo-7")},
    {QStringLiteral("8MP Camera - 120W Lens"), Aspect16x9, 2.4f,
     QStringLiteral("https://shop.zentrel.example/cameras/quillo-8")},
    {QStringLiteral("8MP Camera - 75N Lens"), Aspect4x3, 1.2f,
     QStringLiteral("https://shop.zentrel.example/cameras/quillo-9")},
    {QStringLiteral("8MP Camera - 120N Lens"), Aspect4x3, 2.1f,
     QStringLiteral("https://shop.zentrel.example/cameras/quillo-10")},
}};

std::array<LensCalibrationPreset, 14> LensCalibrationPresets;

const QMap<int, QString> LaserSourceNames = {
    {0, QStringLiteral("RAYCUS")},        {1, QStringLiteral("JPT")},
    {2, QStringLiteral("IPG_YLP")},       {3, QStringLiteral("IPG_YLPM")},
    {4, QStringLiteral("QUANTEL_M20HF")}, {5, QStringLiteral("QUANTEL_M20")},
    {6, QStringLiteral("MANLIGHT_PL")},   {7, QStringLiteral("VGEN_YPFL")},
    {8, QStringLiteral("EO")},            {9, QStringLiteral("QUANTEL_M20EG")},
    {10, QStringLiteral("QUANTEL_M30EG")}, {11, QStringLiteral("IPG_YLP_E")},
    {12, QStringLiteral("HFB")},          {13, QStringLiteral("Orion Laser")},
};

const QMap<int, bool> LaserSourceOffered = {
    {0, true},   {1, true},   {2, true},   {3, true},   {4, false},
    {5, false},  {6, false},  {7, false},  {8, false},  {9, false},
    {10, false}, {11, false}, {12, false}, {13, false},
};

const QMap<int, QString> LaserKindNames = {
    {0, QStringLiteral("CO2")}, {1, QStringLiteral("Fiber")},
    {2, QStringLiteral("UV/YAG")}, {3, QStringLiteral("SPI")},
};

QStringList OfferedLaserSourceNames()
{
    QStringList names;
    for (auto it = LaserSourceNames.cbegin(); it != LaserSourceNames.cend(); ++it) {
        if (LaserSourceOffered.value(it.key(), false))
            names << it.value();
    }
    return names;
}

const QMap<int, int> ImportFiberTypeMap = {
    {0, 2}, {1, 3}, {2, 0},  {3, 4},   {4, 5},   {5, 6},   {6, 7},
    {7, 1}, {8, 8}, {9, 9},  {10, 10}, {11, 11}, {12, 12}, {13, 13},
};
const QMap<int, int> ImportLaserTypeMap = {{0, 0}, {1, 2}, {2, 2}, {3, 1}, {4, 3}};

int ConvertImportedValue(const QMap<int, int> &map, int value)
{
    return map.value(value, -1);
}

const QStringList TolvexConfigKeys = {
    QStringLiteral("LASERTYPE"), QStringLiteral("LEN_WORKSIZE"), QStringLiteral("LEN_ROTATEANGLE"),
    QStringLiteral("OPC_ENPWMOUT"), QStringLiteral("MINPWMFREQ"), QStringLiteral("MAXPWMFREQ"),
    QStringLiteral("m_bEnableIPGSetPulseWidth"), QStringLiteral("OPC_MoDelay"),
    QStringLiteral("COR_FILENAME"), QStringLiteral("LEN_XYFLIP"), QStringLiteral("LEN_XINVERT"),
    QStringLiteral("LEN_SCALEX"), QStringLiteral("LEN_BUCKETX"), QStringLiteral("LEN_PRRLX"),
    QStringLiteral("LEN_TRAPEX"), QStringLiteral("LEN_YINVERT"), QStringLiteral("LEN_SCALEY"),
    QStringLiteral("LEN_BUCKETY"), QStringLiteral("LEN_PRRLY"), QStringLiteral("LEN_TRAPEY"),
    QStringLiteral("REDLIGHTSPEED"), QStringLiteral("REDALWAYSSHOW"),
    QStringLiteral("REDLIGHTOFFSETX"), QStringLiteral("REDLIGHTOFFSETY"),
    QStringLiteral("REDLIGHTSCALEX"), QStringLiteral("REDLIGHTSCALEY"), QStringLiteral("AFTERPOSX"),
    QStringLiteral("AFTERPOSY"), QStringLiteral("ENPWMTICK"), QStringLiteral("OPC_PWMTICKPERIOD"),
    QStringLiteral("OCP_PWMTICKPULSEWIDTH"), QStringLiteral("OPC_ENCO2FPK"),
    QStringLiteral("OPC_CO2FPKSTARTPOWER"), QStringLiteral("OPC_CO2FPKINCPOWER"),
    QStringLiteral("STARTMARKPORT"), QStringLiteral("MarkInPortLowValid"),
    QStringLiteral("m_nLaserReadyOutport"), QStringLiteral("m_nLaserReadyOutportLowValid"),
    QStringLiteral("DOORINPORT"), QStringLiteral("DoorInportLowValid"),
    QStringLiteral("MKENDOUTPORT"), QStringLiteral("MKENDOUTPORTLOWVAL"),
    QStringLiteral("REDLIGHTOUTPORT"), QStringLiteral("nRedLightOutportLowValid"),
};

const QStringList EzCadConfigKeys = {
    QStringLiteral("LASERTYPE"), QStringLiteral("m_nIPGSerialNo"), QStringLiteral("FIELDSIZE"),
    QStringLiteral("FIELDANGLE"), QStringLiteral("ENPWMOUT"), QStringLiteral("MINPWMFREQ"),
    QStringLiteral("MAXPWMFREQ"), QStringLiteral("m_bEnableIPGSetPulseWidth"),
    QStringLiteral("m_nIPGOpenMoDelayTimeMs"), QStringLiteral("CORFILE"), QStringLiteral("GALVOX"),
    QStringLiteral("GALVONEGATE0"), QStringLiteral("GALVOASPECT0"), QStringLiteral("GALVODISTOR0"),
    QStringLiteral("GALVOHORVER0"), QStringLiteral("GALVOTRAPEDISTOR0"),
    QStringLiteral("GALVONEGATE1"), QStringLiteral("GALVOASPECT1"), QStringLiteral("GALVODISTOR1"),
    QStringLiteral("GALVOHORVER1"), QStringLiteral("GALVOTRAPEDISTOR1"),
    QStringLiteral("REDLIGHTSPEED"), QStringLiteral("REDALWAYSSHOW"),
    QStringLiteral("REDLIGHTOFFSETX"), QStringLiteral("REDLIGHTOFFSETY"),
    QStringLiteral("REDLIGHTSCALE"), QStringLiteral("REDLIGHTSCALEY"), QStringLiteral("AFTERPOSX"),
    QStringLiteral("AFTERPOSY"), QStringLiteral("ENPWMTICK"), QStringLiteral("PWMTICKPERIOD"),
    QStringLiteral("PWMTICKPULSEWIDTH"), QStringLiteral("ENCO2FPK"),
    QStringLiteral("CO2FPKSTARTPOWER"), QStringLiteral("CO2FPKINCPOWER"),
    QStringLiteral("STARTMARKPORT"), QStringLiteral("m_nMarkStartPortLowValid"),
    QStringLiteral("m_nLaserReadyOutport"), QStringLiteral("m_nLaserReadyOutportLowValid"),
    QStringLiteral("DOORINPORT"), QStringLiteral("m_nDoorInportLowValid"),
    QStringLiteral("MARKFINISHOUTPORT"), QStringLiteral("m_nMarkFinishOutportLowValid"),
    QStringLiteral("REDLIGHTOUTPORT"), QStringLiteral("m_nRedLightOutportLowValid"),
};

const QMap<int, QString> MaterialTestColumns = {
    {0, QStringLiteral("Count")}, {1, QStringLiteral("Param")}, {2, QStringLiteral("Min")},
    {3, QStringLiteral("Max")},   {4, QStringLiteral("Size")},
};

const QMap<int, QString> MaterialTestParamNames = {
    {0, QCoreApplication::translate("MaterialTest", "Speed")},
    {1, QCoreApplication::translate("MaterialTest", "Power")},
    {2, QCoreApplication::translate("MaterialTest", "Interval")},
    {3, QCoreApplication::translate("MaterialTest", "Passes")},
    {4, QCoreApplication::translate("MaterialTest", "Frequency")},
    {5, QCoreApplication::translate("MaterialTest", "Q-Pulse")},
};

std::array<MaterialTestParam, 6> MaterialTestParamsPulse = {{
    {10, 10000, 50, 0, 100, 1000, 0, true, QString()},
    {1, 100, 10, 1, 10, 100, 3, false, QString()},
    {0.0001f, 1, 0.001f, 4, 0.001f, 0.01f, 1, true, QString()},
    {1, 100, 1, 0, 1, 10, 5, false, QString()},
    {1, 4000, 5, 1, 10, 100, 2, true, QString()},
    {0.05f, 1000, 5, 2, 50, 400, 4, true, QString()},
}};

std::array<MaterialTestParam, 5> MaterialTestParams = {{
    {1, 5000, 50, 0, 10, 300, 0, true, QString()},
    {1, 100, 10, 1, 10, 100, 3, false, QString()},
    {0.01f, 2, 0.01f, 3, 0.05f, 0.15f, 1, true, QString()},
    {1, 100, 1, 0, 1, 10, 5, false, QString()},
    {0.1f, 250, 5, 1, 1, 20, 2, true, QString()},
}};

const std::array<const char *, 55> Esp32MacPrefixes = {
    "10:51:2c", "18:fe:34", "24:0a:c4", "24:a:c4",  "24:62:ab", "24:6f:28", "24:b2:de",
    "2c:3a:e8", "2c:f4:32", "30:ae:a4", "3c:71:bf", "40:f5:20", "48:3f:da", "4c:11:ae",
    "50:02:91", "50:2:91",  "54:5a:a6", "5c:cf:7f", "60:01:94", "60:1:94",  "68:c6:3a",
    "70:03:9f", "70:3:9f",  "7c:9e:bd", "7c:df:a1", "80:7d:3a", "84:0d:8e", "84:d:8e",
    "84:cc:a8", "84:f3:eb", "8c:aa:b5", "90:97:d5", "98:f4:ab", "a0:20:a6", "a4:7b:9d",
    "a4:cf:12", "ac:67:b2", "ac:d0:74", "b4:e6:2d", "b8:f0:09", "b8:f0:9",  "bc:dd:c2",
    "c4:4f:33", "c8:2b:96", "cc:50:e3", "d8:a0:1d", "d8:f1:5b", "dc:4f:22", "e0:98:06",
    "e0:98:6",  "ec:fa:bc", "f0:08:d1", "f0:8:d1",  "f4:cf:a2", "fc:f5:c4",
};

bool IsEsp32Address(const QString &mac)
{
    const QString lower = mac.trimmed().toLower();
    for (const char *prefix : Esp32MacPrefixes) {
        // The prefix must end at an octet boundary: "24:a:c4" is not a prefix of "24:a:c45:..".
        const QString p = QLatin1String(prefix);
        if (lower.startsWith(p) && (lower.size() == p.size() || lower.at(p.size()) == QLatin1Char(':')))
            return true;
    }
    return false;
}

VariableTextState VariableText;

QString ProgramDisplayName;
QString SupportDataText;
QString CurrentProfileKey;
QString CurrentProfileName;
QString CurrentProfileIcon;
bool CurrentProfileIsDefault = false;
QString PendingOpenFilePath;
QString MainWindowStatusText;
