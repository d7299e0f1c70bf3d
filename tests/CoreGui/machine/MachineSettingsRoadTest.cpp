// Machine Settings with a GRBL controller on a pseudo-terminal that reports its whole "$$"
// table: every group shows its rows, a typed value is kept and written as typed, only "Yes" at
// the closing question writes, and the wheel changes only the focused field.
#include "MachineLink.h"

#include "DialogScript.h"
#include "MachineSettings.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "PropertyBrowser.h"
#include "Protocol_GRBL.h"
#include "StoppableProtocols.h"
#include "WheelTurn.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

namespace {

using GrblSettingsRoad = MachineLink<TestGrbl>;

// A GRBL 1.1 board's answer to "$$".
const QList<QByteArray> kGrblReport = {
    "$0=10", "$1=25", "$2=0", "$3=0", "$4=0", "$5=1", "$6=0", "$10=1", "$11=0.010", "$12=0.002", "$13=0",
    "$20=0", "$21=0", "$22=1", "$23=0", "$24=25.000", "$25=500.000", "$26=250", "$27=1.000", "$30=1000",
    "$31=0", "$32=1", "$100=80.000", "$101=80.000", "$102=250.000", "$110=6000.000", "$111=6000.000",
    "$112=500.000", "$120=1000.000", "$121=1000.000", "$122=10.000", "$130=400.000", "$131=300.000",
    "$132=50.000"};

// Searches the property tree level by level and returns the first row with this label, or null
// when there is none. The parent is set only on a match and is null for a top-level row, so
// callers should start it at null.
QtBrowserItem *item(QtTreePropertyBrowser *browser, const QString &label, QtBrowserItem **parent = nullptr)
{
    // Each entry pairs a row with its parent, so that the parent can be reported without asking
    // the row for it.
    QList<QPair<QtBrowserItem *, QtBrowserItem *>> todo;
    for (QtBrowserItem *top : browser->topLevelItems())
        todo.append(qMakePair(top, static_cast<QtBrowserItem *>(nullptr)));
    while (!todo.isEmpty()) {
        const auto b = todo.takeFirst();
        if (b.first->property()->propertyName() == label) {
            if (parent)
                *parent = b.second;
            return b.first;
        }
        for (QtBrowserItem *c : b.first->children())
            todo.append(qMakePair(c, b.first));
    }
    return nullptr;
}

// Runs a real dialog over the connected link. The raw pointers to the status label and browser
// belong to the current dialog and are fetched again each time showDialog() replaces it.
class SettingsDialogRoad : public GrblSettingsRoad
{
protected:
    // The order matters: the link has to be up and the responder must know its report before the
    // dialog appears, because the dialog reads the controller on its own as soon as the event loop
    // runs.
    void open()
    {
        connectWith();
        responder->setSettings(kGrblReport);
        GlobalPrefs = &prefs;
        showDialog();
    }
    // A new dialog on the connected controller, after its first read.
    void showDialog()
    {
        // Also serves for reopening: assigning the new dialog destroys the previous one, and with
        // it the widgets that the status and browser pointers refer to.
        dialog = std::make_unique<MachineSettings>();
        dialog->setProtocol(&protocol);
        dialog->setPrefs(&prefs);
        dialog->show();
        status = dialog->findChild<QLabel *>("lblStatus");
        // The label stays empty until the first read has ended, whether well or badly, so the wait
        // looks for any text and the next check tells success from failure.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !status->text().isEmpty(); }, 10000));
        ASSERT_EQ(status->text(), QStringLiteral("Controller settings read successfully"));
        browser = dialog->findChild<QtTreePropertyBrowser *>("widget");
    }
    void TearDown() override
    {
        // The dialog goes first, while the protocol and preferences it points to still exist. The
        // global pointer is then cleared, because it refers to a member of this fixture.
        dialog.reset();
        GlobalPrefs = nullptr;
        GrblSettingsRoad::TearDown();
    }
    bool sawLine(const QByteArray &line)
    {
        // Compares whole lines, so "$0=12" does not match "$0=120". Tests reset the job just
        // before the action they examine, to keep lines of earlier steps out of the answer.
        return responder->jobLines().contains(line);
    }

    Prefs prefs;
    std::unique_ptr<MachineSettings> dialog;
    QLabel *status = nullptr;
    QtTreePropertyBrowser *browser = nullptr;
};

} // namespace

// Checks that the reported numbers reach the right group and are shown with the row's own number
// of decimals: the controller sends 0.010 for $11, and the four-decimal field shows 0.0100.
TEST_F(SettingsDialogRoad, EveryReportedSettingIsShownInItsGroup)
{
    open();
    const struct
    {
        const char *label;
        const char *group;
        const char *shown; // the editor's text, empty for a switch
    } rows[] = {
        {"Step pulse (microseconds) ($0)", "Outputs setup", "10"},
        {"Step idle delay (ms) ($1)", "Outputs setup", "25"},
        {"Step enable invert ($4)", "Outputs setup", ""},
        {"Limit pins invert ($5)", "Outputs setup", ""},
        {"Probe pin invert ($6)", "Outputs setup", ""},
        {"X Steps per mm ($100)", "Outputs setup", "80.000"},
        {"Z Steps per mm ($102)", "Outputs setup", "250.000"},
        {"Y Max rate (mm/min) ($111)", "Outputs setup", "6000.000"},
        {"Z Acceleration (mm/sec^2) ($122)", "Outputs setup", "10.000"},
        {"X Max travel (mm) ($130)", "Outputs setup", "400.000"},
        {"Z Max travel (mm) ($132)", "Outputs setup", "50.000"},
        {"Junction deviation (mm) ($11)", "General config", "0.0100"},
        {"Arc tolerance (mm) ($12)", "General config", "0.0020"},
        {"Homing debounce (ms) ($26)", "Homing and Limits", "250"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.label);
        QtBrowserItem *parent = nullptr;
        QtBrowserItem *row = item(browser, QLatin1String(r.label), &parent);
        ASSERT_NE(row, nullptr);
        ASSERT_NE(parent, nullptr);
        EXPECT_EQ(parent->property()->propertyName(), QLatin1String(r.group));
        // Switch rows have no text to compare, so for them only their presence and group are
        // checked.
        if (*r.shown) {
            // What the row's editor shows.
            QWidget *editor = browser->editorOf(row);
            ASSERT_NE(editor, nullptr);
            QString text;
            // The text is compared instead of the value, since 80 and 80.000 are equal as numbers
            // but not as shown. An editor of any other type leaves the text empty and so fails the
            // check.
            if (auto *d = qobject_cast<QDoubleSpinBox *>(editor))
                text = d->text();
            else if (auto *i = qobject_cast<QSpinBox *>(editor))
                text = i->text();
            EXPECT_EQ(text, QLatin1String(r.shown));
        }
    }
    // The A axis is not reported: its rows stay out.
    EXPECT_EQ(item(browser, QStringLiteral("A Steps per mm ($103)")), nullptr);
}

TEST_F(SettingsDialogRoad, ATypedValueIsKeptAndWrittenAsTyped)
{
    open();
    QtBrowserItem *junction = item(browser, QStringLiteral("Junction deviation (mm) ($11)"));
    ASSERT_NE(junction, nullptr);
    auto *editor = qobject_cast<QDoubleSpinBox *>(browser->editorOf(junction));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->decimals(), 4);
    // The first key then replaces the 0.0100 on show instead of being inserted into it.
    editor->selectAll();
    // Typed one key at a time: every digit must stay.
    QTest::keyClicks(editor, QStringLiteral("0.0125"));
    EXPECT_DOUBLE_EQ(dialog->currentValues().value(11).toDouble(), 0.0125);
    EXPECT_EQ(editor->text(), QStringLiteral("0.0125"));
    responder->resetJob();
    dialog->findChild<QPushButton *>("pbWrite")->click();
    EXPECT_EQ(status->text(), QStringLiteral("Controller settings written successfully"));
    // The value is sent with six decimals. It arrives over the pseudo-terminal some time after the
    // click, so the test has to wait for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sawLine("$11=0.012500"); }, 10000));
    // The controller keeps it; read back it shows as typed.
    QList<QByteArray> report = kGrblReport;
    report[8] = "$11=0.013";
    responder->setSettings(report);
    dialog->findChild<QPushButton *>("pbRead")->click();
    // The row and its editor are looked up anew after the read instead of reusing the pointers
    // from before it.
    junction = item(browser, QStringLiteral("Junction deviation (mm) ($11)"));
    ASSERT_NE(junction, nullptr);
    editor = qobject_cast<QDoubleSpinBox *>(browser->editorOf(junction));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("0.0130"));
}

// "No" at the closing question closes without writing; "Yes" writes, then closes.
TEST_F(SettingsDialogRoad, TheClosingQuestionWritesOnlyOnYes)
{
    // "No" has to come first: it leaves $0 at 10 in the controller, so the second round again
    // starts from 10 and setting 12 still counts as a change.
    const struct
    {
        const char *name;
        bool yes;
    } rows[] = {{"No", false}, {"Yes", true}};
    open();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The first round uses the dialog from open(). Answering the question closed it, so the
        // second round needs a new one.
        if (!dialog->isVisible())
            showDialog();
        QtBrowserItem *pulse = item(browser, QStringLiteral("Step pulse (microseconds) ($0)"));
        ASSERT_NE(pulse, nullptr);
        // Sets the value on the property itself, so the test depends on the change tracking and
        // not on the editor.
        static_cast<QtVariantProperty *>(pulse->property())->setValue(12);
        ASSERT_TRUE(dialog->hasChanges());
        // The script must exist before OK is clicked, because the question is modal and is
        // answered while the click is still being handled.
        DialogScript script;
        script.answerMessage(row.yes);
        responder->resetJob();
        dialog->findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        ASSERT_EQ(script.questions().size(), 1);
        EXPECT_EQ(script.questions().first().title, QStringLiteral("Settings have changed"));
        EXPECT_TRUE(script.questions().first().text.endsWith(QStringLiteral("\n\nStep pulse (microseconds) ($0): 12")))
                << script.questions().first().text.toStdString();
        EXPECT_FALSE(dialog->isVisible());
        // Both answers accept the dialog; "No" declines only the write, so the result alone does
        // not tell the two apart.
        EXPECT_EQ(dialog->result(), int(QDialog::Accepted));
        if (row.yes) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return sawLine("$0=12"); }, 10000));
        } else {
            QTest::qWait(300); // a written line would have arrived by now
            EXPECT_FALSE(sawLine("$0=12"));
        }
    }
}

// Scrolling the list with the wheel over fields that lack the focus changes nothing: OK asks
// nothing and no setting reaches the controller.
TEST_F(SettingsDialogRoad, WheelTurnsOverUnfocusedFieldsWriteNothing)
{
    open();
    dialog->resize(480, 300);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    // Keyboard focus only works in the active window, so it is activated before the focus is moved
    // to the list and away from the fields.
    QApplication::setActiveWindow(dialog.get());
    browser->treeWidget()->setFocus();
    for (const char *label : {"Y Max rate (mm/min) ($111)", "X Steps per mm ($100)"}) {
        SCOPED_TRACE(label);
        QtBrowserItem *row = item(browser, QLatin1String(label));
        ASSERT_NE(row, nullptr);
        auto *field = qobject_cast<QDoubleSpinBox *>(browser->editorOf(row));
        ASSERT_NE(field, nullptr);
        ASSERT_FALSE(field->hasFocus());
        // Three notches down would change a field that took the wheel, and hasChanges() would then
        // report it.
        turnWheel(field, -3);
    }
    EXPECT_FALSE(dialog->hasChanges());
    DialogScript script;
    responder->resetJob();
    dialog->findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    EXPECT_TRUE(script.questions().isEmpty());
    EXPECT_FALSE(dialog->isVisible());
    QTest::qWait(300);
    // The prefix covers both fields the wheel passed over, $111 and $100, whatever value they
    // might have been written with.
    for (const QByteArray &line : responder->jobLines())
        EXPECT_FALSE(line.startsWith("$1")) << line.toStdString() << ": no setting is written";
}
