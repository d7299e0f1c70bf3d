// The mouse wheel over the window's boxes, as the user meets it: over a number, choice or
// slider box without the focus it changes nothing, in the window, its docks and every dialog
// its menus and docks open; the box with the focus still steps.
#include "EveryDialogFixture.h"

#include "DialogSurvey.h"
#include "UrlRecorder.h"
#include "WheelTurn.h"

#include "CutLibrary.h"
#include "CutLibraryWidget.h"
#include "QNumEntry.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>

namespace {

// What steps on a wheel turn; a scroll bar's turn scrolls.
bool isBox(const QWidget *w)
{
    return qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QComboBox *>(w)
        || (qobject_cast<const QAbstractSlider *>(w) && !qobject_cast<const QScrollBar *>(w));
}

// What a box shows: its text, its choice or its position.
QString shown(const QWidget *box)
{
    if (auto *spin = qobject_cast<const QAbstractSpinBox *>(box))
        return spin->text();
    if (auto *choice = qobject_cast<const QComboBox *>(box))
        return QString::number(choice->currentIndex()) + QLatin1Char(' ') + choice->currentText();
    return QString::number(qobject_cast<const QAbstractSlider *>(box)->value());
}

QString nameOf(const QWidget *w)
{
    QString name = w->objectName();
    if (name.isEmpty())
        name = QLatin1String(w->metaObject()->className());
    for (const QWidget *p = w->parentWidget(); p && w->objectName().isEmpty(); p = p->parentWidget())
        if (!p->objectName().isEmpty() && !p->objectName().startsWith(QLatin1String("qt_")))
            return name + QStringLiteral(" in ") + p->objectName();
    return name;
}

// Every box of a window or dialog turned two notches up and two down without the focus, one row
// a box; check() says which changed or would take the focus from a wheel turn.
class WheelRows
{
public:
    DialogSurvey::Visit visitor()
    {
        return [this](const QString &command, QWidget *dialog) {
            turnEvery(command + QStringLiteral(": ") + QLatin1String(dialog->metaObject()->className()), dialog);
        };
    }

    void turnEvery(const QString &where, QWidget *root)
    {
        QList<QWidget *> widgets = root->findChildren<QWidget *>();
        widgets.prepend(root);
        for (QWidget *box : qAsConst(widgets)) {
            if (!isBox(box))
                continue;
            if (box->hasFocus())
                box->clearFocus();
            Row row{where, nameOf(box), shown(box), {}, {}, box->focusPolicy()};
            turnWheel(box, 1);
            turnWheel(box, 1);
            row.afterUp = shown(box);
            turnWheel(box, -1);
            turnWheel(box, -1);
            row.afterDown = shown(box);
            m_rows.append(row);
        }
    }

    // The boxes seen, as "where: box".
    QStringList check() const
    {
        QStringList seen;
        for (const Row &row : m_rows) {
            seen << row.where + QStringLiteral(": ") + row.box;
            SCOPED_TRACE((row.where + QStringLiteral(": ") + row.box).toStdString());
            EXPECT_EQ(row.afterUp.toStdString(), row.before.toStdString()) << "two notches up";
            EXPECT_EQ(row.afterDown.toStdString(), row.before.toStdString()) << "two notches down";
            EXPECT_NE(row.policy & Qt::WheelFocus, Qt::WheelFocus) << "a wheel turn would give it the focus";
        }
        return seen;
    }

private:
    struct Row
    {
        QString where, box, before, afterUp, afterDown;
        Qt::FocusPolicy policy;
    };
    QVector<Row> m_rows;
};

bool anyOf(const QStringList &seen, const QString &start)
{
    for (const QString &s : seen)
        if (s.contains(start))
            return true;
    return false;
}

class WindowWheelFocus : public EveryDialogWindowTest
{
};

class WindowWheelFocusDocks : public WindowWheelFocus, public testing::WithParamInterface<DockMachine>
{
};

} // namespace

// Every box of the window and its docks, and of every dialog the menus and the window's own
// controls open: two wheel notches each way over it, with the focus elsewhere, leave it as it
// was, and no wheel turn hands it the focus. The guard covered only the layer boxes and Machine
// Settings: the Material Library's Thickness went from 3 mm to 1.00.
TEST_F(WindowWheelFocus, NoBoxOfTheWindowOrItsMenusDialogsStepsWithoutTheFocus)
{
    script.onUnexpected = [](const DialogScript::Question &) {};
    UrlRecorder links;
    ASSERT_NE(showWithRectangle(QStringLiteral("Window Fits Console")), nullptr);
    SendLaserEvent(LE_LayersChanged);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QApplication::setActiveWindow(window.get());
    WheelRows rows;
    rows.turnEvery(QStringLiteral("window"), window.get());
    DialogSurvey survey([this] { selectAll(); }, rows.visitor());
    ASSERT_NO_FATAL_FAILURE(surveyWindowCommands(survey));
    survey.stop();
    const QStringList seen = rows.check();
    // Boxes a change of the window's would leave out, had it its own guard.
    for (const char *box : {"window: neThickness", "window: cbDeviceList", "window: CutComboBox",
                            "CutSettingEdit: sbSpeed", "SettingsDialog: ", "DeviceSettingsDialog: ",
                            "MaterialTest_Galvo: ", "GridArrayDialog: ", "PreviewDialog: "})
        EXPECT_TRUE(anyOf(seen, QLatin1String(box))) << box;
}

// The same for the dialogs the docks' own buttons open (the cut library's editor and merge, the
// saved positions, a console macro, the optimisation settings).
TEST_P(WindowWheelFocusDocks, NoBoxOfTheDocksDialogsStepsWithoutTheFocus)
{
    script.onUnexpected = [](const DialogScript::Question &) {};
    UrlRecorder links;
    ASSERT_NE(showWithRectangle(QLatin1String(GetParam().type)), nullptr);
    WheelRows rows;
    DialogSurvey survey([this] { selectAll(); }, rows.visitor());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList pressed;
    ASSERT_NO_FATAL_FAILURE(surveyDockButtons(survey, dir.filePath(QStringLiteral("wheel.czt")), &pressed));
    survey.stop();
    const QStringList seen = rows.check();
    for (const char *dialog : GetParam().dialogs)
        EXPECT_TRUE(anyOf(seen, QLatin1String(dialog) + QStringLiteral(": "))) << dialog;
}

// With the dialogs that hold boxes.
INSTANTIATE_TEST_SUITE_P(
    Machines, WindowWheelFocusDocks,
    testing::Values(DockMachine{"Window Fits Console",
                                {"StoredCoordinatesEditor", "CutSettingEdit", "OptimizationSettingsDialog2"}},
                    DockMachine{"Window Fits Galvo Head", {"CutSettingEditGalvo", "OptimizationSettingsDialog2"}}),
    dockMachineName);

// The Material Library form: an entry stored at 3 mm, its names edited with the focus in
// Description; two wheel notches over Thickness leave it at 3 mm (it became 1.00). With the
// focus in Thickness the same notches step it, 1 mm each.
TEST_F(WindowWheelFocus, TheLibraryFormsThicknessStepsOnlyWithTheFocus)
{
    ASSERT_NE(showWithRectangle(QStringLiteral("Window Fits Console")), nullptr);
    CutLibraryWidget *library = showLibraryForTheLayer();
    QApplication::setActiveWindow(window.get());
    auto *thickness = namedChild<QNumEntry>(library, "neThickness");
    auto *description = namedChild<QLineEdit>(library, "leDescription");
    namedChild<QPushButton>(library, "pbCreate")->click();
    QTest::keyClicks(namedChild<QLineEdit>(library, "leMaterial"), QStringLiteral("Birch"));
    thickness->setFocus();
    thickness->selectAll();
    QTest::keyClicks(thickness, QStringLiteral("3"));
    QTest::keyClicks(description, QStringLiteral("Cut through"));
    namedChild<QPushButton>(library, "pbOK")->click();
    ASSERT_EQ(LoadedCutLibrary().entriesById.size(), 1);
    CutLibraryEntry *entry = LoadedCutLibrary().entriesById.first();
    ASSERT_FLOAT_EQ(entry->thickness, 3.0f);
    const struct
    {
        const char *focus;
        QWidget *focused;
        float stored;
    } rows[] = {{"Description", description, 3.0f}, {"Thickness", thickness, 1.0f}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.focus);
        QTreeWidgetItem *item = library->findEntryItem(*entry);
        ASSERT_NE(item, nullptr);
        item->treeWidget()->setCurrentItem(item);
        namedChild<QPushButton>(library, "pbEditDesc")->click();
        ASSERT_FLOAT_EQ(thickness->valueInUnits(QNumEntry::Units_Millimetres), 3.0f);
        r.focused->setFocus();
        ASSERT_TRUE(r.focused->hasFocus());
        turnWheel(thickness, -1);
        turnWheel(thickness, -1);
        namedChild<QPushButton>(library, "pbOK")->click();
        ASSERT_EQ(LoadedCutLibrary().entriesById.size(), 1);
        entry = LoadedCutLibrary().entriesById.first();
        EXPECT_FLOAT_EQ(entry->thickness, r.stored);
    }
}
