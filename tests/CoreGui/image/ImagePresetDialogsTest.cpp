// The two preset dialogs driven offscreen through their widgets, found by object name.
#include "NamedChild.h"
#include "PresetExportChooserDialog.h"
#include "SaveImagePresetDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaEnum>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Field = SaveImagePresetDialog::ImagePresetField;

// The position in this table is the field's number: entry 3, cbHalftoneAngle, belongs to Field(3).
// Keep it in the enumerator's order, or checkedFields reports the wrong fields.
const char *const fieldBoxes[] = {"cbImgMode",    "cbNegative",      "cbHalftoneCells", "cbHalftoneAngle",
                                  "cbImgInterval", "cbContrast",     "cbEnhanceRadius", "cbBrightness",
                                  "cbEnhanceAmount", "cbGamma"};

QPushButton *saveButton(const SaveImagePresetDialog &d)
{
    return namedChild<QDialogButtonBox>(&d, "buttonBox")->button(QDialogButtonBox::Save);
}

QLabel *warning(const SaveImagePresetDialog &d)
{
    return namedChild<QLabel>(&d, "txtWarning");
}

// Walks the table and not the order of clicking, so the result is in ascending field order and can
// be compared with a plain list.
QList<Field> checkedFields(const SaveImagePresetDialog &d)
{
    QList<Field> fields;
    for (int i = 0; i < 10; ++i)
        if (namedChild<QCheckBox>(&d, fieldBoxes[i])->isChecked())
            fields.append(Field(i));
    return fields;
}

// Collects the checked names from the top row down.
QStringList chooserChecks(const PresetExportChooserDialog &d)
{
    QStringList names;
    auto *list = namedChild<QListWidget>(&d, "listSelect");
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            names << list->item(i)->text();
    return names;
}

} // namespace

// Each enumerator's value must equal its place in keys, from 0 to 9 without gaps. The other tests
// rely on this when they turn a number into a Field.
TEST(SaveImagePresetDialogTest, FieldsAreARegisteredEnumeratorNamedByTheFileKeys)
{
    const QMetaEnum e = QMetaEnum::fromType<Field>();
    EXPECT_STREQ(e.name(), "ImagePresetField");
    const QStringList keys = {"ImgMode", "Negative", "HalftoneCells", "HalftoneAngle", "ImgInterval",
                              "Contrast", "EnhanceRadius", "Brightness", "EnhanceAmount", "Gamma"};
    ASSERT_EQ(e.keyCount(), 10);
    for (int i = 0; i < 10; ++i) {
        // A value without an enumerator yields a null key, which becomes an empty string and fails
        // the comparison instead of crashing.
        EXPECT_EQ(QString::fromLatin1(e.valueToKey(i)), keys.at(i));
        EXPECT_EQ(e.value(i), i);
    }
    // Without a call to setup nothing has been validated, so the label still has its initial text
    // and no box is checked.
    SaveImagePresetDialog d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Save Image Preset"));
    EXPECT_EQ(d.allFields().size(), 10);
    EXPECT_EQ(namedChild<QCheckBox>(&d, "cbImgInterval")->text(), QStringLiteral("Line Interval / DPI"));
    EXPECT_EQ(namedChild<QCheckBox>(&d, "cbImgMode")->parent(), namedChild<QObject>(&d, "gridGroupBox1"));
    EXPECT_EQ(namedChild<QCheckBox>(&d, "cbGamma")->parent(), namedChild<QObject>(&d, "gridGroupBox2"));
    EXPECT_EQ(warning(d)->text(), QStringLiteral("Warning Status"));
    EXPECT_TRUE(checkedFields(d).isEmpty());
}

// Each case opens a dialog with a name, checked fields, the built-in names and the user's names.
// An empty name or a built-in one is reported ahead of missing fields, and so is the overwrite
// note, which by itself does not stop saving. A preset can be saved when at least one field is
// checked and the name is neither empty nor built in.
TEST(SaveImagePresetDialogTest, ValidationDecidesSaveMessageAndColour)
{
    const QString noFields = QStringLiteral("You must select at least one preset field to save!");
    const QString noName = QStringLiteral("You must provide a preset name to save!");
    const QString builtIn = QStringLiteral("You cannot use the same name as a built-in preset!");
    const QString overwrite =
            QStringLiteral("Note: A preset with this name already exists. Saving will overwrite that preset.");
    struct Case
    {
        const char *what;
        QList<Field> fields;
        QString name;
        bool save;
        QString message;
        // In each case below this is the opposite of save: the text is red exactly when saving is
        // blocked, even if it is only the overwrite note.
        bool red;
    };
    const QList<Field> one = {SaveImagePresetDialog::Gamma};
    const QList<Field> all = SaveImagePresetDialog().allFields();
    const std::vector<Case> cases = {
        {"no box, new name", {}, "New", false, noFields, true},
        {"one box, new name", one, "New", true, QString(), false},
        {"no box, no name: the name's message wins", {}, "", false, noName, true},
        {"no box, a user name: the note shows, in red", {}, "Mine", false, overwrite, true},
        {"built-in name", all, "Basic", false, builtIn, true},
        {"built-in name in other letters", all, "basic", true, QString(), false},
        {"built-in and user name: the user list is not looked at", all, "Both", false, builtIn, true},
        {"user name", all, "Mine", true, overwrite, false},
        {"blanks are a name", one, "   ", true, QString(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new dialog for each case, so that no message or colour is left from the one before.
        SaveImagePresetDialog d;
        // "Both" stands in both lists, to show which of them is asked first.
        d.setup(c.name, c.fields, {"Basic", "Both"}, {"Both", "Mine"});
        EXPECT_EQ(saveButton(d)->isEnabled(), c.save);
        EXPECT_EQ(warning(d)->text(), c.message);
        EXPECT_TRUE(warning(d)->styleSheet().contains(c.red ? QLatin1String("color : red")
                                                            : QLatin1String("color : black")));
    }
}

TEST(SaveImagePresetDialogTest, SelectionButtonsAndResults)
{
    SaveImagePresetDialog d;
    // The fields are given out of order, and 42 has no check box: it must be passed over without
    // disturbing the other two.
    d.setup("Mine", {SaveImagePresetDialog::Gamma, SaveImagePresetDialog::ImgMode, Field(42)}, {}, {});
    EXPECT_EQ(checkedFields(d), (QList<Field>{SaveImagePresetDialog::ImgMode, SaveImagePresetDialog::Gamma}));
    ASSERT_TRUE(saveButton(d)->isEnabled());

    QTest::mouseClick(namedChild<QPushButton>(&d, "pbNone"), Qt::LeftButton);
    EXPECT_FALSE(saveButton(d)->isEnabled());
    // Inverting an empty selection checks all ten boxes, and inverting again clears them.
    QTest::mouseClick(namedChild<QPushButton>(&d, "pbInvert"), Qt::LeftButton);
    EXPECT_EQ(checkedFields(d).size(), 10);
    QTest::mouseClick(namedChild<QPushButton>(&d, "pbInvert"), Qt::LeftButton);
    EXPECT_TRUE(checkedFields(d).isEmpty());
    QTest::mouseClick(namedChild<QPushButton>(&d, "pbAll"), Qt::LeftButton);
    EXPECT_TRUE(saveButton(d)->isEnabled());

    // Checked late first, early last: reported in ascending field order, the name as typed.
    QTest::mouseClick(namedChild<QPushButton>(&d, "pbNone"), Qt::LeftButton);
    namedChild<QCheckBox>(&d, "cbGamma")->setChecked(true);
    namedChild<QCheckBox>(&d, "cbNegative")->setChecked(true);
    namedChild<QLineEdit>(&d, "txtName")->setText(QStringLiteral(" Two "));
    // A click on a disabled button does nothing, so being accepted also shows that the two boxes
    // and the name were validated as they changed.
    saveButton(d)->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.presetName, QStringLiteral(" Two "));
    EXPECT_EQ(d.selectedFields, (QList<Field>{SaveImagePresetDialog::Negative, SaveImagePresetDialog::Gamma}));

    SaveImagePresetDialog cancelled;
    // Opened with a name and all the fields, so the empty results below show that they are filled
    // on saving and not by setup.
    cancelled.setup("X", cancelled.allFields(), {}, {});
    namedChild<QDialogButtonBox>(&cancelled, "buttonBox")->button(QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
    EXPECT_TRUE(cancelled.presetName.isEmpty());
    EXPECT_TRUE(cancelled.selectedFields.isEmpty());
}

// The third constructor argument chooses between Export and Import, the fourth names the rows to
// check at the start. The names are given unsorted so that a list sorting them would be noticed.
TEST(PresetExportChooserTest, TheActionButtonNeedsOneCheckedName)
{
    PresetExportChooserDialog d("Export Image Presets", {"b", "a", "c"}, true, {"x", "A"});
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Export Image Presets"));
    ASSERT_TRUE(d.actionButton);
    EXPECT_EQ(d.actionButton->text(), QStringLiteral("Export"));
    EXPECT_TRUE(chooserChecks(d).isEmpty());   // "A" is not "a"; "x" is no name
    EXPECT_FALSE(d.actionButton->isEnabled());

    auto *list = namedChild<QListWidget>(&d, "listSelect");
    // Row 2 is "c": one checked name is enough, and taking it away turns the button off again.
    list->item(2)->setCheckState(Qt::Checked);
    EXPECT_TRUE(d.actionButton->isEnabled());
    list->item(2)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(d.actionButton->isEnabled());

    QTest::mouseClick(namedChild<QPushButton>(&d, "pbAll"), Qt::LeftButton);
    EXPECT_TRUE(d.actionButton->isEnabled());
    // All rows are checked at this point, so inverting leaves none.
    QTest::mouseClick(namedChild<QPushButton>(&d, "pbInvert"), Qt::LeftButton);
    EXPECT_FALSE(d.actionButton->isEnabled());
    // Checks all the rows again, so that the None button has something to clear.
    QTest::mouseClick(namedChild<QPushButton>(&d, "pbInvert"), Qt::LeftButton);
    QTest::mouseClick(namedChild<QPushButton>(&d, "pbNone"), Qt::LeftButton);
    EXPECT_FALSE(d.actionButton->isEnabled());

    // Checked c then b: handed back in the given order.
    list->item(2)->setCheckState(Qt::Checked);
    list->item(0)->setCheckState(Qt::Checked);
    d.actionButton->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // Row order and not the order of checking: "b" is row 0 and "c" is row 2.
    EXPECT_EQ(d.selectedNames, (QStringList{"b", "c"}));
}

TEST(PresetExportChooserTest, ImportModeAndAnEmptyList)
{
    // Both names are checked from the start, so the button is on without a click.
    PresetExportChooserDialog d("Import Image Presets", {"one", "two"}, false, {"one", "two"});
    EXPECT_EQ(d.actionButton->text(), QStringLiteral("Import"));
    EXPECT_TRUE(d.actionButton->isEnabled());
    namedChild<QDialogButtonBox>(&d, "buttonBox")->button(QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    // Both rows were still checked when the dialog was cancelled, yet no name may be handed back.
    EXPECT_TRUE(d.selectedNames.isEmpty());

    // With no names at all the button stays on, unlike in a list where nothing is checked.
    // Accepting then hands back an empty list, and the "a" to be checked matches no row.
    PresetExportChooserDialog empty("Export Image Presets", {}, true, {"a"});
    EXPECT_TRUE(empty.actionButton->isEnabled());
    empty.actionButton->click();
    EXPECT_EQ(empty.result(), QDialog::Accepted);
    EXPECT_TRUE(empty.selectedNames.isEmpty());
}
