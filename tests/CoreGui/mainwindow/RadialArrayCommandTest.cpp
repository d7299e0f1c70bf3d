// The circular array command's close: an accepted dialog's copies as one undo group that adds
// them and, as chosen, selects and groups them with their sources; a rejected or empty one
// records nothing.
#include "RadialArrayCommand.h"

#include "DialogScript.h"
#include "GroupShape.h"
#include "Prefs.h"
#include "RadialArrayDialog.h"
#include "ShapeStepFixture.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSpinBox>

#include <memory>

namespace {

// One way of closing the dialog: the sources and preferences that go in, followed by the
// selection, group size and shape count expected afterwards.
struct CloseCase
{
    const char *name;
    bool twoSources;
    bool useLast;
    bool select;
    bool group;
    // A null string means the selection must be the one from before the dialog opened.
    QString selectedAfter; // without a group
    int groupMembers;      // 0: no group
    // Shapes directly in the document, a group counting as one: a source grouped with its three
    // copies gives 1.
    int topLevel;
};

// GoogleTest finds this by its argument's namespace and prints the case's name in a failure
// instead of the raw bytes.
void PrintTo(const CloseCase &c, std::ostream *os)
{
    *os << c.name;
}

class RadialArrayCommandTest : public ShapeStepFixture
{
protected:
    RadialArrayCommandTest()
    {
        prefs = std::make_unique<Prefs>();
        GlobalPrefs = prefs.get();
        // A question the script was not told to expect fails the test, with its text.
        script.onUnexpected = [](const DialogScript::Question &q) { ADD_FAILURE() << q.text.toStdString(); };
    }
    ~RadialArrayCommandTest() override
    {
        // The dialog goes while GlobalPrefs is still set. Left to the member destructors, it would
        // go only after the pointer had been cleared.
        dialog.reset();
        GlobalPrefs = nullptr;
    }

    RadialArrayDialog *open(int copyCount)
    {
        // The fixture keeps ownership, so the returned pointer is good until close() or the next
        // open().
        dialog = std::make_unique<RadialArrayDialog>(prefs.get());
        dialog->show();
        // The count includes the source's own place: on a full circle, 4 gives three copies of
        // each source.
        dialog->findChild<QSpinBox *>(QStringLiteral("sbCopies"))->setValue(copyCount);
        return dialog.get();
    }
    // The copies get names c1, c2, ... so that the selection reads as a line.
    void nameCopies()
    {
        // Call this between open() and close(), since finishing empties the dialog's list of
        // copies.
        int n = 0;
        for (Shape *copy : dialog->params().copies)
            names.insert(copy, QStringLiteral("c%1").arg(++n));
    }
    // The dialog closes, then the callback runs, then the dialog goes.
    void close(int result)
    {
        if (result)
            dialog->accept();
        else
            dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
        // The command reads its results from the dialog, so the dialog must still exist here and
        // is destroyed only afterwards.
        RadialArrayCommand::finish(dialog.get(), result);
        dialog.reset();
    }
    int topLevelCount() const
    {
        int n = 0;
        for (Shape *s = doc.firstShape(); s; s = s->nextShape())
            ++n;
        return n;
    }
    bool inDocument(const Shape *shape) const
    {
        // Looks at the top level and one level into groups. It only compares addresses, so a shape
        // that has been undone can be asked about without being touched.
        for (Shape *s = doc.firstShape(); s; s = s->nextShape()) {
            if (s == shape)
                return true;
            if (s->type() == Shape::Kind_Group)
                for (Shape *c = static_cast<GroupShape *>(s)->firstChild(); c; c = c->nextShape())
                    if (c == shape)
                        return true;
        }
        return false;
    }
    GroupShape *onlyGroup() const
    {
        // Gives the first group at the top level, or null; the separate shape count would reveal a
        // second one.
        for (Shape *s = doc.firstShape(); s; s = s->nextShape())
            if (s->type() == Shape::Kind_Group)
                return static_cast<GroupShape *>(s);
        return nullptr;
    }

    // Declared before the dialog, which holds a pointer to it, so that it is destroyed later.
    std::unique_ptr<Prefs> prefs;
    DialogScript script;
    std::unique_ptr<RadialArrayDialog> dialog;
};

class RadialArrayClose : public RadialArrayCommandTest, public testing::WithParamInterface<CloseCase>
{
};

// Squares a (and b) with four items on a full circle: three copies of what is copied.
TEST_P(RadialArrayClose, AcceptedCopiesAreOneEntryThatUndoesAndRedoes)
{
    const CloseCase &c = GetParam();
    // The choices are set before open(), which builds the dialog from these preferences.
    prefs->radialArrayUseLastAsCenter = c.useLast;
    prefs->radialArraySelectResults = c.select;
    prefs->radialArrayGroupResults = c.group;
    // The order matters: b is added last, so it is the one that serves as the centre when that is
    // chosen.
    selection.add(place(QStringLiteral("a"), 20));
    if (c.twoSources)
        selection.add(place(QStringLiteral("b"), 40));
    const std::string before = state();
    const QString selectedBefore = selected();
    open(4);
    nameCopies();
    // Taken before closing, because the dialog and its list are gone afterwards.
    const QVector<Shape *> copies = dialog->params().copies;
    close(1);

    ASSERT_EQ(GlobalUndoManager.undoList.count, 1);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Create Circular Array"));
    EXPECT_EQ(topLevelCount(), c.topLevel);
    GroupShape *group = onlyGroup();
    if (c.groupMembers) {
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->childCount(), c.groupMembers);
        EXPECT_EQ(selection.shapes, QVector<Shape *>{group});
    } else {
        EXPECT_EQ(group, nullptr);
        // Without a group the selection is either the listed names or, for a null string,
        // unchanged.
        EXPECT_EQ(selected(), c.selectedAfter.isNull() ? selectedBefore : c.selectedAfter);
    }
    const std::string after = state();

    GlobalUndoManager.undo();
    EXPECT_EQ(state(), before);
    for (Shape *copy : copies)
        EXPECT_FALSE(inDocument(copy));
    GlobalUndoManager.redo();
    EXPECT_EQ(state(), after);
    for (Shape *copy : copies)
        EXPECT_TRUE(inDocument(copy));
    // The second undo shows that redo left the entry in a state that can be undone again.
    GlobalUndoManager.undo();
    EXPECT_EQ(state(), before);
}

// With b as the centre, only a is copied: a, b and three copies make 5 shapes, or 2 when a and its
// copies form a group of 4 with b outside. With both copied, 2 sources and 6 copies make 8.
INSTANTIATE_TEST_SUITE_P(
        Choices, RadialArrayClose,
        testing::Values(
                CloseCase{"selected", false, false, true, false, QStringLiteral("a c1 c2 c3"), 0, 4},
                CloseCase{"plain", false, false, false, false, QString(), 0, 4},
                CloseCase{"grouped", false, false, false, true, QString(), 4, 1},
                // A lone source is copied, not used as the centre: it stays with its copies.
                CloseCase{"loneSourceWithLastAsCentre", false, true, true, true, QString(), 4, 1},
                CloseCase{"centreLeftOutOfSelection", true, true, true, false, QStringLiteral("a c1 c2 c3"), 0, 5},
                CloseCase{"centreLeftOutOfGroup", true, true, false, true, QString(), 4, 2},
                CloseCase{"bothCopied", true, false, true, false,
                          QStringLiteral("a b c1 c2 c3 c4 c5 c6"), 0, 8}),
        [](const testing::TestParamInfo<CloseCase> &info) { return info.param.name; });

TEST_F(RadialArrayCommandTest, TheDialogListsNoCopiesOnceTheHistoryHasThem)
{
    selection.add(place(QStringLiteral("a"), 20));
    open(3);
    const QVector<Shape *> copies = dialog->params().copies;
    ASSERT_EQ(copies.size(), 2);
    // Not done through close(), which would destroy the dialog before its list could be examined.
    dialog->accept();
    RadialArrayCommand::finish(dialog.get(), 1);
    // The list must be empty because the document and its history now hold the copies; a dialog
    // that still listed them could delete them too.
    EXPECT_TRUE(dialog->params().copies.isEmpty());
    // Destroying the dialog must leave the copies to the document.
    dialog.reset();
    // The source and its two copies.
    EXPECT_EQ(doc.shapeCount(), 3);
    for (Shape *copy : copies)
        EXPECT_TRUE(inDocument(copy));
}

TEST_F(RadialArrayCommandTest, RejectedOrEmptyResultsRecordNothing)
{
    Shape *a = place(QStringLiteral("a"), 20);
    // Three ways to end up with nothing: a cancelled dialog, a count of 1 that leaves only the
    // source itself, and no shape to copy. The last two are accepted, so the command must notice
    // the empty result itself.
    const struct
    {
        const char *name;
        bool selectSource;
        int copies;
        int result;
    } cases[] = {
            {"cancelled", true, 8, 0},
            {"one item on a full circle", true, 1, 1},
            {"nothing selected", false, 8, 1},
    };
    const std::string before = state();
    for (const auto &c : cases) {
        selection.clear();
        if (c.selectSource)
            selection.add(a);
        const std::string start = state();
        open(c.copies);
        close(c.result);
        EXPECT_EQ(state(), start) << c.name;
        EXPECT_FALSE(GlobalUndoManager.canUndo()) << c.name;
        // An empty result must not leave an undo group open either, or later edits would fall into
        // it.
        EXPECT_FALSE(GlobalUndoManager.isGroupOpen()) << c.name;
    }
    selection.clear();
    // With the selection cleared, the document must match its state from before all the rounds.
    EXPECT_EQ(state(), before);
    // No dialog: nothing to do.
    RadialArrayCommand::finish(nullptr, 1);
    EXPECT_FALSE(GlobalUndoManager.canUndo());
}

} // namespace
