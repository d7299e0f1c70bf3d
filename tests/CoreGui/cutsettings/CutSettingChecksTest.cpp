/*
 * Checks confirmImageDpi, which asks before an image layer with a very high DPI is accepted. Each
 * table row runs once with a scripted yes and once with a scripted no. At the limit the setting
 * passes without a question; above it one question names the limit, and its answer is the return
 * value.
 */
#include "CutSettingChecks.h"

#include "DialogScript.h"

#include <gtest/gtest.h>

using namespace CutSettingChecks;

TEST(CutSettingChecks, ImageDpiAboveTheLimitAsks)
{
    struct Row
    {
        const char *name;
        float dpi;
        int mode;
        bool beginner;
        int limitInText; // 0: no question
    };
    // The beginner flag lowers the limit of threshold and halftone: 601 in mode 0 asks about 600,
    // while without the flag even 1000 passes.
    const Row rows[] = {
        {"grayscale at the limit", 600.0f, 9, false, 0},
        {"grayscale over", 601.0f, 9, false, 600},
        {"threshold at the limit", 1000.0f, 0, false, 0},
        {"threshold over", 1001.0f, 0, false, 1000},
        {"newsprint over", 1001.0f, 6, false, 1000},
        {"halftone at the limit", 1000.0f, 7, false, 0},
        {"beginner threshold", 601.0f, 0, true, 600},
        {"beginner halftone", 601.0f, 7, true, 600},
        {"beginner stucki", 601.0f, 4, true, 600},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        for (bool answer : {true, false}) {
            // A new script per answer drops an answer that no question used up.
            DialogScript script;
            script.answerMessage(answer);
            const bool accepted = confirmImageDpi(row.dpi, row.mode, row.beginner);
            if (row.limitInText == 0) {
                EXPECT_TRUE(accepted);
                EXPECT_TRUE(script.questions().isEmpty());
                continue;
            }
            ASSERT_EQ(script.questions().size(), 1);
            EXPECT_EQ(script.questions().first().title, QStringLiteral("Setting sanity check"));
            EXPECT_TRUE(script.questions().first().text.startsWith(
                QStringLiteral("Your DPI setting is over %1,").arg(row.limitInText)));
            EXPECT_EQ(accepted, answer) << "No keeps the editor open";
        }
    }
}
