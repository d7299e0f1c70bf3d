// Choosing preferences to import: refused with an open project, asked to confirm only for an
// exact "ztprefs" name.
#include "ChoosePrefsImportFile.h"

#include "DialogScript.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"

#include <gtest/gtest.h>

// Drives ChoosePrefsImportFile with a DialogScript that supplies the dialog answers and records
// what was asked, so both the returned path and the questions can be checked. The global
// CurrentDocument decides the branch: a set document must give one notice and an empty result, a
// null one leads on to the file choice. Each test swaps that pointer and puts the held value back.
TEST(ChoosePrefsImportFile, AnActiveProjectIsRefusedWithoutAFileDialog)
{
    ProjectDocument doc;
    doc.filePath = QStringLiteral("/tmp/job.ztrl");
    ProjectDocument *held = CurrentDocument;
    CurrentDocument = &doc;
    DialogScript script;
    EXPECT_TRUE(ChoosePrefsImportFile(true).isEmpty());
    // Restored before the ASSERT below, which returns from the test on failure and would leave the
    // global pointing at a destroyed local.
    CurrentDocument = held;
    ASSERT_EQ(script.questions().size(), 1);
    EXPECT_EQ(script.questions().first().kind, QStringLiteral("notice"));
    EXPECT_EQ(script.questions().first().text,
              QStringLiteral("You may not import preferences with an active project. Please select File > New from the menu and try again."));
    EXPECT_TRUE(script.unexpected().isEmpty());
}

TEST(ChoosePrefsImportFile, OverwriteQuestionOnlyForExactZtprefs)
{
    const struct {
        const char *file;
        bool confirm;
        int answer; // -1: no question expected
        bool chosen;
    } rows[] = {
        {"/d/a.ztprefs", true, 1, true},
        {"/d/a.ztprefs", true, 0, false},
        {"/d/a.ztprefs", false, -1, true},
        {"/d/a.ZTPREFS", true, -1, true},
        {"/d/a.ztzip", true, -1, true},
        {"/d/a.ztvendor", true, -1, true},
    };
    ProjectDocument *held = CurrentDocument;
    CurrentDocument = nullptr;
    for (const auto &r : rows) {
        DialogScript script;
        script.answerFiles({QString::fromLatin1(r.file)});
        // With -1 no answer is queued; 1 accepts and 0 declines, so row two expects an empty path
        // although a file was picked.
        if (r.answer >= 0)
            script.answerMessage(r.answer == 1);
        const QString got = ChoosePrefsImportFile(r.confirm);
        EXPECT_EQ(got, r.chosen ? QString::fromLatin1(r.file) : QString()) << r.file;
        ASSERT_GE(script.questions().size(), 1) << r.file;
        EXPECT_EQ(script.questions().first().title, QStringLiteral("Import Prefences")) << r.file;
        EXPECT_EQ(script.lastFilters,
                  QStringList{QStringLiteral("Zentrel Preferences (*.ztprefs *.ztzip *.ztvendor)")});
        // Two questions are the file choice plus the confirmation; one is the file choice alone.
        EXPECT_EQ(script.questions().size(), r.answer >= 0 ? 2 : 1) << r.file;
        EXPECT_TRUE(script.unexpected().isEmpty()) << r.file;
    }
    // Cancel gives nothing.
    DialogScript script;
    script.answerFiles({});
    EXPECT_TRUE(ChoosePrefsImportFile(true).isEmpty());
    CurrentDocument = held;
}
