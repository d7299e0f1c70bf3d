// The scanning-offset table of the device settings dialog: the entry editor, files and the
// controller's table, and the order the planner relies on.
#include "DeviceSettingsDialog.h"
#include "ui_DeviceSettingsDialog.h"

#include "DeviceSettingsTestSupport.h"
#include "DialogScript.h"
#include "FileSizeCap.h"
#include "DisplayUnits.h"
#include "ReverseIntervalItemEntry.h"
#include "ScanOffsetFile.h"

#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Table = QVector<QVector<float>>; // speed, line shift, start adjust

Table tableOf(const QVector<ScanOffset> &list)
{
    Table t;
    for (const ScanOffset &e : list)
        t.append({e.Speed, e.LineShift, e.StartAdjust});
    return t;
}

class ScanOffsets : public testing::Test
{
protected:
    void SetUp() override
    {
        SetDisplayUnits(0);
        script.onUnexpected = [](const DialogScript::Question &q) { ADD_FAILURE() << "unexpected: " << q.title.toStdString(); };
        profile.Name = QStringLiteral("Ruida");
        protocol.SetDeviceProfile(&profile);
        dialog.profile = &profile;
        dialog.protocol = &protocol;
    }
    void TearDown() override { SetDisplayUnits(0); }
    void showWith(const QVector<ScanOffset> &list)
    {
        profile.ReverseIntervals = list;
        dialog.show();
    }
    QString write(const QByteArray &content)
    {
        const QString path = dir.filePath(QStringLiteral("offsets.ztso"));
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(content);
        return path;
    }
    void import(const QByteArray &content)
    {
        script.answerFiles({write(content)});
        dialog.form()->pbImportOffsets->click();
    }
    // Types the values into the next entry editor and presses OK.
    static void typeEntry(double speed, double shift, double adjust)
    {
        onNextModal<ReverseIntervalItemEntry>([=](ReverseIntervalItemEntry *e) {
            e->findChild<QDoubleSpinBox *>(QStringLiteral("sbSpeed"))->setValue(speed);
            e->findChild<QDoubleSpinBox *>(QStringLiteral("sbLineShift"))->setValue(shift);
            e->findChild<QDoubleSpinBox *>(QStringLiteral("sbStartOffset"))->setValue(adjust);
            e->accept();
        });
    }
    void selectRow(int row)
    {
        QTreeWidget *tree = dialog.form()->twScanOffset;
        tree->clearSelection();
        tree->topLevelItem(row)->setSelected(true);
    }

    QTemporaryDir dir;
    DialogScript script;
    DeviceProfile profile;
    FakeProtocol protocol{QStringLiteral("Ruida"), {"HasScanOffsetTable", "ReadScanOffsets", "IsGCodeBased"}};
    DeviceSettingsDialog dialog;
};

} // namespace

TEST_F(ScanOffsets, AddEditAndDeleteKeepOneEntryPerSpeedInOrder)
{
    showWith({{100, 0.1f, 0}, {200, 0.2f, 0}});
    Ui_DeviceSettingsDialog *ui = dialog.form();

    typeEntry(150, 0.15, 0.05);
    ui->pbAddOffset->click();
    EXPECT_EQ(tableOf(dialog.scanOffsets), (Table{{100, 0.1f, 0}, {150, 0.15f, 0.05f}, {200, 0.2f, 0}}));

    // An equal speed replaces.
    typeEntry(200, 0.5, 0);
    ui->pbAddOffset->click();
    EXPECT_EQ(tableOf(dialog.scanOffsets), (Table{{100, 0.1f, 0}, {150, 0.15f, 0.05f}, {200, 0.5f, 0}}));

    // Editing 100 to 300 moves it past 200; the editor opens with the row's values.
    double shownSpeed = 0;
    onNextModal<ReverseIntervalItemEntry>([&](ReverseIntervalItemEntry *e) {
        shownSpeed = e->findChild<QDoubleSpinBox *>(QStringLiteral("sbSpeed"))->value();
        e->findChild<QDoubleSpinBox *>(QStringLiteral("sbSpeed"))->setValue(300);
        e->accept();
    });
    QTreeWidgetItem *first = ui->twScanOffset->topLevelItem(0);
    emit ui->twScanOffset->itemDoubleClicked(first, 1);
    EXPECT_EQ(shownSpeed, 100.0);
    EXPECT_EQ(tableOf(dialog.scanOffsets), (Table{{150, 0.15f, 0.05f}, {200, 0.5f, 0}, {300, 0.1f, 0}}));
    EXPECT_EQ(ui->twScanOffset->topLevelItem(2)->text(0), QStringLiteral("300.0"));

    // Editing onto another entry's speed replaces that entry.
    typeEntry(200, 0.9, 0);
    emit ui->twScanOffset->itemDoubleClicked(ui->twScanOffset->topLevelItem(0), 0);
    EXPECT_EQ(tableOf(dialog.scanOffsets), (Table{{200, 0.9f, 0}, {300, 0.1f, 0}}));

    // Cancel changes nothing.
    onNextModal<ReverseIntervalItemEntry>([](ReverseIntervalItemEntry *e) { e->reject(); });
    ui->pbAddOffset->click();
    EXPECT_EQ(dialog.scanOffsets.size(), 2);

    selectRow(1);
    EXPECT_TRUE(ui->pbDeleteOffset->isEnabled());
    ui->pbDeleteOffset->click();
    EXPECT_EQ(tableOf(dialog.scanOffsets), (Table{{200, 0.9f, 0}}));
    EXPECT_FALSE(ui->pbDeleteOffset->isEnabled());

    // Only OK writes the list back.
    EXPECT_EQ(profile.ReverseIntervals.size(), 2);
    dialog.accept();
    EXPECT_EQ(tableOf(profile.ReverseIntervals), (Table{{200, 0.9f, 0}}));
}

TEST_F(ScanOffsets, LargeOffsetRefusedInInchesIsNotAdded)
{
    SetDisplayUnits(2);
    showWith({});
    // 1 in/s and 0.05 in: a shift of 1.27 mm at 25.4 mm/s.
    typeEntry(1, 0.05, 0);
    script.answerChoice(1);
    dialog.form()->pbAddOffset->click();
    EXPECT_TRUE(dialog.scanOffsets.isEmpty());
    ASSERT_EQ(script.questions().size(), 1);
    EXPECT_EQ(script.questions()[0].title, QStringLiteral("Large offset entered"));
}

// "Don't show this again." adds the entry and holds for the run: the window's flag, handed to
// each dialog, stays cleared; a dialog without it asks again.
TEST_F(ScanOffsets, DontShowAgainHoldsForEveryDialogSharingTheWindowsFlag)
{
    SetDisplayUnits(2);
    bool windowFlag = true;
    dialog.setLargeOffsetWarning(&windowFlag);
    showWith({});
    typeEntry(1, 0.05, 0);
    script.answerChoice(2);
    dialog.form()->pbAddOffset->click();
    EXPECT_EQ(dialog.scanOffsets.size(), 1);
    EXPECT_FALSE(windowFlag);
    typeEntry(2, 0.05, 0);
    dialog.form()->pbAddOffset->click();
    EXPECT_EQ(dialog.scanOffsets.size(), 2);
    EXPECT_EQ(script.questions().size(), 1);

    ScanOffset large;
    large.Speed = 25.4f;
    large.LineShift = 1.27f;
    DeviceSettingsDialog later;
    later.setLargeOffsetWarning(&windowFlag);
    EXPECT_TRUE(later.confirmLargeOffset(large));
    EXPECT_EQ(script.questions().size(), 1);
    DeviceSettingsDialog own;
    EXPECT_TRUE(own.largeOffsetWarning());
    script.answerChoice(1);
    EXPECT_FALSE(own.confirmLargeOffset(large));
    EXPECT_EQ(script.questions().size(), 2);
}

TEST_F(ScanOffsets, ImportReadsEachElementOverThePrevious)
{
    struct Case
    {
        const char *name;
        QByteArray file;
        Table expected;
    } cases[] = {
        {"missing fields keep the previous values",
         R"({"ScanOffsets":[{"Speed":100,"LineShift":0.2,"StartAdjust":0.1},{"Speed":50}]})",
         {{50, 0.2f, 0.1f}, {100, 0.2f, 0.1f}}},
        {"a string speed takes the previous speed, and the later entry wins",
         R"({"ScanOffsets":[{"Speed":100,"LineShift":0.2,"StartAdjust":0.1},{"Speed":"300","LineShift":0.5}]})",
         {{100, 0.5f, 0.1f}}},
        {"the first element's missing fields are 0", R"({"ScanOffsets":[{"LineShift":0.3}, 7, null]})", {{0, 0.3f, 0}}},
        {"list order is sorted by speed",
         R"({"ScanOffsets":[{"Speed":300,"LineShift":0.3},{"Speed":100,"LineShift":0.1},{"Speed":200,"LineShift":0.2}]})",
         {{100, 0.1f, 0}, {200, 0.2f, 0}, {300, 0.3f, 0}}},
        {"a number beyond float range keeps the previous", R"({"ScanOffsets":[{"Speed":100,"LineShift":1e300}]})",
         {{100, 0, 0}}},
        {"an empty array empties the list", R"({"ScanOffsets":[]})", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DeviceSettingsDialog d;
        d.profile = &profile;
        d.protocol = &protocol;
        d.show();
        script.answerFiles({write(c.file)});
        d.form()->pbImportOffsets->click();
        EXPECT_EQ(tableOf(d.scanOffsets), c.expected);
        EXPECT_EQ(d.form()->twScanOffset->topLevelItemCount(), c.expected.size());
    }
    EXPECT_TRUE(script.unexpected().isEmpty());
}

TEST_F(ScanOffsets, ImportOfABadFileLeavesTheListAlone)
{
    const Table before{{100, 0.1f, 0}};
    struct Case
    {
        const char *name;
        QByteArray file;
        bool asks;
    } cases[] = {
        {"empty file", "", false},
        {"not JSON", "{\"ScanOffsets\": [", false},
        {"no key", R"({"Offsets":[]})", false},
        {"not an array", R"({"ScanOffsets":{"Speed":5}})", true},
        {"over 1 MiB", QByteArray(MaxScanOffsetFileSize + 1, ' '), false},
    };
    showWith({{100, 0.1f, 0}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int asked = script.questions().size();
        if (c.asks)
            script.answerMessage(true);
        import(c.file);
        EXPECT_EQ(tableOf(dialog.scanOffsets), before);
        // The file dialog, the overwrite question where it gets that far, and the size warning.
        const bool tooLarge = c.file.size() > MaxScanOffsetFileSize;
        EXPECT_EQ(script.questions().size() - asked, 1 + (c.asks ? 1 : 0) + (tooLarge ? 1 : 0));
    }
    // Declining the overwrite question keeps the list too.
    script.answerMessage(false);
    import(R"({"ScanOffsets":[{"Speed":5}]})");
    EXPECT_EQ(tableOf(dialog.scanOffsets), before);
    EXPECT_EQ(script.questions().last().text,
              QStringLiteral("Proceeding will overwrite all existing scanning offsets. Are you sure you want to continue?"));
    EXPECT_TRUE(script.unexpected().isEmpty());
}

// The planner interpolates between neighbours of the stored list; an unsorted table would
// give it wrong offsets between speeds.
TEST_F(ScanOffsets, ImportedTableGivesThePlannerSortedOffsets)
{
    showWith({});
    import(R"({"ScanOffsets":[{"Speed":300,"LineShift":0.3},{"Speed":100,"LineShift":0.1},{"Speed":200,"LineShift":0.2}]})");
    dialog.form()->cbEnableReverseInterval->setChecked(true);
    dialog.accept();
    ScanOffsetEntry at;
    profile.ScanOffsetForSpeed(150, at);
    EXPECT_NEAR(at.LineShift, 0.15f, 1e-6);
    profile.ScanOffsetForSpeed(250, at);
    EXPECT_NEAR(at.LineShift, 0.25f, 1e-6);
}

TEST_F(ScanOffsets, ExportWritesWhatImportReads)
{
    showWith({});
    dialog.form()->pbExportOffsets->click();
    EXPECT_TRUE(script.questions().isEmpty()); // nothing to export: no file dialog

    dialog.setScanOffsets({{100, 0.125f, -0.5f}, {250, 0.2f, 0.1f}});
    const QString path = dir.filePath(QStringLiteral("out.ztso"));
    script.answerFiles({path});
    dialog.form()->pbExportOffsets->click();
    ASSERT_EQ(script.questions().size(), 1);
    EXPECT_EQ(script.questions()[0].title, QStringLiteral("Export Scanning Offsets"));
    EXPECT_EQ(script.lastFilters, QStringList{QStringLiteral("Scanning Offsets (*.ztso)")});
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QJsonValue offsets;
    QString error;
    ASSERT_EQ(readScanOffsetDocument(f.readAll(), offsets, error), ScanOffsetFileStatus::Ok);
    QVector<ScanOffsetEntry> back;
    ASSERT_TRUE(scanOffsetsFromJson(offsets, back));
    EXPECT_EQ(tableOf(back), (Table{{100, 0.125f, -0.5f}, {250, 0.2f, 0.1f}}));
}

// An export over an earlier one onto a full disk: the earlier file still imports and a box says
// why. Written in place, it was cut off ("unterminated string" at the next import) and nothing
// was said.
TEST_F(ScanOffsets, AnExportCutOffByAFullDiskKeepsTheEarlierFileAndSaysWhy)
{
    showWith({});
    const QString path = dir.filePath(QStringLiteral("out.ztso"));
    dialog.setScanOffsets({{100, 0.125f, -0.5f}});
    script.answerFiles({path});
    dialog.form()->pbExportOffsets->click();
    QFile earlier(path);
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    const QByteArray good = earlier.readAll();
    earlier.close();

    dialog.setScanOffsets({{100, 0.125f, -0.5f}, {250, 0.2f, 0.1f}, {400, 0.3f, 0.2f}});
    script.answerFiles({path});
    {
        FileSizeCap cap(rlim_t(good.size()));
        ASSERT_TRUE(cap.isSet());
        dialog.form()->pbExportOffsets->click();
    }
    ASSERT_EQ(script.questions().size(), 3);
    EXPECT_EQ(script.questions().last().title, QStringLiteral("Export Scanning Offsets"));
    EXPECT_EQ(script.questions().last().text,
              QStringLiteral("The scanning offsets could not be exported to '%1': File too large").arg(path));
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), good);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("out.ztso")});
}

TEST_F(ScanOffsets, ControllerTableIsReadSortedAndWrittenAsListed)
{
    protocol.controllerTable = {{300, 0.3f, 0}, {100, 0.1f, 0}};
    showWith({});
    Ui_DeviceSettingsDialog *ui = dialog.form();
    EXPECT_FALSE(ui->pbReadOffsets->isHidden());
    ui->pbReadOffsets->click();
    EXPECT_EQ(tableOf(dialog.scanOffsets), (Table{{100, 0.1f, 0}, {300, 0.3f, 0}}));
    EXPECT_TRUE(ui->cbEnableReverseInterval->isChecked());
    ui->pbWriteOffsets->click();
    EXPECT_EQ(tableOf(protocol.written), tableOf(dialog.scanOffsets));

    // A failed read changes nothing; an empty table unchecks the switch.
    protocol.answers.remove(QStringLiteral("ReadScanOffsets"));
    ui->pbReadOffsets->click();
    EXPECT_EQ(dialog.scanOffsets.size(), 2);
    protocol.answers.insert(QStringLiteral("ReadScanOffsets"));
    protocol.controllerTable.clear();
    ui->pbReadOffsets->click();
    EXPECT_TRUE(dialog.scanOffsets.isEmpty());
    EXPECT_FALSE(ui->cbEnableReverseInterval->isChecked());
}

TEST_F(ScanOffsets, TransferButtonsHideWithoutAControllerTable)
{
    FakeProtocol plain(QStringLiteral("GRBL"), {"IsGCodeBased"});
    dialog.protocol = &plain;
    dialog.show();
    EXPECT_TRUE(dialog.form()->pbReadOffsets->isHidden());
    EXPECT_TRUE(dialog.form()->pbWriteOffsets->isHidden());
}
