// The hot key editor on its named widgets: the conflict and plain-key rules, Clear, Reset all,
// and the hotkeys.json it saves.
#include "HotKeyEditor.h"
#include "HotKeyManager.h"

#include "DialogScript.h"
#include "FileSizeCap.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// The fixture registers three actions with the shared HotKeyManager, and the tests edit them
// through a HotKeyEditor or load files into the manager directly. An accepted edit changes the
// QAction at once; the OK button then writes the file at savePath, which holds only the shortcuts
// that differ from their defaults. Because the manager outlives each test, it is cleared before
// the actions are registered and again before they are destroyed. The helpers find rows by the
// action's object name, which is also the key in the file.
class HotKeyEditorTest : public testing::Test
{
protected:
    HotKeyEditorTest()
    {
        bar.setObjectName(QStringLiteral("menuBar"));
        menu = bar.addMenu(QStringLiteral("&File"));
        menu->setObjectName(QStringLiteral("menuFile"));
        open = addAction(QStringLiteral("actionOpen"), QStringLiteral("&Open"), QKeySequence(QStringLiteral("Ctrl+O")));
        profiles = addAction(QStringLiteral("actionProfile_Manager"), QStringLiteral("Profile Manager"), QKeySequence());
        loose.setObjectName(QStringLiteral("actionLoose"));
        loose.setText(QStringLiteral("Loose"));
        HotKeyManager::instance().clear();
        // The shortcuts must be set before this call, as the values held now become the defaults
        // that a reset restores: Ctrl+O for actionOpen and none for the other two. The file
        // none.json does not exist, so no stored keys replace them.
        HotKeyManager::instance().init({open, profiles, &loose}, dir.path() + QStringLiteral("/none.json"));
        savePath = dir.path() + QStringLiteral("/hotkeys.json");
    }
    // A destructor body runs before the members are destroyed, so the manager lets go of the
    // actions while they still exist.
    ~HotKeyEditorTest() override { HotKeyManager::instance().clear(); }

    QAction *addAction(const QString &name, const QString &text, const QKeySequence &key)
    {
        QAction *a = menu->addAction(text);
        a->setObjectName(name);
        a->setShortcut(key);
        return a;
    }

    // Selects the command's row, enters the sequence and finishes the edit.
    QString enter(HotKeyEditor &editor, const QString &objectName, const QKeySequence &sequence)
    {
        auto *tree = editor.findChild<QTreeWidget *>(QStringLiteral("twCommands"));
        tree->clearSelection();
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (tree->topLevelItem(i)->data(0, Qt::UserRole).toString() == objectName)
                tree->topLevelItem(i)->setSelected(true);
        auto *key = editor.findChild<QKeySequenceEdit *>(QStringLiteral("ksEditKey"));
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(key->isEnabled());
        key->setKeySequence(sequence);
        // Setting the sequence from code does not emit editingFinished, so the slot is called by
        // name. Renaming the slot would compile, but the edit would then never be finished here.
        QMetaObject::invokeMethod(&editor, "on_ksEditKey_editingFinished");
        return editor.findChild<QLabel *>(QStringLiteral("lblStatus"))->text();
    }

    // A missing file, unreadable JSON and an empty object all give an empty result, so an empty
    // result alone does not prove that a file was written.
    QJsonObject saved() const
    {
        QFile f(savePath);
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
    }

    void ok(HotKeyEditor &editor)
    {
        auto *box = editor.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
    }

    QTemporaryDir dir;
    QString savePath;
    QMenuBar bar;
    QMenu *menu = nullptr;
    // Both are owned by the menu; loose is in no menu and is owned by the fixture.
    QAction *open = nullptr, *profiles = nullptr;
    QAction loose{nullptr};
};

} // namespace

TEST_F(HotKeyEditorTest, AssignmentRules)
{
    // Shift alone does not count as a modifier, and every key of a chord is judged: Ctrl+K, F6
    // fails on its second key. F5, Pause and Scroll Lock are accepted bare, whereas F2 is not.
    const struct {
        QKeySequence sequence;
        const char *status; // empty: accepted
    } rows[] = {
        {QKeySequence(QStringLiteral("Ctrl+O")), "Ctrl+O is already used by Open"},
        {QKeySequence(Qt::Key_K), "K uses an un-modified character key"},
        {QKeySequence(Qt::SHIFT | Qt::Key_A), "Shift+A uses an un-modified character key"},
        {QKeySequence(Qt::Key_F2), "F2 uses an un-modified character key"},
        {QKeySequence(Qt::CTRL | Qt::Key_K, Qt::Key_F6), "Ctrl+K, F6 uses an un-modified character key"},
        {QKeySequence(Qt::Key_F5), ""},
        {QKeySequence(Qt::Key_Pause), ""},
        {QKeySequence(Qt::Key_ScrollLock), ""},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K), ""},
    };
    HotKeyEditor editor;
    editor.setSavePath(savePath);
    for (const auto &r : rows) {
        // Cleared so that an empty status on an accepted row is not confused with the message of
        // the row before.
        editor.findChild<QLabel *>(QStringLiteral("lblStatus"))->clear();
        const QKeySequence before = profiles->shortcut();
        const QString status = enter(editor, QStringLiteral("actionProfile_Manager"), r.sequence);
        const std::string which = r.sequence.toString().toStdString();
        EXPECT_EQ(status, QString::fromLatin1(r.status)) << which;
        // A non-empty status means refusal, and the shortcut must then be what it was before the
        // attempt. An accepted row replaces the shortcut left by the previous one.
        EXPECT_EQ(profiles->shortcut(), *r.status ? before : r.sequence) << which;
    }
    // Its own shortcut names itself.
    EXPECT_EQ(enter(editor, QStringLiteral("actionProfile_Manager"), QKeySequence(QStringLiteral("Ctrl+Shift+K"))),
              QStringLiteral("Ctrl+Shift+K is already used by Profile Manager"));
    ok(editor);
    // Just the last accepted sequence is stored; actionOpen still has its default and is left out.
    EXPECT_EQ(saved(), (QJsonObject{{QStringLiteral("actionProfile_Manager"), QStringLiteral("Ctrl+Shift+K")}}));
}

TEST_F(HotKeyEditorTest, ClearSavesTheEmptyShortcutAndResetAllRemovesIt)
{
    {
        HotKeyEditor editor;
        editor.setSavePath(savePath);
        // Ctrl+O is already this action's own shortcut, so the entry is refused and changes
        // nothing. The call serves to select the row that pbClear acts on.
        enter(editor, QStringLiteral("actionOpen"), QKeySequence(QStringLiteral("Ctrl+O")));
        QTest::mouseClick(editor.findChild<QPushButton *>(QStringLiteral("pbClear")), Qt::LeftButton);
        EXPECT_TRUE(open->shortcut().isEmpty());
        ok(editor);
        // The cleared shortcut is stored as an empty string because it differs from the default
        // Ctrl+O. Leaving it out would bring the default back at the next load.
        EXPECT_EQ(saved(), (QJsonObject{{QStringLiteral("actionOpen"), QString()}}));
    }
    HotKeyEditor editor;
    editor.setSavePath(savePath);
    DialogScript script;
    // Accepts the confirmation that Reset all asks for.
    script.answerMessage(true);
    QTest::mouseClick(editor.findChild<QPushButton *>(QStringLiteral("pbResetAll")), Qt::LeftButton);
    EXPECT_EQ(open->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    ok(editor);
    // The file held an entry for actionOpen before, so this shows that the second save replaced
    // it.
    EXPECT_TRUE(saved().isEmpty());
    EXPECT_TRUE(script.unexpected().isEmpty());
}

TEST_F(HotKeyEditorTest, AFailedSaveIsReported)
{
    HotKeyEditor editor;
    // The folder does not exist, so the file cannot be created.
    editor.setSavePath(dir.path() + QStringLiteral("/missing/hotkeys.json"));
    DialogScript script;
    enter(editor, QStringLiteral("actionProfile_Manager"), QKeySequence(QStringLiteral("Ctrl+Shift+K")));
    ok(editor);
    EXPECT_TRUE(editor.findChild<QLabel *>(QStringLiteral("lblStatus"))->text().startsWith(
        QStringLiteral("The hotkeys could not be saved")));
    ASSERT_EQ(script.questions().size(), 1);

    // A disk that fills while the file is written: the short write is reported too and the
    // earlier file keeps its bytes (a cut-off file would not parse at the next start).
    const QByteArray before = "{\n}\n";
    {
        QFile f(savePath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(before);
    }
    HotKeyEditor full;
    full.setSavePath(savePath);
    {
        // The refused save did not undo Ctrl+Shift+K, so there is still an entry to write and the
        // text is longer than eight bytes. An empty object could fit under the cap and the save
        // would succeed.
        FileSizeCap cap(8);
        ASSERT_TRUE(cap.isSet());
        ok(full);
    }
    EXPECT_TRUE(full.findChild<QLabel *>(QStringLiteral("lblStatus"))->text().startsWith(
        QStringLiteral("The hotkeys could not be saved")));
    EXPECT_EQ(script.questions().size(), 2);
    QFile f(savePath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

TEST_F(HotKeyEditorTest, FilesApplyKnownNamesOnly)
{
    const QString path = dir.path() + QStringLiteral("/in.zthk");
    // An unknown name is ignored and an empty text removes the shortcut. A JSON array is valid but
    // names no action, so it loads and changes nothing; cut-off JSON fails and changes nothing
    // either.
    const struct {
        const char *text;
        bool loads;
        const char *openKey;
    } rows[] = {
        {R"({"actionOpen": "Ctrl+Shift+O", "actionGone": "Ctrl+G"})", true, "Ctrl+Shift+O"},
        {R"({"actionOpen": ""})", true, ""},
        {R"([1, 2])", true, "Ctrl+O"},
        {R"({"actionOpen": )", false, "Ctrl+O"},
    };
    for (const auto &r : rows) {
        // Each row starts from the defaults, otherwise the key loaded by an earlier row would
        // still be set.
        HotKeyManager::instance().resetAll();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(r.text);
        // Closing flushes the text to disk before loadFile opens the same path.
        f.close();
        EXPECT_EQ(HotKeyManager::instance().loadFile(path), r.loads) << r.text;
        EXPECT_EQ(open->shortcut(), QKeySequence(QString::fromLatin1(r.openKey))) << r.text;
    }
    EXPECT_FALSE(HotKeyManager::instance().loadFile(dir.path() + QStringLiteral("/absent.zthk")));
    // The loose action sits in the unnamed category.
    EXPECT_TRUE(HotKeyManager::instance().categories().value(QString()).actions.contains(QStringLiteral("actionLoose")));
    // The underscore occurs only in the object name actionProfile_Manager, not in the text Profile
    // Manager, so the search covers object names and ignores case.
    EXPECT_EQ(HotKeyManager::instance().search(QStringLiteral("profile_m")), QList<QAction *>{profiles});
}

TEST_F(HotKeyEditorTest, AShortcutTypedIntoTheKeyField)
{
    HotKeyEditor editor;
    editor.setSavePath(savePath);
    editor.show();
    // The click below is aimed at the row's rectangle, which needs a window that is shown and laid
    // out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    auto *tree = editor.findChild<QTreeWidget *>(QStringLiteral("twCommands"));
    QTreeWidgetItem *row = nullptr;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->data(0, Qt::UserRole).toString() == QLatin1String("actionProfile_Manager"))
            row = tree->topLevelItem(i);
    ASSERT_TRUE(row);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(row).center());
    auto *key = editor.findChild<QKeySequenceEdit *>(QStringLiteral("ksEditKey"));
    ASSERT_TRUE(key->isEnabled());
    key->setFocus();
    // Created before the key press so that the signal cannot be missed.
    QSignalSpy finished(key, &QKeySequenceEdit::editingFinished);
    QTest::keyClick(key, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    // The field finishes a sequence once no further key follows for a moment.
    ASSERT_TRUE(finished.count() > 0 || finished.wait(10000));
    EXPECT_EQ(profiles->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+K")));
    EXPECT_EQ(row->text(1), QStringLiteral("Ctrl+Shift+K"));
    ok(editor);
    EXPECT_EQ(saved(), (QJsonObject{{QStringLiteral("actionProfile_Manager"), QStringLiteral("Ctrl+Shift+K")}}));
}

TEST_F(HotKeyEditorTest, AFailedImportIsReportedAndChangesNothing)
{
    const QString bad = dir.path() + QStringLiteral("/bad.zthk");
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"actionOpen": )");
    f.close();
    HotKeyEditor editor;
    // One file exists but is cut off, the other is absent; both must give the same message with
    // their own path. The scripted answer takes the place of the file dialog.
    for (const QString &path : {bad, dir.path() + QStringLiteral("/absent.zthk")}) {
        DialogScript script;
        script.answerFiles({path});
        editor.findChild<QLabel *>(QStringLiteral("lblStatus"))->clear();
        QTest::mouseClick(editor.findChild<QPushButton *>(QStringLiteral("pbImport")), Qt::LeftButton);
        EXPECT_EQ(editor.findChild<QLabel *>(QStringLiteral("lblStatus"))->text(),
                  QStringLiteral("%1 could not be read as a hotkey file.").arg(path));
        // A partly read file must not touch the action it names, so actionOpen keeps its default.
        EXPECT_EQ(open->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
        EXPECT_TRUE(script.unexpected().isEmpty());
    }
}
