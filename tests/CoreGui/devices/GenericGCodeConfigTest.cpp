// The generic G-code options page and its block editors, on a Custom GCode device.
#include "DeviceSettingsDialog.h"
#include "GenericGCodeConfig.h"
#include "ui_GenericGCodeConfig.h"

#include "DeviceProfile.h"
#include "DialogScript.h"
#include "Protocol_GCode_Generic.h"
#include "Protocol_GRBL.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QLabel>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Holds a page with the profile and protocol behind it. Tests change the profile first and then
// call loadPage(), because load() is what carries the settings into the widgets. Afterwards they
// read the page's own members directly.
class GenericPage : public testing::Test
{
protected:
    void SetUp() override
    {
        profile.Name = QStringLiteral("Custom GCode");
        profile.SetString("GCodeFlavor", QStringLiteral("grbl"));
        // A dialog for which the test has set no answer counts as a failure, so tests that expect
        // no question need no check of their own.
        script.onUnexpected = [](const DialogScript::Question &q) {
            ADD_FAILURE() << "unexpected " << qPrintable(q.kind) << ": " << qPrintable(q.title);
        };
    }
    // A page loaded from the profile as the device settings dialog loads it.
    void loadPage()
    {
        protocol.SetDeviceProfile(&profile);
        page.device = &profile;
        page.protocol = &protocol;
        page.load();
    }
    // setPlainText() replaces the whole text and signals a change as typing does, but needs
    // neither focus nor a visible window.
    void type(BlockEdit *editor, const QString &text) { editor->setPlainText(text); }
    // sendEvent() delivers the event before it returns and works on a page that is not shown. The
    // widget does not really gain the focus, so hasFocus() says nothing after this.
    static void focus(QWidget *w, QEvent::Type kind)
    {
        QFocusEvent event(kind, Qt::MouseFocusReason);
        QApplication::sendEvent(w, &event);
    }

    // Members are destroyed in reverse order, so the page goes before the protocol and the profile
    // it points to.
    DeviceProfile profile;
    Protocol_GCode_Generic protocol;
    GenericGCodeConfig page;
    DialogScript script;
};

} // namespace

TEST_F(GenericPage, LoadShowsTheProfileAndTheDefaults)
{
    profile.SetBool("DwellIsMilliseconds", true);
    profile.SetBool("EnableQPulse", true);
    loadPage();
    Ui_GenericGCodeConfig *ui = page.ui;
    EXPECT_EQ(ui->cmbFlavor->count(), 6);
    EXPECT_EQ(ui->cmbFlavor->currentText(), QStringLiteral("GRBL"));
    EXPECT_EQ(ui->cmbDwellUnits->currentIndex(), 1);
    EXPECT_TRUE(ui->cbEnableQPulse->isChecked());
    EXPECT_FALSE(ui->cbVarLaserPower->isChecked());
    EXPECT_EQ(ui->txtCommentChars->text(), QStringLiteral(";")); // no "CommentChars" stored

    BlockEdit *home = page.editors.value(QStringLiteral("home"));
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(home->toPlainText().isEmpty());
    EXPECT_EQ(home->placeholderText(), QStringLiteral("$H"));
    // The page is never shown in this test, so isVisible() would be false for every label.
    // isHidden() tells whether the label itself was hidden.
    EXPECT_TRUE(page.errorLabels.value("home")->isHidden());
    EXPECT_FALSE(page.exampleLabels.value("home")->isHidden());
    EXPECT_EQ(page.exampleLabels.value("home")->text(), QStringLiteral("<b>Example:</b><br/> $H<br/>"));
    // One-line default: two line spacings.
    EXPECT_EQ(home->height(), home->fontMetrics().lineSpacing() * 2);
    // A block whose default is empty shows neither example nor error.
    BlockEdit *focusZ = page.editors.value(QStringLiteral("focus_z"));
    ASSERT_NE(focusZ, nullptr);
    EXPECT_TRUE(page.exampleLabels.value("focus_z")->isHidden());
    EXPECT_TRUE(page.errorLabels.value("focus_z")->isHidden());
    EXPECT_EQ(page.titleLabels.size(), page.editors.size());
    // Separators stand between blocks, so there is one fewer than there are editors.
    EXPECT_EQ(page.separators.size(), page.editors.size() - 1);
}

TEST_F(GenericPage, TypedCommentCharactersAreFiltered)
{
    loadPage();
    // Letters are dropped and the first two characters left become the opening and closing mark. A
    // mark that is not there is a null QChar, as both are for "xy".
    struct Row { const char *typed; const char *kept; QChar open, close; };
    const Row rows[] = {
        {";a(", ";(", QLatin1Char(';'), QLatin1Char('(')},
        {"()", "()", QLatin1Char('('), QLatin1Char(')')},
        {";", ";", QLatin1Char(';'), QChar()},
        {"", "", QChar(), QChar()},
        {"xy", "", QChar(), QChar()},
    };
    for (const Row &r : rows) {
        // A stale error shows that every block is checked again.
        page.errorLabels.value("home")->show();
        // The slot is called directly because QLineEdit sends textEdited only for edits by the
        // user, not for setText().
        page.on_txtCommentChars_textEdited(QString::fromLatin1(r.typed));
        EXPECT_EQ(page.ui->txtCommentChars->text(), QString::fromLatin1(r.kept)) << r.typed;
        EXPECT_EQ(page.checker.commentOpen, r.open) << r.typed;
        EXPECT_EQ(page.checker.commentClose, r.close) << r.typed;
        EXPECT_TRUE(page.errorLabels.value("home")->isHidden()) << r.typed;
    }
}

TEST_F(GenericPage, EditorsTakeTheDefaultOnFocusAndDropItUnchanged)
{
    loadPage();
    BlockEdit *home = page.editors.value(QStringLiteral("home"));
    // An empty editor receives its default as text to edit. If it still equals the default when
    // the focus leaves, it is emptied again, so merely clicking into a block does not make it a
    // custom one.
    focus(home, QEvent::FocusIn);
    EXPECT_EQ(home->toPlainText(), QStringLiteral("$H"));
    focus(home, QEvent::FocusOut);
    EXPECT_TRUE(home->toPlainText().isEmpty());
    focus(home, QEvent::FocusIn);
    type(home, QStringLiteral("$H\nG4 P1\nM5"));
    focus(home, QEvent::FocusOut);
    EXPECT_EQ(home->toPlainText(), QStringLiteral("$H\nG4 P1\nM5"));
    // Two line feeds: four line spacings, at once.
    EXPECT_EQ(home->height(), home->fontMetrics().lineSpacing() * 4);
}

TEST_F(GenericPage, OnlyTheLastChangedEditorIsCheckedWhenTheTimerFires)
{
    loadPage();
    // Makes sure the checker does reject this text; otherwise the error labels below would prove
    // nothing.
    ASSERT_FALSE(page.checker.Parse(QStringLiteral("G1 X{nope}")).valid);
    BlockEdit *home = page.editors.value(QStringLiteral("home"));
    BlockEdit *air = page.editors.value(QStringLiteral("air_on"));
    // Both editors share one timer and one pendingEditor, so the change in air_on takes the place
    // of the one in home.
    type(home, QStringLiteral("G1 X{nope}"));
    type(air, QStringLiteral("G1 X{nope}"));
    EXPECT_TRUE(page.checkTimer.isActive());
    EXPECT_EQ(page.checkTimer.interval(), 400);
    EXPECT_EQ(page.pendingEditor, air);
    // Called directly to save the wait. No event loop runs in this test, so the timer cannot have
    // fired by itself before.
    page.onGenericCheckTimer();
    EXPECT_FALSE(page.checkTimer.isActive());
    EXPECT_TRUE(page.errorLabels.value("home")->isHidden());
    EXPECT_FALSE(page.errorLabels.value("air_on")->isHidden());
    EXPECT_TRUE(page.exampleLabels.value("air_on")->isHidden());
    // The comment options check them all.
    page.on_cbSuppressComments_clicked();
    EXPECT_FALSE(page.errorLabels.value("home")->isHidden());
}

// Typed with the keyboard, a block is checked 400 ms after the last key, not at each key: the
// error of "home" shows only once the editor was left alone that long (a coarse timer may be 5 %
// early), and of two editors typed into one after the other only the last is checked then.
TEST_F(GenericPage, TypedBlocksAreCheckedFourHundredMillisecondsAfterTheLastKey)
{
    loadPage();
    page.show();
    page.activateWindow();
    // Real keyboard focus needs an active window; without it the hasFocus() waits below would run
    // out.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    BlockEdit *home = page.editors.value(QStringLiteral("home"));
    BlockEdit *air = page.editors.value(QStringLiteral("air_on"));
    ASSERT_TRUE(home && air);
    QLabel *homeError = page.errorLabels.value("home");
    QLabel *airError = page.errorLabels.value("air_on");
    // The user clicks into the editor, which takes the default to edit, and types over it.
    home->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return home->hasFocus(); }, 30000));
    EXPECT_EQ(home->toPlainText(), QStringLiteral("$H"));
    // Selects the default that came with the focus, so that the typed text replaces it.
    QTest::keyClick(home, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(home, QStringLiteral("G1 X{nope}"));
    QElapsedTimer sinceLastKey;
    sinceLastKey.start();
    EXPECT_TRUE(homeError->isHidden()) << "not at the key";
    // The 30 seconds are only an upper limit for slow machines; the wait ends as soon as the label
    // shows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !homeError->isHidden(); }, 30000));
    // 380 is 400 ms less the 5 % a coarse timer may be early.
    EXPECT_GE(sinceLastKey.elapsed(), 380);
    EXPECT_EQ(homeError->text().isEmpty(), false);

    // Put right again in home, then wrong in air_on at once: only air_on is checked.
    QTest::keyClick(home, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(home, QStringLiteral("$H"));
    // The move to air_on falls within the 400 ms, so the check still pending for home is replaced
    // before it runs and the old error stays.
    air->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return air->hasFocus(); }, 30000));
    QTest::keyClick(air, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(air, QStringLiteral("G1 X{nope}"));
    sinceLastKey.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !airError->isHidden(); }, 30000));
    EXPECT_GE(sinceLastKey.elapsed(), 380);
    EXPECT_FALSE(homeError->isHidden()) << "home's right text waits for its own check";
}

TEST_F(GenericPage, FlavourChangeAsksOnlyWhenBlocksHaveChanges)
{
    profile.SetMap("GCodeBlocks", QVariantMap{{QStringLiteral("air_on"), QStringLiteral("M7")}});
    loadPage();
    EXPECT_EQ(page.editors.value("air_on")->toPlainText(), QStringLiteral("M7"));
    // The item data hold the flavour number, which is not the index: GRBL is at index 0 but has
    // number 1.
    const int marlin = page.ui->cmbFlavor->findData(5);

    // Abort: back to the old flavour, the editors stay as they are.
    type(page.editors.value("home"), QStringLiteral("G28 X"));
    // Changing the flavour builds new editors, so the same pointer afterwards proves that nothing
    // was rebuilt. For the same reason editors are looked up again after each change.
    BlockEdit *before = page.editors.value("home");
    // The answer has to be ready first, because the question comes up inside setCurrentIndex().
    // Here 2 aborts, 1 keeps the blocks and 0 overwrites them.
    script.answerChoice(2);
    page.ui->cmbFlavor->setCurrentIndex(marlin);
    ASSERT_EQ(script.questions().size(), 1);
    EXPECT_EQ(script.questions().at(0).title, QStringLiteral("Overwrite GCode Blocks?"));
    // Setting the old flavour back is itself an index change and must not ask again.
    EXPECT_EQ(page.ui->cmbFlavor->currentIndex(), 0);
    EXPECT_EQ(page.flavor, 1);
    EXPECT_EQ(page.editors.value("home"), before);

    // Keep: rebuilt for Marlin; the stored custom block stays, the typing is gone.
    script.answerChoice(1);
    page.ui->cmbFlavor->setCurrentIndex(marlin);
    EXPECT_EQ(page.flavor, 5);
    EXPECT_EQ(page.editors.value("air_on")->toPlainText(), QStringLiteral("M7"));
    // Keeping applies to the blocks stored in the profile, not to text typed since then.
    EXPECT_TRUE(page.editors.value("home")->toPlainText().isEmpty());
    EXPECT_EQ(page.editors.value("home")->placeholderText(), QStringLiteral("G28"));

    // Overwrite: every block shows the new default.
    script.answerChoice(0);
    page.ui->cmbFlavor->setCurrentIndex(0);
    EXPECT_EQ(page.flavor, 1);
    EXPECT_TRUE(page.customBlocks.isEmpty());
    EXPECT_TRUE(page.editors.value("air_on")->toPlainText().isEmpty());

    // Nothing custom: no question.
    page.ui->cmbFlavor->setCurrentIndex(marlin);
    EXPECT_EQ(page.flavor, 5);
    // One question each for abort, keep and overwrite; neither the reset after the abort nor the
    // last change added one.
    EXPECT_EQ(script.questions().size(), 3);
}

TEST_F(GenericPage, StoreWritesTheOptionsAndTheCustomBlocks)
{
    profile.SetString("CommentChars", QStringLiteral("()#"));
    loadPage();
    // Loading limits the stored text to two characters as well, and store() below writes the
    // shortened form back.
    EXPECT_EQ(page.ui->txtCommentChars->text(), QStringLiteral("()"));
    page.ui->cmbFlavor->setCurrentIndex(page.ui->cmbFlavor->findData(6)); // nothing typed yet: no question
    page.ui->cmbDwellUnits->setCurrentIndex(1);
    page.ui->cbToolStateAuto->setChecked(true);
    page.ui->cbSuppressComments->setChecked(true);
    type(page.editors.value("home"), QStringLiteral("G28 X Y"));
    type(page.editors.value("air_on"), QStringLiteral("M8")); // the default: not kept
    // The check timer is still waiting at this point, so storing must not depend on it having
    // fired.
    page.store();
    QString text;
    bool on = false;
    EXPECT_TRUE(profile.GetString("GCodeFlavor", text));
    EXPECT_EQ(text, QStringLiteral("linuxcnc"));
    // The return value says whether the setting exists and the reference receives its value, so
    // both are needed.
    EXPECT_TRUE(profile.GetBool("DwellIsMilliseconds", on) && on);
    EXPECT_TRUE(profile.GetBool("ToolStateIsAutomatic", on) && on);
    EXPECT_TRUE(profile.GetBool("SuppressComments", on) && on);
    EXPECT_TRUE(profile.GetString("CommentChars", text));
    EXPECT_EQ(text, QStringLiteral("()"));
    QVariantMap blocks;
    EXPECT_TRUE(profile.GetMap("GCodeBlocks", blocks));
    // Comparing the whole map also shows that air_on, which equals its default, was left out.
    EXPECT_EQ(blocks, (QVariantMap{{QStringLiteral("home"), QStringLiteral("G28 X Y")}}));

    page.ui->cmbDwellUnits->setCurrentIndex(0);
    page.store();
    // An option switched off is written as false and not removed, so the setting is still found.
    EXPECT_TRUE(profile.GetBool("DwellIsMilliseconds", on));
    EXPECT_FALSE(on);
}

TEST(GenericPageInDeviceSettings, OnlyGenericDevicesKeepTheTab)
{
    DeviceProfile generic;
    generic.Name = QStringLiteral("Custom GCode");
    Protocol_GCode_Generic genericProtocol;
    genericProtocol.SetDeviceProfile(&generic);
    DeviceProfile grbl;
    grbl.Name = QStringLiteral("GRBL");
    Protocol_GRBL grblProtocol;
    grblProtocol.SetDeviceProfile(&grbl);

    struct Row { DeviceProfile *profile; Protocol *protocol; bool tab; };
    for (const Row &r : {Row{&generic, &genericProtocol, true}, Row{&grbl, &grblProtocol, false}}) {
        DeviceSettingsDialog d;
        // Profile and protocol must be set before show(), since the tabs depend on the device.
        d.profile = r.profile;
        d.protocol = r.protocol;
        d.show();
        auto *tabs = d.findChild<QTabWidget *>(QStringLiteral("twTabs"));
        ASSERT_NE(tabs, nullptr);
        // Taking a page out of a QTabWidget does not delete it, so the widget is found for both
        // devices. Only indexOf() tells whether it is still a tab.
        QWidget *tab = d.findChild<QWidget *>(QStringLiteral("tpGenericGCode"));
        ASSERT_NE(tab, nullptr);
        EXPECT_EQ(tabs->indexOf(tab) >= 0, r.tab) << qPrintable(r.profile->Name);
        auto *page = d.findChild<GenericGCodeConfig *>(QStringLiteral("genericGenericConfig"));
        ASSERT_NE(page, nullptr);
        if (r.tab)
            page->ui->cmbDwellUnits->setCurrentIndex(1);
        // Accepting stores the settings. The generic page object exists for the GRBL device too,
        // yet must add none of its keys to that profile.
        d.accept();
        EXPECT_EQ(r.profile->HasSetting("DwellIsMilliseconds"), r.tab) << qPrintable(r.profile->Name);
        EXPECT_EQ(r.profile->HasSetting("GCodeFlavor"), r.tab) << qPrintable(r.profile->Name);
    }
}
