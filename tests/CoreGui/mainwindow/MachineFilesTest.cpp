#include "DeviceProfile.h"
#include "DialogScript.h"
#include "FakeJobProtocol.h"
#include "FileSizeCap.h"
#include "MachineFiles.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(MachineFiles, TargetNamesCountUp)
{
    const struct
    {
        const char *name, *next;
    } rows[] = {
        {"JOB007", "JOB008"}, {"A9", "A0"}, {"R2D2", "R2D3"}, {"NAME", "NAME"}, {"", ""},
        {"99", "00"}, {"JOB 12 copy", "JOB 13 copy"}, {"9999999999", "9999999999"}, // too long for 32 bits
    };
    for (const auto &row : rows)
        EXPECT_EQ(MachineFiles::incrementTargetName(row.name), QByteArray(row.next)) << row.name;
}

TEST(MachineFiles, FilterPutsTheLastExtensionFirst)
{
    const struct
    {
        const char *last, *filter, *first;
    } rows[] = {
        {"nc", "GCode (*.nc *.gc)", "nc"},
        {"", "GCode (*.gc *.nc)", "gc"},
        {"NC", "GCode (*.gc *.nc)", "gc"}, // the match is case-sensitive
        {"txt", "GCode (*.gc *.nc)", "gc"},
    };
    for (const auto &row : rows) {
        QStringList exts{QStringLiteral("gc"), QStringLiteral("nc")};
        EXPECT_EQ(MachineFiles::saveFilter(QStringLiteral("GCode"), exts, QLatin1String(row.last)),
                  QLatin1String(row.filter));
        EXPECT_EQ(exts.first(), QLatin1String(row.first));
    }
}

TEST(MachineFiles, LargeJobIsWrittenInChunks)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("job.nc"));
    QByteArray bytes(600 * 1024, 'G');
    bytes[0] = 'A';
    bytes[bytes.size() - 1] = 'Z';
    QStringList labels;
    QVector<int> values;
    ASSERT_TRUE(MachineFiles::writeJobFile(path, bytes, [&](int value, int maximum, const QString &label) {
        EXPECT_EQ(maximum, 2); // 614400 / 262144
        values << value;
        labels << label;
    }));
    // 262144 + 262144 + 90112 bytes.
    EXPECT_EQ(values, (QVector<int>{0, 1, 2, 2, 2}));
    EXPECT_EQ(labels.mid(0, 4), (QStringList{QStringLiteral("Writing ..."), QStringLiteral("Writing 0 of 0 Mb..."),
                                             QStringLiteral("Writing 0 of 0 Mb..."), QStringLiteral("Writing 0 of 0 Mb...")}));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
}

// A write that cannot be made leaves no file behind.
TEST(MachineFiles, FailedWriteLeavesNoFile)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("gone/job.nc"));
    QString error;
    EXPECT_FALSE(MachineFiles::writeJobFile(missing, "G0\n", nullptr, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(missing));

}

// A disk that fills during the write: the second of two chunks goes out in part only (the file
// may grow to 300 KiB of the 400 KiB job). Each chunk's write is checked, so the save fails, and the
// file already there keeps its bytes with nothing left beside it; unchecked, the short write went
// unseen and the cut-off job replaced it as if saved.
TEST(MachineFiles, AWriteCutShortKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("job.nc"));
    const QByteArray old = "; the job saved before\n";
    writeFileBytes(path, old);
    const QByteArray bytes(400 * 1024, 'G');
    QString error;
    bool written = true;
    {
        FileSizeCap cap(300 * 1024);
        ASSERT_TRUE(cap.isSet());
        written = MachineFiles::writeJobFile(path, bytes, nullptr, &error);
    }
    EXPECT_FALSE(written);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readFileBytes(path), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("job.nc")});
}

TEST(MachineFiles, SaveAsksForTheFileAndRemembersTheDevicesChoice)
{
    QTemporaryDir dir;
    FakeJobProtocol protocol;
    DeviceProfile &device = protocol.device;
    device.SetString("LastExportExt", QStringLiteral("nc"));
    device.SetString("LastMachineFilePath", dir.path());
    DialogScript script;
    const QString path = dir.filePath(QStringLiteral("out/sign.gc"));
    QDir().mkpath(dir.filePath(QStringLiteral("out")));
    script.answerFiles({path});
    ASSERT_TRUE(MachineFiles::saveJob("G1 X5\n", protocol, device, QStringLiteral("/p/sign.ztrl2"), nullptr, nullptr));
    EXPECT_EQ(script.lastFilters, QStringList{QStringLiteral("GCode (*.nc *.gc)")});
    EXPECT_EQ(script.lastFolder, dir.path());
    QString last;
    device.GetString("LastExportExt", last);
    EXPECT_EQ(last, QStringLiteral("gc"));
    device.GetString("LastMachineFilePath", last);
    EXPECT_EQ(last, dir.filePath(QStringLiteral("out")));

    script.answerFiles({dir.filePath(QStringLiteral("nowhere/sign.nc"))});
    EXPECT_FALSE(MachineFiles::saveJob("G1 X5\n", protocol, device, QString(), nullptr, nullptr));
    EXPECT_EQ(script.questions().last().title, QStringLiteral("Save failed"));

    script.answerFiles({});
    EXPECT_FALSE(MachineFiles::saveJob("G1 X5\n", protocol, device, QString(), nullptr, nullptr)) << "cancelled";
}

TEST(MachineFiles, MachineFileFromDiskGoesUnderItsNameAndRefusalIsReported)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sign.nc"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("G1 X1\n");
    }
    FakeJobProtocol protocol;
    const QByteArray target = "JOB1";
    const struct
    {
        int result;
        bool upload;
        const char *call;
        bool reported;
    } rows[] = {
        {Protocol::TransferDone, false, "SendJob G1 X1\n 1", false},
        {Protocol::TransferDone, true, "UploadFile G1 X1\n run=0", false},
        {Protocol::TransferFailed, false, "SendJob G1 X1\n 1", true},
        {Protocol::TransferFailed, true, "UploadFile G1 X1\n run=0", true},
    };
    for (const auto &row : rows) {
        DialogScript script;
        script.answerFiles({path});
        protocol.sendResult = row.result;
        protocol.calls.clear();
        QString folder;
        EXPECT_EQ(MachineFiles::sendMachineFile(protocol, target, QStringLiteral("/p/panel.ztrl2"), dir.path(),
                                                row.upload, nullptr, &folder),
                  row.result == Protocol::TransferDone);
        EXPECT_EQ(protocol.calls, QStringList{QLatin1String(row.call)});
        EXPECT_EQ(protocol.targetSeen, QByteArray("SIGN")) << "the file's upper-cased base name for the transfer";
        EXPECT_EQ(protocol.JobTargetName(), QByteArray("JOB1")) << "the project's name comes back after the transfer";
        EXPECT_EQ(folder, dir.path());
        EXPECT_EQ(!script.questions().isEmpty() && script.questions().last().title == QLatin1String("Transfer failed"),
                  row.reported);
    }
}

TEST(MachineFiles, JobLogQuotesFieldsThatNeedIt)
{
    const struct
    {
        const char *value, *field;
    } rows[] = {
        {"/p/sign.ztrl2", "/p/sign.ztrl2"},
        {"/p/a,b.ztrl2", "\"/p/a,b.ztrl2\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"", ""},
    };
    for (const auto &row : rows)
        EXPECT_EQ(MachineFiles::csvField(QString::fromUtf8(row.value)), QString::fromUtf8(row.field)) << row.value;

    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("jobs.csv"));
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7));
    ASSERT_TRUE(MachineFiles::writeJobLog(log, when, QStringLiteral("Laser"), QStringLiteral("/p/a,b.ztrl2"), QString()));
    ASSERT_TRUE(MachineFiles::writeJobLog(log, when, QStringLiteral("Laser"), QString(), QStringLiteral("JOB1")));
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("Timestamp,Device,Project,Sent File\n"
                                      "2026-03-04T05:06:07,Laser,\"/p/a,b.ztrl2\",\n"
                                      "2026-03-04T05:06:07,Laser,,JOB1\n"));
    EXPECT_FALSE(MachineFiles::writeJobLog(dir.filePath(QStringLiteral("none/jobs.csv")), when, QString(), QString(),
                                           QString()));
}

} // namespace
