#include "SaveFileWriter.h"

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
