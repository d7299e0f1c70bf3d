/*
 * Runs the image picker against scripted answers: known preferences are put behind GlobalPrefs,
 * answers are queued, and both the returned name and the recorded question are checked.
 */
#include "DialogScript.h"
#include "ImageFileChooser.h"
#include "Prefs.h"
#include "TranslatorDescriptor.h"

#include <gtest/gtest.h>

namespace {

TEST(ImageFileChooser, AsksForOneImageFromTheLastImportFolder)
{
    Prefs prefs;
    prefs.lastImportPath = QStringLiteral("/tmp/pictures");
    Prefs *previous = GlobalPrefs;
    GlobalPrefs = &prefs;
    DialogScript script;
    // A question with no queued answer fails the test.
    script.onUnexpected = [](const DialogScript::Question &q) { ADD_FAILURE() << q.title.toStdString(); };

    // Two files are answered, but only the first may come back.
    script.answerFiles({QStringLiteral("/tmp/pictures/logo.png"), QStringLiteral("/tmp/pictures/other.png")});
    EXPECT_EQ(GetImageFileName(nullptr), QStringLiteral("/tmp/pictures/logo.png"));
    ASSERT_EQ(script.questions().size(), 1);
    EXPECT_EQ(script.questions().first().title, QStringLiteral("Import an image"));
    EXPECT_EQ(script.lastFolder, QStringLiteral("/tmp/pictures"));
    // Exactly the importer's image types, in one filter.
    ASSERT_EQ(script.lastFilters.size(), 1);
    EXPECT_EQ(script.lastFilters.first(), QStringLiteral("Image files (%1)").arg(ImageFilePatterns()));
    EXPECT_TRUE(script.lastFilters.first().contains(QStringLiteral("*.png")));

    // An empty answer, as after cancelling, gives an empty name.
    script.answerFiles({});
    EXPECT_TRUE(GetImageFileName(nullptr).isEmpty());
    GlobalPrefs = previous;
}

} // namespace
