#include "SaveFileWriter.h"

#include "FileSizeCap.h"
#include "TestFiles.h"

#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A file that cannot be created is told from one that cannot be written; the reason comes from
// the file and is cleared by a write that succeeds.
TEST(SaveFileWriter, TellsWhyAndAtWhichStep)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kept.txt"));
    writeFileBytes(path, "old");
    QString why = QStringLiteral("stale");
    SaveFileWriter::Result result = SaveFileWriter::Write_Ok;

    EXPECT_FALSE(SaveFileWriter::write(path, [](QSaveFile &) { return false; }, &why, &result));
    EXPECT_EQ(result, SaveFileWriter::Write_Failed);
    EXPECT_EQ(readFileBytes(path), QByteArray("old"));

    EXPECT_FALSE(SaveFileWriter::write(dir.filePath(QStringLiteral("no/such/folder/file.txt")), QByteArray("new"), &why,
                                       &result));
    EXPECT_EQ(result, SaveFileWriter::Write_NotOpened);
    EXPECT_FALSE(why.isEmpty());

    EXPECT_TRUE(SaveFileWriter::write(path, QByteArray("new"), &why, &result));
    EXPECT_EQ(result, SaveFileWriter::Write_Ok);
    EXPECT_TRUE(why.isEmpty());
    EXPECT_EQ(readFileBytes(path), QByteArray("new"));
}

// A disk that fills part way through a write: one write larger than the write buffer, a run of
// small writes whose buffer fills and flushes within a write, or the last flush of a file the
// buffer held whole. Each failure names the system's reason; a write stopped part way left
// "Unknown error" (the reason Qt keeps only for a call that wrote nothing).
TEST(SaveFileWriter, AWriteCutOffByAFullDiskGivesTheSystemsReason)
{
    const struct
    {
        const char *name;
        SaveFileWriter::Fill fill;
    } rows[] = {
        {"one write of 112 KB",
         [](QSaveFile &file) {
             const QByteArray bytes(112 * 1024, 'x');
             return file.write(bytes) == bytes.size();
         }},
        {"small writes that flush the buffer",
         [](QSaveFile &file) {
             const QByteArray line(100, 'y');
             for (int i = 0; i < 1200; ++i)
                 if (file.write(line) != line.size())
                     return false;
             return true;
         }},
        {"a file the buffer holds",
         [](QSaveFile &file) {
             const QByteArray bytes(9000, 'z');
             return file.write(bytes) == bytes.size();
         }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kept.txt"));
        writeFileBytes(path, "old");
        QString why;
        SaveFileWriter::Result result = SaveFileWriter::Write_Ok;
        bool written = true;
        {
            // Room for 5000 bytes, fewer than each fill writes.
            FileSizeCap cap(5000);
            ASSERT_TRUE(cap.isSet());
            written = SaveFileWriter::write(path, row.fill, &why, &result);
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(result, SaveFileWriter::Write_Failed);
        EXPECT_EQ(why, QStringLiteral("File too large"));
        EXPECT_EQ(readFileBytes(path), QByteArray("old"));
    }
}
