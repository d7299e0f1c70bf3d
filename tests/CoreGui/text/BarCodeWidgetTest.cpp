// The bar code properties dialog: live edits of its shape, the shape put back on close, the
// content length limit, the network and contact content builders and readers, the option
// controls and the evaluated-text display.
#include "BarCodeWidget.h"

#include "BarCodeShape.h"
#include "NamedChild.h"
#include "Prefs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Gives each test fresh preferences, a shape and a dialog that edits that shape through a pointer.
// A test sets up the shape first, then calls open(), then works the controls and looks at both the
// shape and the dialog.
class BarCodeWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        prefs = std::make_unique<Prefs>();
        // Code that reads the global pointer sees the same object the dialog is given. A new one
        // per test keeps the values remembered on OK from reaching the next test.
        GlobalPrefs = prefs.get();
        shape.halfWidth = 10;
        shape.halfHeight = 10;
    }
    void TearDown() override
    {
        // The dialog goes first, while the shape and the preferences it was given still exist and
        // GlobalPrefs still points to them.
        dialog.reset();
        GlobalPrefs = nullptr;
    }

    // Loads the shape as it is now and shows the dialog.
    BarCodeWidget *open()
    {
        // Opening again replaces the dialog, so widget pointers fetched before are no longer
        // valid. The shape is not reset: a test that opens twice sets the fields it depends on
        // itself.
        dialog = std::make_unique<BarCodeWidget>(prefs.get());
        dialog->loadFromShape(&shape);
        dialog->show();
        return dialog.get();
    }
    // Looks in the current dialog, so open() has to come first.
    template<class T>
    T *child(const char *name)
    {
        return namedChild<T>(dialog.get(), name);
    }
    // Finds the item by its stored id, since the list is sorted by name and its positions say
    // nothing about the id. A failed assertion here leaves only this helper; the test itself goes
    // on.
    void selectType(int id)
    {
        auto *combo = child<QComboBox>("cmbBarcodeType");
        const int index = combo->findData(id);
        ASSERT_GE(index, 0);
        combo->setCurrentIndex(index);
    }
    // Types into a line edit and ends the edit as leaving the field does (Return would also
    // accept the dialog).
    void type(const char *name, const QString &text)
    {
        auto *edit = child<QLineEdit>(name);
        edit->clear();
        // Key clicks raise textEdited as real typing does, which setText does not. An empty text
        // sends no key, so the field is only cleared and its edit ended.
        QTest::keyClicks(edit, text);
        emit edit->editingFinished();
    }
    void pressOk() { child<QDialogButtonBox>("buttonBox")->button(QDialogButtonBox::Ok)->click(); }
    void pressCancel() { child<QDialogButtonBox>("buttonBox")->button(QDialogButtonBox::Cancel)->click(); }

    std::unique_ptr<Prefs> prefs;
    BarCodeShape shape;
    // Declared last, so it would be destroyed before the shape and the preferences even without
    // TearDown.
    std::unique_ptr<BarCodeWidget> dialog;
};

TEST_F(BarCodeWidgetTest, TheFormListsSymbologiesByNameAndOpensOnTheShapesType)
{
    shape.symbology = 20;
    open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Bar Code Properties"));
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowContextHelpButtonHint);
    auto *combo = child<QComboBox>("cmbBarcodeType");
    QStringList names;
    for (int i = 0; i < combo->count(); ++i)
        names << combo->itemText(i);
    QStringList sorted = names;
    // std::sort compares QStrings by character code, so the list has to follow that order and not
    // a language's own rules.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(names, sorted);
    EXPECT_EQ(combo->currentData().toInt(), 20);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Code 128"));
    EXPECT_EQ(child<QTabWidget>("twTabs")->currentIndex(), 0);
    // Filling the controls from the shape sets off their signals too, and this must not count as
    // an edit.
    EXPECT_FALSE(dialog->isChanged());
}

TEST_F(BarCodeWidgetTest, OnlyQrCodesTakeNetworkAndContactContents)
{
    // The shape starts as a QR Code, id 58. Page 0 is the raw content, page 1 the network and page
    // 2 the contact.
    open();
    auto *tabs = child<QTabWidget>("twTabs");
    EXPECT_TRUE(tabs->isTabEnabled(1));
    EXPECT_TRUE(tabs->isTabEnabled(2));
    selectType(20);
    EXPECT_FALSE(tabs->isTabEnabled(1));
    EXPECT_FALSE(tabs->isTabEnabled(2));
    EXPECT_EQ(shape.symbology, 20);
    selectType(58);
    EXPECT_TRUE(tabs->isTabEnabled(1));
    EXPECT_TRUE(tabs->isTabEnabled(2));
}

TEST_F(BarCodeWidgetTest, AnUnknownTypeOpensWithNoItemAndAnEmptyDescription)
{
    shape.symbology = 9999;
    open();
    EXPECT_EQ(child<QComboBox>("cmbBarcodeType")->currentIndex(), -1);
    // With no item selected there is no id to return, so the dialog reports 0 and not the shape's
    // 9999.
    EXPECT_EQ(dialog->settings().symbology, 0);
    EXPECT_EQ(child<QLabel>("lCharactersRemaining")->text(), QStringLiteral("0 / 0"));
    EXPECT_EQ(child<QHBoxLayout>("layOpt1")->count(), 0);
}

TEST_F(BarCodeWidgetTest, ContentBeyondTheMaximumIsCutForTheShapeOnly)
{
    // QR Code takes 4000 characters.
    open();
    auto *remaining = child<QLabel>("lCharactersRemaining");
    EXPECT_EQ(remaining->text(), QStringLiteral("4000 / 4000"));
    // Taken before the overrun, to check below that the label gets its own colour back and not a
    // fixed one.
    const QColor normal = remaining->palette().color(QPalette::WindowText);

    child<QPlainTextEdit>("teContent")->setPlainText(QString(4005, QLatin1Char('x')));
    EXPECT_EQ(remaining->text(), QStringLiteral("-5 / 4000"));
    EXPECT_EQ(remaining->palette().color(QPalette::WindowText), QColor(140, 0, 0));
    EXPECT_EQ(shape.content, QByteArray(4000, 'x'));
    EXPECT_EQ(dialog->content(), QByteArray(4000, 'x'));
    // The editor keeps all 4005 characters, so nothing typed is lost and the user can shorten the
    // text. Only the shape and the dialog's result are cut to 4000.
    EXPECT_EQ(child<QPlainTextEdit>("teContent")->toPlainText().size(), 4005);

    child<QPlainTextEdit>("teContent")->setPlainText(QStringLiteral("abc"));
    EXPECT_EQ(remaining->text(), QStringLiteral("3997 / 4000"));
    EXPECT_EQ(remaining->palette().color(QPalette::WindowText), normal);
    EXPECT_EQ(shape.content, QByteArray("abc"));
}

TEST_F(BarCodeWidgetTest, ASingleLineCodeIsEditedInTheLineAndCutBeforeASplitCharacter)
{
    // VIN takes 17 characters on one line.
    shape.symbology = 73;
    open();
    auto *line = child<QLineEdit>("teLine");
    EXPECT_FALSE(line->isHidden());
    EXPECT_TRUE(child<QPlainTextEdit>("teContent")->isHidden());
    // 18 characters, bytes 16 and 17 one character.
    line->setText(QString(16, QLatin1Char('A')) + QStringLiteral("\u00e9B"));
    // The counter works in characters, 17 - 18 = -1, while the cut works in UTF-8 bytes. The text
    // has 19 bytes, and a cut at 17 would fall inside the two-byte character, so it moves back to
    // 16.
    EXPECT_EQ(child<QLabel>("lCharactersRemaining")->text(), QStringLiteral("-1 / 17"));
    EXPECT_EQ(shape.content, QByteArray(16, 'A'));
    // The hidden editor follows the line, so both hold the same uncut text.
    EXPECT_EQ(child<QPlainTextEdit>("teContent")->toPlainText(), line->text());
}

TEST(BarCodeUtf8Cut, NeverSplitsACharacter)
{
    const QByteArray euro = QStringLiteral("\u20ac").toUtf8(); // three bytes
    const struct
    {
        QByteArray in;
        // The limit is in bytes. A cut that would fall inside a character moves back to its start:
        // two euro signs take 6 bytes, so a limit of 5 keeps one of them, 3 bytes. A single one
        // under a limit of 2 leaves nothing.
        int max;
        QByteArray out;
    } cases[] = {
            {"abc", 5, "abc"},
            {"abc", 2, "ab"},
            {"a" + euro, 3, "a"},
            {"a" + euro, 4, "a" + euro},
            {euro + euro, 5, euro},
            {euro, 2, ""},
            {"abc", 0, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cutUtf8(c.in, c.max), c.out) << c.in.toHex().constData() << " " << c.max;
}

TEST_F(BarCodeWidgetTest, NetworkFieldsBuildTheirContent)
{
    const struct
    {
        QString ssid;
        QString password;
        // Index in the authentication list: 0 writes WPA, 1 writes WEP and 2 writes nopass. The
        // hidden flag is written only when it is set, and an empty name still gets its S: field if
        // there is a password.
        int auth;
        bool hidden;
        QByteArray content;
    } cases[] = {
            {QStringLiteral("Home"), QStringLiteral("secret"), 0, false, "WIFI:S:Home;P:secret;T:WPA;;"},
            {QStringLiteral("Net"), QStringLiteral("k"), 1, true, "WIFI:S:Net;P:k;T:WEP;H:true;;"},
            // No password is written for an open network, even one typed.
            {QStringLiteral("Open"), QStringLiteral("typed"), 2, false, "WIFI:S:Open;T:nopass;;"},
            {QString(), QStringLiteral("pw"), 0, false, "WIFI:S:;P:pw;T:WPA;;"},
    };
    for (const auto &c : cases) {
        shape.content = "start";
        open();
        child<QCheckBox>("cbHidden")->setChecked(c.hidden);
        child<QComboBox>("cbAuthType")->setCurrentIndex(c.auth);
        child<QLineEdit>("leSSID")->setText(c.ssid);
        // The password comes last and through type(), so that the finished edit builds the content
        // from the four controls set by then.
        type("lePassword", c.password);
        EXPECT_EQ(shape.content, c.content) << c.content.constData();
        EXPECT_EQ(dialog->content(), c.content);
    }
    // Neither a name nor a password: the content stays.
    shape.content = "start";
    open();
    type("leSSID", QString());
    EXPECT_EQ(shape.content, QByteArray("start"));
}

TEST_F(BarCodeWidgetTest, ContactFieldsBuildTheirContent)
{
    const struct
    {
        // The one field edited in a fresh dialog. The name field keeps its comma when the first
        // name is empty, empty fields are left out, and ending an edit with no field filled leaves
        // the content alone.
        const char *field;
        QString text;
        QByteArray content;
    } cases[] = {
            {"leLastName", QStringLiteral("Doe"), "MECARD:N:Doe,;;"},
            {"leURL", QStringLiteral("x.org"), "MECARD:URL:x.org;;"},
            {"leLastName", QString(), "start"},
    };
    for (const auto &c : cases) {
        shape.content = "start";
        open();
        type(c.field, c.text);
        EXPECT_EQ(shape.content, c.content) << c.field;
    }
    shape.content = "start";
    open();
    // setText does not end an edit, so the phone number reaches the shape only when the first name
    // is finished on the next line.
    child<QLineEdit>("lePhone")->setText(QStringLiteral("123"));
    type("leFirstName", QStringLiteral("Ann"));
    EXPECT_EQ(shape.content, QByteArray("MECARD:N:,Ann;TEL:123;;"));
    child<QLineEdit>("leAddress")->setText(QStringLiteral("1 Road"));
    child<QLineEdit>("leEmail")->setText(QStringLiteral("a@b.c"));
    child<QLineEdit>("leNote")->setText(QStringLiteral("Co"));
    type("leLastName", QStringLiteral("Lee"));
    // The first name and phone are still there from the edit before. The fields come out in a
    // fixed order, not in the order they were filled.
    EXPECT_EQ(shape.content, QByteArray("MECARD:N:Lee,Ann;ADR:1 Road;TEL:123;EMAIL:a@b.c;NOTE:Co;;"));
}

TEST_F(BarCodeWidgetTest, AWrittenNetworkContentIsReadButNotRewritten)
{
    // The fields may come in any order. SAE has no entry of its own and is shown as the first one,
    // and H:false reads as not hidden.
    const struct
    {
        QByteArray content;
        QString ssid;
        QString password;
        int auth;
        bool hidden;
    } cases[] = {
            {"WIFI:T:WEP;S:Cafe;P:pw;H:true;;", QStringLiteral("Cafe"), QStringLiteral("pw"), 1, true},
            {"WIFI:S:Lab;T:nopass;;", QStringLiteral("Lab"), QString(), 2, false},
            {"WIFI:S:New;T:SAE;P:x;H:false;;", QStringLiteral("New"), QStringLiteral("x"), 0, false},
    };
    for (const auto &c : cases) {
        shape.content = c.content;
        open();
        EXPECT_EQ(child<QTabWidget>("twTabs")->currentIndex(), 1) << c.content.constData();
        EXPECT_EQ(child<QLineEdit>("leSSID")->text(), c.ssid);
        EXPECT_EQ(child<QLineEdit>("lePassword")->text(), c.password);
        EXPECT_EQ(child<QComboBox>("cbAuthType")->currentIndex(), c.auth);
        EXPECT_EQ(child<QCheckBox>("cbHidden")->isChecked(), c.hidden);
        // Building the content again from the controls would turn T:SAE into T:WPA, so merely
        // opening the dialog must not do it.
        EXPECT_EQ(shape.content, c.content);
        EXPECT_FALSE(dialog->isChanged());
    }
    // The first field edited writes the content in this dialog's form.
    type("leSSID", QStringLiteral("New"));
    // The dialog from the last case is still open, so password x comes from there. SAE is now
    // written as WPA, and H:false is dropped.
    EXPECT_EQ(shape.content, QByteArray("WIFI:S:New;P:x;T:WPA;;"));
}

TEST_F(BarCodeWidgetTest, AFocusLeavingANetworkFieldRewritesNothing)
{
    // SAE is chosen because the dialog would write it as WPA, so an unwanted rewrite shows in the
    // content.
    const QByteArray written = "WIFI:S:Cafe;T:SAE;;";
    shape.content = written;
    open();
    dialog->activateWindow();
    // A widget has the focus only in an active window, so without this wait the focus checks would
    // depend on timing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    auto *ssid = child<QLineEdit>("leSSID");
    ASSERT_TRUE(ssid->hasFocus());
    // Untouched: leaving the field is no edit.
    child<QLineEdit>("lePassword")->setFocus();
    EXPECT_EQ(shape.content, written);
    EXPECT_FALSE(dialog->isChanged());

    // Typed but not finished when the dialog closes: the focus leaves after the shape was put
    // back, and must not edit it again.
    ssid->setFocus();
    QTest::keyClicks(ssid, QStringLiteral("X"));
    // Typing alone does not reach the shape; a network field is taken over when its edit ends.
    EXPECT_EQ(shape.content, written);
    dialog->done(QDialog::Accepted);
    EXPECT_FALSE(ssid->hasFocus());
    EXPECT_EQ(shape.content, written);
    // The unfinished X is not in the dialog's result either, so a caller that reads it after OK
    // gets the content as it was.
    EXPECT_EQ(dialog->content(), written);
}

TEST_F(BarCodeWidgetTest, AContactContentIsReadOnOpeningAndOnItsPage)
{
    // The X field is unknown to the reader and is passed over without spoiling the others.
    shape.content = "MECARD:N:Doe,Jo;TEL:55;NOTE:Co;X:y;;";
    open();
    EXPECT_EQ(child<QTabWidget>("twTabs")->currentIndex(), 2);
    EXPECT_EQ(child<QLineEdit>("leLastName")->text(), QStringLiteral("Doe"));
    EXPECT_EQ(child<QLineEdit>("leFirstName")->text(), QStringLiteral("Jo"));
    EXPECT_EQ(child<QLineEdit>("lePhone")->text(), QStringLiteral("55"));
    EXPECT_EQ(child<QLineEdit>("leNote")->text(), QStringLiteral("Co"));
    EXPECT_FALSE(dialog->isChanged());

    // Another content empties the page's fields when it is clicked.
    child<QPlainTextEdit>("teContent")->setPlainText(QStringLiteral("plain"));
    // The signal is emitted by hand, which runs the page's reading without a real click. It does
    // not change the current page, and emptying the fields must not write a new content.
    dialog->findChild<QTabWidget *>()->tabBarClicked(2);
    EXPECT_TRUE(child<QLineEdit>("leLastName")->text().isEmpty());
    EXPECT_TRUE(child<QLineEdit>("lePhone")->text().isEmpty());
    EXPECT_EQ(shape.content, QByteArray("plain"));
}

TEST_F(BarCodeWidgetTest, TheRawPageShowsAContentBuiltOnAnotherPage)
{
    shape.content = "old";
    open();
    type("leSSID", QStringLiteral("N"));
    // The raw editor is not updated while another page builds the content; it catches up when its
    // tab is clicked.
    EXPECT_EQ(child<QPlainTextEdit>("teContent")->toPlainText(), QStringLiteral("old"));
    child<QTabWidget>("twTabs")->tabBarClicked(0);
    EXPECT_EQ(child<QPlainTextEdit>("teContent")->toPlainText(), QStringLiteral("WIFI:S:N;T:WPA;;"));
    EXPECT_EQ(shape.content, QByteArray("WIFI:S:N;T:WPA;;"));
}

TEST_F(BarCodeWidgetTest, CancelPutsTheShapeBackAndStoresNothing)
{
    shape.content = "A1";
    shape.contentMode = 0;
    open();
    // The controls cover content, variable offset, evaluation type, control characters and
    // symbology, so putting back only some of the values would be noticed below.
    child<QPlainTextEdit>("teContent")->setPlainText(QStringLiteral("B2"));
    child<QSpinBox>("sbVariableOffset")->setValue(7);
    child<QComboBox>("cbEvalType")->setCurrentIndex(3);
    child<QCheckBox>("cbProcessControlChars")->setChecked(true);
    selectType(71);
    // Live: the shape shows the edits.
    EXPECT_EQ(shape.content, QByteArray("B2"));
    EXPECT_EQ(shape.variableOffset, 7);
    EXPECT_EQ(shape.contentMode, 3);
    EXPECT_TRUE(shape.processControlChars);
    EXPECT_EQ(shape.symbology, 71);
    EXPECT_TRUE(dialog->isChanged());

    pressCancel();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(shape.content, QByteArray("A1"));
    EXPECT_EQ(shape.variableOffset, 0);
    EXPECT_EQ(shape.contentMode, 0);
    // The test did not touch these settings before opening, so being put back means being equal to
    // a default object. The preferences keep their starting values too, as they are stored on OK
    // only.
    EXPECT_EQ(shape.settings(), BarCodeSettings());
    EXPECT_EQ(prefs->lastBarCodeCodeType, 58);
    EXPECT_EQ(prefs->lastBarCodeVarOffset, 0);
    EXPECT_FALSE(prefs->lastBarCodeProcessControlChars);
}

TEST_F(BarCodeWidgetTest, OkPutsTheShapeBackKeepsTheValuesAndMakesThemTheDefaults)
{
    shape.content = "A1";
    open();
    child<QSpinBox>("sbVariableOffset")->setValue(4);
    child<QComboBox>("cbEvalType")->setCurrentIndex(1);
    selectType(20);
    child<QCheckBox>("cbShowText")->setChecked(false);
    pressOk();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // Accepting puts the shape back as well. The new values are held by the dialog, and the caller
    // has to read them from it and apply them.
    EXPECT_EQ(shape.symbology, 58);
    EXPECT_EQ(shape.variableOffset, 0);
    EXPECT_TRUE(shape.showText);
    EXPECT_EQ(dialog->content(), QByteArray("A1"));
    EXPECT_EQ(dialog->contentMode(), 1);
    EXPECT_EQ(dialog->variableOffset(), 4);
    EXPECT_EQ(dialog->settings().symbology, 20);
    EXPECT_FALSE(dialog->settings().showText);
    EXPECT_EQ(prefs->lastBarCodeEvalType, 1);
    EXPECT_EQ(prefs->lastBarCodeVarOffset, 4);
    EXPECT_EQ(prefs->lastBarCodeCodeType, 20);
    EXPECT_FALSE(prefs->lastBarCodeShowText);
    // The option was not touched, so -1 is remembered, which leaves the choice to the encoder.
    EXPECT_EQ(prefs->lastBarCodeOpt1, -1);
}

TEST_F(BarCodeWidgetTest, EachValueAloneCountsAsAChange)
{
    // The lambdas look up their widget when they run, because each pass opens a new dialog.
    const std::function<void()> edits[] = {
            [this] { child<QCheckBox>("cbProcessControlChars")->setChecked(true); },
            [this] { child<QPlainTextEdit>("teContent")->setPlainText(QStringLiteral("x")); },
            [this] { child<QSpinBox>("sbVariableOffset")->setValue(1); },
            [this] { child<QComboBox>("cbEvalType")->setCurrentIndex(2); },
            [this] { child<QSlider>("slOpt1")->setValue(2); },
    };
    for (const auto &edit : edits) {
        open();
        // The shape is not reset between passes, so a change is measured against what open() has
        // just loaded and not against default values.
        EXPECT_FALSE(dialog->isChanged());
        edit();
        EXPECT_TRUE(dialog->isChanged());
    }
}

TEST_F(BarCodeWidgetTest, OptionControlsFollowTheSymbology)
{
    // QR Code: error correction on a slider, left to the encoder until moved.
    open();
    auto *slider = child<QSlider>("slOpt1");
    EXPECT_EQ(slider->minimum(), 1);
    EXPECT_EQ(slider->maximum(), 4);
    EXPECT_EQ(slider->value(), 1);
    // The slider has no position for "not chosen" and rests on its minimum, 1, while the option
    // stays -1. The stored option, not the slider, tells whether a level was picked.
    EXPECT_EQ(dialog->settings().option1, -1);
    slider->setValue(3);
    EXPECT_EQ(child<QLabel>("lblOpt1")->text(), QStringLiteral("High"));
    EXPECT_EQ(shape.option1, 3);

    // DataMatrix: a Force Square switch, on by default; switching resets the other options.
    selectType(71);
    // Changing the symbology replaces the option controls, so the slider pointer from above must
    // not be used any more.
    EXPECT_EQ(dialog->findChild<QSlider *>(QStringLiteral("slOpt1")), nullptr);
    auto *square = child<QCheckBox>("cbOpt3");
    EXPECT_TRUE(square->isChecked());
    // The 3 set for the QR Code is gone, since the same number would mean something else to
    // another symbology. The switch stores 100 for on and 0 for off.
    EXPECT_EQ(dialog->settings().option1, -1);
    EXPECT_EQ(dialog->settings().option3, 100);
    square->click();
    EXPECT_EQ(dialog->settings().option3, 0);
    EXPECT_EQ(shape.option3, 0);
    square->click();
    EXPECT_EQ(shape.option3, 100);
}

TEST_F(BarCodeWidgetTest, AnOptionOfTheShapeIsShownAsItIs)
{
    shape.option1 = 4;
    open();
    // A stored level is shown at its own position, unlike -1, which is shown as 1 but kept as -1.
    EXPECT_EQ(child<QSlider>("slOpt1")->value(), 4);
    EXPECT_EQ(child<QLabel>("lblOpt1")->text(), QStringLiteral("Very High"));
    EXPECT_EQ(dialog->settings().option1, 4);
    EXPECT_FALSE(dialog->isChanged());
}

TEST_F(BarCodeWidgetTest, EncoderErrorsAreShownAndClearedAgain)
{
    shape.symbology = 13; // EAN: digits only
    shape.content = "123456789012";
    open();
    auto *error = child<QLabel>("lblError");
    // isHidden tells whether the label itself was hidden, whichever page is in front.
    EXPECT_TRUE(error->isHidden());
    child<QLineEdit>("teLine")->setText(QStringLiteral("12ab"));
    EXPECT_FALSE(error->isHidden());
    // Only the start is compared, as the words after it describe the particular error.
    EXPECT_TRUE(error->text().startsWith(QStringLiteral("<font color='red'>Error: "))) << error->text().toStdString();
    child<QLineEdit>("teLine")->setText(QStringLiteral("1234"));
    EXPECT_TRUE(error->isHidden());
}

TEST_F(BarCodeWidgetTest, TheEvaluatedTextShowsHiddenCharactersInRed)
{
    // The literal is split because a hex escape takes as many hex digits as follow: in one piece
    // the B would become part of the escape.
    shape.content = QByteArray("A\x1d") + "B";
    open();
    EXPECT_EQ(child<QLabel>("lblEvaluatedText")->text(), QStringLiteral("A<font color='red'>\\x1d</font>B"));
    // Markup characters in the text are escaped, so a typed <GS> is shown as written. Line feed
    // and carriage return pass unchanged. Neighbouring control characters share one red run, as
    // 0x01 and 0x7f do, and a run that reaches the end of the text is still closed.
    const struct
    {
        QString in;
        QString out;
    } cases[] = {
            {QStringLiteral("<GS>"), QStringLiteral("&lt;GS&gt;")},
            {QStringLiteral("a\nb\r"), QStringLiteral("a\nb\r")},
            {QString(QChar(1)) + QChar(0x7f) + QStringLiteral("z"), QStringLiteral("<font color='red'>\\x01\\x7f</font>z")},
            {QStringLiteral("x") + QChar(0x1e), QStringLiteral("x<font color='red'>\\x1e</font>")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(barCodeEvaluatedText(c.in), c.out) << c.in.toStdString();
}

} // namespace
