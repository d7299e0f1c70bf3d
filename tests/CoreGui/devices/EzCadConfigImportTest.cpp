// The EZCad import on hand-written markcfg files and pen libraries.
#include "EzCadConfigImport.h"

#include "GalvoDeviceKeys.h"
#include "GalvoImportSupport.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Shared ground for the import tests. Each test gets its own temporary folder, and import() lays
// out a small EZCad tree there, runs a new importer on it and returns the ImportRun with the page,
// the error text and the resulting device. The correction file tests derive from this class and go
// through the same import().
class EzCadImport : public testing::Test
{
protected:
    // A fatal failure here makes gtest skip the test body, so no test writes below an invalid
    // folder.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // A markcfg under EZCad/plug, with the pen library under EZCad/PARAM when one is given.
    ImportRun import(const QByteArray &lines, const QByteArray &pen = QByteArray())
    {
        // The importer is handed only this path, so it has to find the pen library from it: up
        // from plug, then down into PARAM. Changing either folder name here breaks the pen tests.
        const QString config = dir.filePath(QStringLiteral("EZCad/plug/markcfg7"));
        // The section header is added here, so the cases list bare KEY=value lines.
        writeFileBytes(config, "[LMC_CFG]\n" + lines);
        // All imports of one test share the folder. Without this removal, a library written by an
        // earlier call would still supply pen values to a later import that asked for none.
        QFile::remove(dir.filePath(QStringLiteral("EZCad/PARAM/MarkParam.lib")));
        // A null array means no library at all, while an empty but non-null one would still write
        // an empty file.
        if (!pen.isNull())
            writeFileBytes(dir.filePath(QStringLiteral("EZCad/PARAM/MarkParam.lib")), pen);
        EzCadConfigImport importer;
        return runImport(importer, config);
    }
    QTemporaryDir dir;
};

// One expected setting. QJsonValue compares type as well as value, so a port bit expected as true
// would not match a stored 1.
struct Expect
{
    const char *key;
    QJsonValue value;
};

} // namespace

// Runs one small markcfg per case and checks both results of the import: the rows on the summary
// page and the settings in the device. The two can differ on purpose, as a row may be hidden while
// its value is still written.
TEST_F(EzCadImport, ValuesShownAndWritten)
{
    // Page text and stored value often use different units: an 8 ms MO delay is shown as 8 ms but
    // stored as 8000 us, and 20000 Hz becomes 20 kHz in both places. The LowValid switches are
    // inverted, so 1 in the file gives a BitHigh setting of false.
    struct Case
    {
        const char *name;
        QByteArray lines;
        QStringList shown;
        // Substrings that may not occur anywhere on the page, whether in a label or in a value.
        QStringList hidden;
        // Values that pass through float are written as double(0.995f), because the comparison is
        // exact and 0.995 as a double is a different number.
        QVector<Expect> written; // an undefined value: the key is not written
    };
    // Integers round half up, towards the larger number: 2.5 gives 3 and -2.5 gives -2. The laser
    // kind decides which rows appear, not what is stored: with LASERTYPE=2 and source 4 the fiber
    // row is hidden, yet Laser_FiberType is written as 5, and the import raises no error.
    const Case cases[] = {
        {"fiber", "LASERTYPE=3\n", {"<li><b>Laser Type</b>: <span style='color:green;'><b>Fiber</b></span> </li>"}, {},
         {{"Laser_Type", 1}}},
        {"UV from 1", "LASERTYPE=1\n", {"<b>UV/YAG</b>"}, {}, {{"Laser_Type", 2}}},
        {"UV from 2, no fiber row", "LASERTYPE=2\nm_nIPGSerialNo=4\n", {"<b>UV/YAG</b>"}, {"Fiber Source", "QUANTEL"},
         {{"Laser_Type", 2}, {"Laser_FiberType", 5}}},
        {"CO2 hides the fiber row", "LASERTYPE=0\nm_nIPGSerialNo=7\n", {"<b>CO2</b>"}, {"JPT", "Fiber Source"},
         {{"Laser_Type", 0}, {"Laser_FiberType", 1}}},
        {"fiber source 7", "LASERTYPE=3\nm_nIPGSerialNo=7\n",
         {"<li><b>Fiber Source Type</b>: <span style='color:blue;'><b>JPT</b></span> </li>"}, {},
         {{"Laser_FiberType", 1}}},
        {"scale", "GALVOASPECT0=99.5\n", {"<li><b>Galvo 1 Scale</b>: 99.5 %</li>"}, {}, {{"Galvo_1_Scale", double(0.995f)}}},
        {"negate", "GALVONEGATE0=1\nGALVONEGATE1=0\n", {"<li><b>Galvo 1 Negate</b>: Yes </li>", "<b>Galvo 2 Negate</b>: No "},
         {}, {{"Galvo_1_Sign", -1.0}, {"Galvo_2_Sign", 1.0}}},
        {"galvo 1 is X", "GALVOX=0\n", {"<b>Galvo 1 is X</b>: Yes "}, {}, {{"Galvo_1_is_X", true}}},
        {"open MO delay ms to us", "m_nIPGOpenMoDelayTimeMs=8\n", {"<li><b>Open MO Delay</b>: 8 ms</li>"}, {},
         {{"Laser_OpenMODelay", 8000.0}}},
        {"Hz to kHz", "MAXPWMFREQ=20000\nMINPWMFREQ=1500\n", {"<li><b>Max Freq</b>: 20 kHz</li>", "<b>Min Freq</b>: 1.5 kHz"},
         {}, {{"Laser_MaxFreq", 20.0}, {"Laser_MinFreq", 1.5}}},
        {"active low", "m_nDoorInportLowValid=1\nm_nMarkStartPortLowValid=0\n",
         {"<b>Door Protect High/Low</b>: Low ", "<b>Start Mark High/Low</b>: High "}, {},
         {{"DoorProtectBitHigh", false}, {"StartMarkBitHigh", true}}},
        {"port not used", "DOORINPORT=-1\nSTARTMARKPORT=3\n", {"<b>Door Protect Switch Input</b>: None ",
         "<b>Start Marking Port</b>: 3 "}, {}, {{"DoorProtectPortBit", -1}, {"StartMarkPortBit", 3}}},
        {"tickle hidden unless CO2, written always", "LASERTYPE=3\nPWMTICKPERIOD=5000\n", {}, {"Tickle"},
         {{"Laser_TickleFreq", 5.0}}},
        {"tickle shown for CO2", "LASERTYPE=0\nPWMTICKPERIOD=5000\n", {"<b>Tickle Frequency</b>: 5 kHz"}, {},
         {{"Laser_TickleFreq", 5.0}}},
        {"integers round half up", "m_nMarkFinishPulseTimeMs=2.5\nREDLIGHTOUTPORT=-2.5\n", {}, {},
         {{"DoneMarkDuration", 3}, {"RedLightPortBit", -2}}},
        {"busy port is a float row", "MARKOUTPORT=2\n", {"<b>Laser Busy Port</b>: 2 "}, {}, {{"BusyPortBit", 2.0}}},
        {"float text", "REDLIGHTOFFSETX=0.1234567\nREDLIGHTSPEED=3000\n", {"<b>Red Dot Offset X</b>: 0.123457 mm",
         "<b>Frame Speed</b>: 3000 mm/s"}, {}, {{"RedDotOffsetX", double(0.1234567f)}, {"FrameSpeed", 3000.0}}},
        {"enable switch is never written", "ENABLECORFILE=0\n", {}, {"COR"},
         {{"EnableCorFile", QJsonValue(QJsonValue::Undefined)}}},
    };
    for (const Case &c : cases) {
        const ImportRun run = import(c.lines);
        ASSERT_TRUE(run.valid) << c.name;
        EXPECT_TRUE(run.error.isEmpty()) << c.name << ": " << qPrintable(run.error);
        // Checking the very start of the page also proves that no red error paragraph comes before
        // the summary.
        EXPECT_TRUE(run.page.startsWith(QLatin1String(
            "<h4>EZCad Config Summary:</h4> Click Next if settings are correct.<br/>Otherwise import another config or "
            "cancel.<ul>")))
            << c.name;
        for (const QString &s : c.shown)
            EXPECT_TRUE(run.page.contains(s)) << c.name << ": no " << qPrintable(s) << " in " << qPrintable(run.page);
        for (const QString &s : c.hidden)
            EXPECT_FALSE(run.page.contains(s)) << c.name << ": " << qPrintable(s);
        // Looking up an absent key yields an undefined value, so a case that expects Undefined
        // passes only if the key was not written.
        for (const Expect &e : c.written)
            EXPECT_EQ(run.device.settings.value(QLatin1String(e.key)), e.value) << c.name << ": " << e.key;
    }
}

// A laser that cannot be used still gives a valid run with a readable page, but nothing may be
// applied to the device.
TEST_F(EzCadImport, UnusableLasersBlockTheImport)
{
    struct Case
    {
        const char *name;
        QByteArray lines;
        const char *headline;
        const char *row;
    };
    // Source 4 has a name, so its headline can give it; source 99 and kinds 4 and 9 share the
    // general headline. Source 4 blocks here because LASERTYPE=3 makes the fiber source count; the
    // UV case above holds the same source and imports.
    const Case cases[] = {
        {"source 4", "LASERTYPE=3\nm_nIPGSerialNo=4\n", "Laser type QUANTEL_M20 is not currently supported.<br/>",
         "<span style='color:red;'>QUANTEL_M20 (Unsupported)</span>"},
        {"source without a name", "m_nIPGSerialNo=99\n", "No valid laser type found.<br/>",
         "<span style='color:red;'>Invalid Laser Type</span>"},
        {"SPI", "LASERTYPE=4\n", "No valid laser type found.<br/>", "<span style='color:red;'>Invalid Laser Type</span>"},
        {"unknown kind", "LASERTYPE=9\n", "No valid laser type found.<br/>", "Invalid Laser Type"},
    };
    for (const Case &c : cases) {
        // The field size is a good line in every case, so a refused import is refused as a whole
        // and not for lack of anything to apply.
        const ImportRun run = import(c.lines + "FIELDSIZE=110\n");
        ASSERT_TRUE(run.valid) << c.name;
        // The same text must arrive twice, once as the error and once as the first paragraph of
        // the page.
        EXPECT_EQ(run.error, QLatin1String(c.headline)) << c.name;
        EXPECT_TRUE(run.page.startsWith(QStringLiteral("<p style='color:red; font-size:1.5em'><b>%1</b></p>\n<h4>")
                                            .arg(QLatin1String(c.headline))))
            << c.name << qPrintable(run.page);
        EXPECT_TRUE(run.page.contains(QLatin1String(c.row))) << c.name;
        EXPECT_FALSE(run.applied) << c.name;
    }
}

// Pen values come from the "Default" section of the library only. If that section exists, all
// eight pen settings are written, with fallback values for what it lacks; if not, none are.
TEST_F(EzCadImport, DefaultPenFromThePenLibrary)
{
    // The order matters: entry i is compared with entry i of the expected array below, so a new
    // key needs its value at the same place.
    const char *penKeys[] = {"Default_LaserOn_TC", "Default_LaserOff_TC", "Default_End_TC", "Default_Polygon_TC",
                             "Default_JumpSpeed", "Default_MinJumpDelay", "Default_MaxJumpDelay",
                             "Default_MaxJumpDistance"};
    ImportRun run = import("LASERTYPE=3\n");
    for (const char *k : penKeys)
        EXPECT_FALSE(run.device.settings.contains(QLatin1String(k))) << "no library: " << k;
    EXPECT_FALSE(run.page.contains(QLatin1String("Jump Speed")));

    // Pen1 comes first with a speed of 1, which would show up if the first section were taken
    // instead of the one called Default. STARTTC holds text that is no number.
    run = import("LASERTYPE=3\n", "[Pen1]\nJUMPSPEED=1\n[Default]\nJUMPSPEED=3000\nSTARTTC=text\n");
    // Only 3000 comes from the file. The unreadable STARTTC ends at 100, as do the delays that are
    // absent, and the jump limits fall back to 100, 200 and 10.
    const QJsonValue expected[] = {100, 100, 100, 100, 3000.0, 100, 200, 10};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(run.device.settings.value(QLatin1String(penKeys[i])), expected[i]) << penKeys[i];
    EXPECT_TRUE(run.page.contains(QLatin1String("<li><b>Jump Speed</b>: 3000 mm/sec</li>")));

    // Without a "Default" section the pen gives nothing; a fraction of a delay is cut.
    run = import("", "[Pen1]\nJUMPSPEED=1\n");
    EXPECT_FALSE(run.device.settings.contains(QStringLiteral("Default_JumpSpeed")));
    // Pen delays are cut towards zero, unlike the rounded integers of the markcfg: -12.9 gives
    // -12, where rounding would give -13.
    run = import("", "[Default]\nSTARTTC=-12.9\n");
    EXPECT_EQ(run.device.settings.value(QStringLiteral("Default_LaserOn_TC")), -12);
}

TEST_F(EzCadImport, OnlyWhatTheFileHoldsIsWritten)
{
    // UNKNOWN and the spaced "A = 5" are lines the importer has no row for; they must neither fail
    // the import nor leave a trace.
    const ImportRun run = import("FIELDSIZE=110\nFIELDANGLE=0.5\nUNKNOWN=4\nA = 5\n");
    EXPECT_EQ(run.device.width, 110.0f);
    EXPECT_EQ(run.device.height, 110.0f);
    // The whole object is compared, so an extra key fails too. The field size is missing here
    // because it goes to width and height, not into the settings.
    EXPECT_EQ(run.device.settings, (QJsonObject{{QStringLiteral("FieldAngle"), 0.5}}));
    EXPECT_TRUE(run.page.contains(QLatin1String("<li><b>Field Size</b>: 110 mm</li>")));
    EXPECT_TRUE(run.page.contains(QStringLiteral("<li><b>Field Angle</b>: 0.5 \u00B0</li>")));
}

// The page follows its own display order, whatever the order in the file. Rows outside that order
// come last.
TEST_F(EzCadImport, SummaryInDisplayOrderThenTheOtherRowsByKey)
{
    // The keys stand in the reverse of the order expected on the page, so simply echoing the file
    // would fail.
    ImportRun run = import("MARKOUTPORT=2\nREDLIGHTOUTPORT=1\nLASERTYPE=3\nFIELDSIZE=110\n", "[Default]\nJUMPSPEED=3000\n");
    const QStringList labels = {"<b>Laser Type</b>", "<b>Field Size</b>", "<b>Red Light Port</b>", "<b>Jump Speed</b>",
                                "<b>Laser On Delay uS</b>", "<b>Laser Busy Port</b>"};
    // indexOf returns -1 for a missing label, which is never greater than the last position, so
    // this start value makes a missing first label fail as well.
    int at = -1;
    for (const QString &label : labels) {
        const int next = run.page.indexOf(label);
        EXPECT_GT(next, at) << qPrintable(label);
        at = next;
    }
    // A header in the last line: only the default pen is listed.
    const QString config = dir.filePath(QStringLiteral("EZCad/plug/markcfg7"));
    // The file is written directly, because import() would put a header in front and remove the
    // library. LASERTYPE now stands before any section and is ignored, while the library of the
    // first import is still in place.
    writeFileBytes(config, "LASERTYPE=3\n[LMC_CFG]");
    EzCadConfigImport importer;
    run = runImport(importer, config);
    ASSERT_TRUE(run.valid);
    // Eight rows and eight settings are exactly the default pen's.
    EXPECT_EQ(run.page.count(QLatin1String("<li>")), 8);
    EXPECT_EQ(run.device.settings.size(), 8);
}

// The import still succeeds, but a size that makes no work area must not replace the one in the
// record.
TEST_F(EzCadImport, AFieldSizeOfZeroOrLessKeepsTheWorkArea)
{
    for (const char *size : {"0", "-110"}) {
        const ImportRun run = import(QByteArray("FIELDSIZE=") + size + "\n");
        ASSERT_TRUE(run.applied) << size;
        EXPECT_EQ(run.device.width, 0.0f) << size << ": the record's own, untouched";
        EXPECT_EQ(run.device.height, 0.0f) << size;
    }
}

// Guards the table against misspelt keys, which would otherwise be written under a name no device
// setting has.
TEST(EzCadImportTables, EveryRowNamesAGalvoDeviceKey)
{
    EzCadConfigImport ezcad;
    // Adding or removing a row means changing this count too.
    EXPECT_EQ(ezcad.keyTable.size(), 59);
    for (auto it = ezcad.keyTable.cbegin(); it != ezcad.keyTable.cend(); ++it) {
        // Two rows are exempt from the lookup. EnableCorFile is the switch that the value cases
        // expect never to be written.
        if (it->deviceKey != QLatin1String("UserDeviceDef.Size") && it->deviceKey != QLatin1String("EnableCorFile"))
            EXPECT_NE(findGalvoDeviceKey(it->deviceKey), nullptr) << qPrintable(it->deviceKey);
    }
}

namespace {

// The correction file named by a markcfg, copied into the preferences folder.
class EzCadCorrection : public EzCadImport
{
protected:
    // The laser and the field size are valid in every call, so whatever differs between two runs
    // comes from the correction file. A width of 110 means that the markcfg's own size was kept.
    ImportRun importCor(const QString &corfile, bool enabled = true)
    {
        QByteArray lines = "LASERTYPE=3\nFIELDSIZE=110\nCORFILE=" + corfile.toUtf8() + "\n";
        // When disabled, the switch line is left out altogether; a switch present but set to 0 is
        // tested separately.
        if (enabled)
            lines += "ENABLECORFILE=1\n";
        return import(lines);
    }
    // The preferences folder is not part of the test's temporary folder and may already hold
    // files, so copies are found by comparing the listing with one taken before the import.
    QStringList newFiles(const QStringList &before) const
    {
        QStringList now = prefsFolderFiles();
        for (const QString &f : before)
            now.removeOne(f);
        return now;
    }
};

} // namespace

TEST_F(EzCadCorrection, AValidFileIsCopiedAndGivesTheWorkArea)
{
    for (const char *name : {"format1.cor", "format2.cor"}) {
        const QStringList before = prefsFolderFiles();
        const QString source = galvoFixture("lens/") + QLatin1String(name);
        const ImportRun run = importCor(source);
        ASSERT_TRUE(run.applied) << name;
        const QStringList copies = newFiles(before);
        // Fatal, because the lines below take the first copy and would have none.
        ASSERT_EQ(copies.size(), 1) << name;
        // The copy's name is six letters or digits, an underscore and the original name, so
        // imports of files with equal names do not overwrite each other.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9]{6}_%1$").arg(QLatin1String(name)))
                        .match(copies.first())
                        .hasMatch())
            << qPrintable(copies.first());
        const QString copy = QDir(CachedPrefsDir()).absoluteFilePath(copies.first());
        // The device must point at the copy, so it keeps working when the EZCad folder is gone.
        EXPECT_EQ(run.device.settings.value(QStringLiteral("CorrectionFile")).toString(), copy);
        EXPECT_EQ(readFileBytes(copy), readFileBytes(source));
        EXPECT_TRUE(run.page.contains(QStringLiteral("<li><b>Correction File</b>: %1 </li>").arg(QLatin1String(name))));
        // The copy's own field size, not a size nothing set.
        const float field = QByteArray(name) == "format1.cor" ? 110.0f : 175.0f;
        // The markcfg says 110 as well, so format1.cor alone could not tell which size won; the
        // 175 of format2.cor shows that the correction file's does.
        EXPECT_NEAR(run.device.width, field, 1e-3) << name;
        EXPECT_NEAR(run.device.height, field, 1e-3) << name;
    }
    // Two imports of one file leave two copies.
    const QStringList before = prefsFolderFiles();
    importCor(galvoFixture("lens/format2.cor"));
    importCor(galvoFixture("lens/format2.cor"));
    EXPECT_EQ(newFiles(before).size(), 2);
}

TEST_F(EzCadCorrection, NoSwitchNoCopy)
{
    const QStringList before = prefsFolderFiles();
    // Three ways to lack a correction: no switch, a switch without a file, and a switch set to 0.
    // All three imports run while the list is built, before the first check.
    for (const ImportRun &run : {importCor(galvoFixture("lens/format2.cor"), false),
                                 import("LASERTYPE=3\nENABLECORFILE=1\n"),
                                 import("CORFILE=" + galvoFixture("lens/format2.cor").toUtf8() + "\nENABLECORFILE=0\n")}) {
        // The match is case sensitive and aims at the error texts, which write COR in capitals.
        EXPECT_FALSE(run.page.contains(QLatin1String("COR"))) << qPrintable(run.page);
        EXPECT_FALSE(run.device.settings.contains(QStringLiteral("CorrectionFile")));
    }
    EXPECT_EQ(newFiles(before), QStringList());
}

// A bad correction file costs only the correction: the page reports it, the rest of the import is
// applied and the field size of the markcfg stays.
TEST_F(EzCadCorrection, UnusableFilesAreReportedAndNeverCopiedOutside)
{
    const QString garbage = dir.filePath(QStringLiteral("garbage.cor"));
    writeFileBytes(garbage, "not a correction file");
    const QString big = dir.filePath(QStringLiteral("big.cor"));
    // 131073 bytes is one more than 128 KiB (131072), the smallest size that must be refused
    // before copying.
    writeFileBytes(big, QByteArray(131073, 'J'));
    const QString fifo = dir.filePath(QStringLiteral("pipe.cor"));
    // Opening a pipe for reading waits for a writer, and none ever comes. An importer that opened
    // it would hang this test instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    const QString corrupt = QStringLiteral("Data in specified COR file appears to be corrupt:<br/>%1<br/>");
    const QString missing = QStringLiteral("Unable to locate specified COR file: %1<br/>You will have to manually load "
                                           "your COR file in Device Settings.<br/>");
    struct Case
    {
        const char *name;
        QString corfile;
        QString headline;
        // Garbage of acceptable size is copied before its content is found to be bad, so that case
        // leaves one file; the others leave none.
        int copies;
    };
    const Case cases[] = {
        {"garbage", garbage, corrupt, 1},
        {"larger than the reader reads", big, corrupt, 0},
        {"missing", dir.filePath(QStringLiteral("none.cor")), missing, 0},
        {"a device", QStringLiteral("/dev/zero"), missing, 0},
        {"a pipe", fifo, missing, 0},
        {"a folder", dir.path(), missing, 0},
        {"a Windows path", QStringLiteral("C:\\EZCad\\Lens\\lens.cor"), missing, 0},
        {"names a parent", dir.path() + QStringLiteral("/.."), missing, 0},
        {"names a folder", dir.path() + QStringLiteral("/"), missing, 0},
        {"names itself", QStringLiteral("C:\\Lens\\."), missing, 0},
        // Shown as text, not as markup the page would act on.
        {"markup", QStringLiteral("<b>lens</b> &amp; <i>.cor"), missing, 0},
    };
    for (const Case &c : cases) {
        const QStringList before = prefsFolderFiles();
        const ImportRun run = importCor(c.corfile);
        ASSERT_TRUE(run.applied) << c.name << ": a correction file never blocks the import";
        // The page must carry the escaped form, so "<b>" appears as "&lt;b&gt;" and a literal
        // "&amp;" as "&amp;amp;".
        const QString shown = c.corfile.toHtmlEscaped();
        EXPECT_TRUE(run.page.startsWith(QStringLiteral("<p style='color:red; font-size:1.5em'><b>%1</b></p>\n")
                                            .arg(c.headline.arg(shown))))
            << c.name << ": " << qPrintable(run.page);
        EXPECT_TRUE(run.page.contains(QStringLiteral("<span style='color:red;'>Invalid COR file: %1</span>").arg(shown)))
            << c.name;
        // Only the italic tag is checked, as the page uses bold tags of its own.
        EXPECT_FALSE(run.page.contains(QLatin1String("<i>"))) << c.name;
        EXPECT_FALSE(run.device.settings.contains(QStringLiteral("CorrectionFile"))) << c.name;
        EXPECT_EQ(run.device.width, 110.0f) << c.name;
        EXPECT_EQ(newFiles(before).size(), c.copies) << c.name;
    }
    // Nothing landed beside the sources or above the preferences folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System).size(), 3);
}
