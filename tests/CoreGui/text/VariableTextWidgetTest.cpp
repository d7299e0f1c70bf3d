// The variable text dock: counters shown without reporting them, stepping, the data file's
// browse and its messages, the held Test button and Bake.
#include "VariableTextWidget.h"

#include "BarCodeShape.h"
#include "DialogScript.h"
#include "LaserEvent.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "TestFiles.h"
#include "TextShape.h"
#include "UndoManager.h"
#include "VariableTextFormat.h"
#include "VariableTextSettings.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Takes the program's LaserEvents in place of the main window.
class DockEvents : public QObject
{
public:
    // The program posts its events to the current main window. Registering this object there
    // collects them without building a real window.
    DockEvents() { CurrentMainWindow = this; }
    ~DockEvents() override { CurrentMainWindow = nullptr; }
    // Events in the program's own range are recorded and count as handled. Everything else goes on
    // to QObject, which still needs its timer, child and deferred delete events.
    bool event(QEvent *e) override
    {
        if (e->type() >= QEvent::Type(LE_First) && e->type() <= QEvent::Type(LE_Last)) {
            types.append(int(e->type()));
            return true;
        }
        return QObject::event(e);
    }
    int count(int type) const { return int(types.count(type)); }
    QVector<int> types;
};

class VariableTextDock : public ::testing::Test
{
protected:
    // The members, the dock among them, are already built when this body runs. The dock therefore
    // has not seen the reset settings, and tests that depend on what its controls show call
    // refresh first.
    VariableTextDock()
    {
        GlobalVariableText = VariableTextSettings();
        GlobalPrefs = &prefs;
        CurrentDocument = &doc;
    }
    // The undo steps go first, while the document and the shapes they refer to still exist. The
    // counters and the evaluation switch are global and would otherwise carry over into the next
    // test.
    ~VariableTextDock() override
    {
        GlobalUndoManager.clear();
        CurrentDocument = nullptr;
        GlobalPrefs = nullptr;
        GlobalVariableText = VariableTextSettings();
        ShowEvaluatedVariableText = false;
    }
    // Writes the bytes into the temporary folder and returns the full path. The file disappears
    // with the fixture.
    QString csv(const char *name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(QString::fromUtf8(name));
        writeFileBytes(path, bytes);
        return path;
    }

    Prefs prefs;
    ProjectDocument doc;
    QTemporaryDir dir;
    // Declared before the dock and so destroyed after it, which keeps the event receiver valid for
    // the dock's whole life.
    DockEvents events;
    VariableTextWidget dock;
};

TEST_F(VariableTextDock, RefreshShowsTheStateWithoutReportingIt)
{
    EXPECT_EQ(dock.objectName(), QStringLiteral("dwVariableText"));
    EXPECT_EQ(dock.windowTitle(), QStringLiteral("Variable Text"));
    EXPECT_EQ(dock.sbIncrement->minimum(), 1);
    GlobalVariableText.start = 3;
    GlobalVariableText.end = 40;
    GlobalVariableText.current = 7;
    GlobalVariableText.increment = 2;
    GlobalVariableText.fileName = QStringLiteral("/data/names.csv");
    // Setting a spin box from code emits its change signal as well. Refresh has to keep that from
    // being taken for an edit, or just showing a project would mark it as modified.
    dock.refresh();
    EXPECT_EQ(dock.sbCurrent->value(), 7);
    EXPECT_EQ(dock.sbStart->value(), 3);
    EXPECT_EQ(dock.sbEnd->value(), 40);
    EXPECT_EQ(dock.sbIncrement->value(), 2);
    EXPECT_FALSE(dock.cbAutoAdvance->isChecked());
    EXPECT_EQ(dock.lblFilename->text(), QStringLiteral("names.csv"));
    EXPECT_EQ(dock.lblFilename->toolTip(), QStringLiteral("/data/names.csv"));
    EXPECT_EQ(events.count(LE_DocumentModified), 0);

    // A value the box cannot show shows as its limit; the state keeps it.
    GlobalVariableText.current = -5;
    // The box limits -5 to 0. If that 0 were written back, showing the value would change the
    // project.
    dock.refresh();
    EXPECT_EQ(dock.sbCurrent->value(), 0);
    EXPECT_EQ(GlobalVariableText.current, -5);
}

TEST_F(VariableTextDock, ControlsWriteTheStateAndReportEachChange)
{
    // The controls must show the defaults first. A spin box emits only when its value really
    // changes, and each of the five settings below is meant to give exactly one event.
    dock.refresh();
    dock.sbStart->setValue(2);
    dock.sbEnd->setValue(9);
    dock.sbIncrement->setValue(3);
    dock.sbCurrent->setValue(5);
    dock.cbAutoAdvance->setChecked(true);
    EXPECT_EQ(GlobalVariableText.start, 2);
    EXPECT_EQ(GlobalVariableText.end, 9);
    EXPECT_EQ(GlobalVariableText.increment, 3);
    EXPECT_EQ(GlobalVariableText.current, 5);
    // The separate counter has to follow the box together with the setting.
    EXPECT_EQ(VariableTextCounter, 5);
    EXPECT_TRUE(GlobalVariableText.autoAdvance);
    EXPECT_EQ(events.count(LE_DocumentModified), 5);
}

TEST_F(VariableTextDock, StepButtonsShowTheNewCurrent)
{
    GlobalVariableText.end = 9;
    dock.refresh();
    // The range is 0 to 9 with a step of 1. Back from 0 wraps to 9, forward from 9 wraps to 0, and
    // two more steps reach 2.
    dock.pbPrev->click(); // from the start by one: the end
    EXPECT_EQ(dock.sbCurrent->value(), 9);
    dock.pbNext->click();
    EXPECT_EQ(dock.sbCurrent->value(), 0);
    dock.pbNext->click();
    dock.pbNext->click();
    // Raising the start after the steps shows that reset goes to the present start, 1, and not to
    // 0.
    GlobalVariableText.start = 1;
    dock.pbReset->click();
    EXPECT_EQ(dock.sbCurrent->value(), 1);
    EXPECT_EQ(events.count(LE_DocumentModified), 5); // one per button, none per shown value
}

TEST_F(VariableTextDock, BrowseLoadsOrExplains)
{
    const struct
    {
        const char *name;
        QByteArray content;
        const char *title;
        const char *text;
    } cases[] = {
        {"good.csv", "a,1\nb,2\nc,3\n", nullptr, nullptr},
        {"bad.csv", "a,1\n\nb,2\nc\n", "Bad CSV formatting", "The CSV file had an error on line 3"},
        {"missing.csv", QByteArray(), "CSV file not found", "The CSV file was not found, or could not be opened"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        GlobalVariableText = VariableTextSettings();
        // An end of 50 fits none of the files, so the box shows afterwards whether the load
        // changed it.
        GlobalVariableText.end = 50;
        dock.refresh();
        events.types.clear();
        // Empty content stands for a file that is never written, which gives a valid path to
        // nothing.
        const QString path = c.content.isEmpty() ? dir.filePath(QLatin1String(c.name)) : csv(c.name, c.content);
        DialogScript script;
        script.answerFiles({path});
        dock.pbBrowse->click();
        EXPECT_EQ(script.lastFolder, QString());
        EXPECT_EQ(script.lastFilters, QStringList{QStringLiteral("CSV files (*.csv *.txt)")});
        EXPECT_EQ(prefs.lastCSVPath, dir.path());
        // The chosen path and its folder are kept even when loading fails, and the change is
        // reported once in each case.
        EXPECT_EQ(GlobalVariableText.fileName, path);
        EXPECT_EQ(events.count(LE_DocumentModified), 1);
        const QVector<DialogScript::Question> &asked = script.questions();
        if (c.title) {
            // The file dialog itself counts as the first question, so a failed load makes two and
            // a good one makes one.
            ASSERT_EQ(asked.size(), 2);
            EXPECT_EQ(asked.last().title, QLatin1String(c.title));
            EXPECT_EQ(asked.last().text, QLatin1String(c.text));
            EXPECT_EQ(dock.sbEnd->value(), 50); // the spin boxes stay
        } else {
            EXPECT_EQ(asked.size(), 1);
            // Three rows are numbered from 0, so the last one is 2.
            EXPECT_EQ(dock.sbEnd->value(), 2);
            EXPECT_EQ(dock.lblFilename->text(), QStringLiteral("good.csv"));
        }
        // The next round expects the dialog to open without a starting folder, which the
        // remembered path would otherwise supply.
        prefs.lastCSVPath.clear();
    }

    // Nothing chosen: nothing changes and nothing is reported.
    events.types.clear();
    DialogScript script;
    // An empty answer means that the file dialog was cancelled.
    script.answerFiles({});
    const QString before = GlobalVariableText.fileName;
    dock.pbBrowse->click();
    EXPECT_EQ(GlobalVariableText.fileName, before);
    EXPECT_TRUE(events.types.isEmpty());
}

TEST_F(VariableTextDock, ClearKeepsTheCountersAndTheOldToolTip)
{
    GlobalVariableText.fileName = csv("rows.csv", "x\ny\n");
    ASSERT_EQ(GlobalVariableText.loadFile(true), 0);
    dock.refresh();
    dock.pbClear->click();
    EXPECT_TRUE(GlobalVariableText.fileName.isEmpty());
    EXPECT_TRUE(GlobalVariableText.rows.isEmpty());
    // The two rows loaded above set the end to 1, and clearing the file leaves it there.
    EXPECT_EQ(GlobalVariableText.end, 1);
    EXPECT_TRUE(dock.lblFilename->text().isEmpty());
    EXPECT_EQ(dock.lblFilename->toolTip(), dir.filePath(QStringLiteral("rows.csv")));
}

TEST_F(VariableTextDock, TestEvaluatesOnlyWhileHeld)
{
    GlobalVariableText.fileName = csv("names.csv", "Anna\nBen\n");
    ASSERT_EQ(GlobalVariableText.loadFile(true), 0);
    auto *text = new TextShape;
    text->setText(QStringLiteral("%0"));
    text->evalType = 2;
    doc.addShape(text, true);
    dock.refresh();
    // The current row goes from 0 to 1, so the first column, %0, should give "Ben" and not "Anna".
    dock.pbNext->click();
    // The two signals are emitted separately because a click would press and release in one go and
    // leave no held state to look at.
    emit dock.pbTest->pressed();
    EXPECT_TRUE(ShowEvaluatedVariableText);
    EXPECT_EQ(text->evaluatedText(), QStringLiteral("Ben"));
    emit dock.pbTest->released();
    EXPECT_FALSE(ShowEvaluatedVariableText);
    EXPECT_EQ(text->evaluatedText(), QStringLiteral("%0"));
}

TEST_F(VariableTextDock, BakeIsOneStepOverTheVariableContentOnly)
{
    auto *plain = new TextShape;
    plain->setText(QStringLiteral("plain"));
    doc.addShape(plain, true);
    dock.pbBake->click();
    // With only plain text in the document there is nothing to bake, and not even an empty step
    // may be left behind.
    EXPECT_FALSE(GlobalUndoManager.canUndo());

    auto *serial = new TextShape;
    serial->setText(QStringLiteral("0ddd"));
    serial->evalType = 3;
    doc.addShape(serial, true);
    GlobalVariableText.current = 42;
    // The value was written straight into the settings and not through the dock's box, so it has
    // to be published before the evaluation can use it.
    GlobalVariableText.publishCurrent();
    dock.pbBake->click();
    ASSERT_TRUE(GlobalUndoManager.canUndo());
    // The three d's give three digits, so 42 becomes "042". The evaluation type goes to 0 along
    // with it, which makes the result ordinary text that later counter changes leave alone.
    EXPECT_EQ(serial->text, QStringLiteral("042"));
    EXPECT_EQ(serial->evalType, 0);
    EXPECT_EQ(plain->text, QStringLiteral("plain"));
    // One undo must bring back both the pattern and its type, and the empty stack afterwards
    // proves that baking was a single step.
    GlobalUndoManager.undo();
    EXPECT_EQ(serial->text, QStringLiteral("0ddd"));
    EXPECT_EQ(serial->evalType, 3);
    EXPECT_FALSE(GlobalUndoManager.canUndo());
}

} // namespace
