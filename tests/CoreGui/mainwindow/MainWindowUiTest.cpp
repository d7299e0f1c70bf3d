/*
 * Builds the window tree that setupUi generates and compares its objects, layout, texts, shortcuts
 * and pictures with tables of expected values. Most tests make their own Form, so nothing one test
 * changes in its window carries over to another. The translation tests install a
 * RecordingTranslator for the whole application, call retranslateUi themselves and remove the
 * translator again before they check. The picture tests call RegisterResources before they load
 * ":/res" paths, and those that parse .ui, .qrc, .cpp and .h files need the source tree below
 * ZT_MAINWINDOW_SOURCE_DIR when they run. The moc include at the end is required because
 * ProbeWindow declares Q_OBJECT in a .cpp file.
 */
#include "ui_MainWindow.h"

#include "Resources.h"

#include <QDockWidget>
#include <QDropEvent>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QPixmap>
#include <QMimeData>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QImage>
#include <QAbstractButton>
#include <QToolButton>
#include <QToolBar>
#include <QTranslator>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Writes the actions of a container in the notation of the expected tables, in their order. An
// action that opens a sub-menu is listed by the menu's object name, since the action itself
// carries none. New, a separator and the preferences sub-menu give "action_New", "|",
// "menuFilePrefs". An empty container gives an empty list. A plain action without a name gives an
// empty string, which no table entry can match, so the comparison then fails.
QStringList names(const QList<QAction *> &actions)
{
    QStringList out;
    for (QAction *a : actions) {
        if (a->isSeparator())
            out << QStringLiteral("|");
        else if (a->menu())
            out << a->menu()->objectName();
        else
            out << a->objectName();
    }
    return out;
}

// A fresh window with the generated tree.
struct Form
{
    // The widgets and actions become children of `window` and die with it; `ui` only holds
    // pointers to them, so none may be used after the Form is gone. The window is not shown here,
    // so a test that reads positions worked out by the layout has to show it first.
    Form() { ui.setupUi(&window); }
    QMainWindow window;
    Ui_MainWindow ui;
};

// Records every lookup; maps the texts in `map`, leaves the rest untranslated.
class RecordingTranslator : public QTranslator
{
public:
    // One call of translate(), in the form's own terms. A null disambiguation becomes an empty
    // string, which TranslationLookups relies on when it expects isEmpty().
    struct Lookup
    {
        QString context, source, disambiguation;
    };
    // Qt calls this for each text while the translator is installed. The answer depends on the
    // source text alone, so one entry in `map` serves each context in which that text is asked
    // for. A text missing from `map` gives a null string, which tells Qt that this translator has
    // no answer, and the source text is used in the end.
    QString translate(const char *context, const char *source, const char *disambiguation, int) const override
    {
        lookups.append({QString::fromUtf8(context), QString::fromUtf8(source), QString::fromUtf8(disambiguation)});
        return map.value(QString::fromUtf8(source));
    }
    // A QTranslator that loaded no file reports itself empty, and installTranslator then returns
    // false without announcing a language change. This one answers from `map` and not from a file,
    // so it has to say that it holds something.
    bool isEmpty() const override { return false; }
    // Lookups of the form itself; key names parsed in shortcuts are Qt's own ("QShortcut").
    QVector<Lookup> formLookups() const
    {
        // The order of the lookups is kept, because TranslationLookups expects the window title to
        // be the first one left after filtering.
        QVector<Lookup> out;
        for (const Lookup &l : lookups) {
            if (l.context != QLatin1String("QShortcut"))
                out.append(l);
        }
        return out;
    }
    // Mutable because translate() is const in the base class and still has to record. The list
    // only grows, so a test that wants the lookups of one step clears it just before that step.
    mutable QVector<Lookup> lookups;
    QHash<QString, QString> map;
};

// Every text the form sets, by object and property.
QMap<QString, QString> allTexts(QMainWindow &window)
{
    // The keys are "object.property", with plain names for the window and the menu titles. A QMap
    // compares by key and value, so two snapshots can be tested for equality whatever order the
    // objects were found in. A key inserted twice keeps the later value.
    QMap<QString, QString> out;
    out.insert(QStringLiteral("window"), window.windowTitle());
    // Direct children only: the form's actions belong to the window itself, while separators and
    // the actions that Qt makes for menus, tool bars and docks belong to those widgets and have no
    // name to use as a key.
    for (QAction *a : window.findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly)) {
        const QString n = a->objectName();
        out.insert(n + QStringLiteral(".text"), a->text());
        out.insert(n + QStringLiteral(".toolTip"), a->toolTip());
        out.insert(n + QStringLiteral(".statusTip"), a->statusTip());
        out.insert(n + QStringLiteral(".shortcut"), a->shortcut().toString());
    }
    for (QMenu *m : window.findChildren<QMenu *>())
        out.insert(m->objectName(), m->title());
    for (QWidget *w : window.findChildren<QWidget *>()) {
        // Widgets without a name would all share the keys ".toolTip" and ".windowTitle" and
        // overwrite one another.
        if (w->objectName().isEmpty())
            continue;
        out.insert(w->objectName() + QStringLiteral(".toolTip"), w->toolTip());
        out.insert(w->objectName() + QStringLiteral(".windowTitle"), w->windowTitle());
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            out.insert(w->objectName() + QStringLiteral(".text"), b->text());
        if (auto *l = qobject_cast<QLabel *>(w))
            out.insert(w->objectName() + QStringLiteral(".text"), l->text());
    }
    return out;
}

} // namespace

// Two windows are needed to see both cases: the unnamed one takes the form's name, and the one
// named "Mine" beforehand keeps its own. The size is read before the window is shown, so it is
// still the form's value and not one fitted to the screen or the layout.
TEST(MainWindowForm, NamesTheWindowOnlyWhenUnnamedAndSizesIt)
{
    Form unnamed;
    EXPECT_EQ(unnamed.window.objectName(), QStringLiteral("MainWindow"));
    EXPECT_EQ(unnamed.window.size(), QSize(1722, 883));
    EXPECT_TRUE(unnamed.window.acceptDrops());
    EXPECT_EQ(unnamed.window.iconSize(), QSize(24, 24));

    QMainWindow named;
    named.setObjectName(QStringLiteral("Mine"));
    // A second Ui_MainWindow, because setupUi overwrites the pointers of the object it is called
    // on.
    Ui_MainWindow ui;
    ui.setupUi(&named);
    EXPECT_EQ(named.objectName(), QStringLiteral("Mine"));
}

// Counts the form's objects. Comparing the size of the name set with the number of actions shows
// that no two share a name: a repeated name would leave the set at 293 or less. Unique names
// matter because other tests look actions up with findChild, which returns just one match. Adding
// or removing an action, menu or tool bar in the form means changing the numbers here.
TEST(MainWindowForm, Has294UniquelyNamedActionsAnd24MenusAndTenToolBars)
{
    Form f;
    // Separators and the actions that stand for menus are children of their menus or bars. A
    // recursive search would count them too and also fail the check for empty names below.
    const QList<QAction *> actions = f.window.findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly);
    QSet<QString> unique;
    for (QAction *a : actions) {
        EXPECT_FALSE(a->objectName().isEmpty());
        unique.insert(a->objectName());
    }
    EXPECT_EQ(actions.size(), 294);
    EXPECT_EQ(unique.size(), 294);
    // The number is padded to two digits in the text but not in the object name: i = 3 looks up
    // "actionCut_3" and expects the text "C03", and i = 29 gives "actionCut_29" and "C29".
    for (int i = 0; i < 30; ++i) {
        const QString name = QStringLiteral("actionCut_%1").arg(i);
        QAction *a = f.window.findChild<QAction *>(name);
        ASSERT_NE(a, nullptr) << qPrintable(name);
        EXPECT_EQ(a->text(), QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(a->toolTip(), a->text());
        EXPECT_TRUE(a->isCheckable());
        EXPECT_TRUE(a->icon().isNull()) << "the palette gives the colour icons";
    }
    EXPECT_EQ(f.ui.actionCut_29, f.window.findChild<QAction *>(QStringLiteral("actionCut_29")));
    EXPECT_EQ(f.ui.actionToolCut_2->text(), QStringLiteral("T2"));
    EXPECT_EQ(f.window.findChildren<QMenu *>().size(), 24);
    EXPECT_EQ(f.window.findChildren<QToolBar *>().size(), 10);
    // menuBar() and statusBar() create a new bar when the window has none, so a non-null result
    // would prove nothing. Comparing with the form's pointers shows that the form's own bars are
    // installed.
    EXPECT_EQ(f.window.menuBar(), f.ui.menuBar);
    EXPECT_EQ(f.window.statusBar(), f.ui.statusBar);
    EXPECT_EQ(f.window.centralWidget(), f.ui.centralWidget);
    EXPECT_EQ(f.ui.ewEdit->objectName(), QStringLiteral("ewEdit"));
    EXPECT_TRUE(f.ui.centralWidget->isAncestorOf(f.ui.ewEdit));
}

// Checks the drawing widget as the form leaves it. Some of these settings decide which events
// reach it: mouse tracking delivers moves without a pressed button, and the custom context menu
// policy turns a right click into a signal instead of a built-in menu.
TEST(MainWindowForm, CanvasProperties)
{
    Form f;
    QWidget *ew = f.ui.ewEdit;
    // Qt keeps a separate set of colours for each group. If one were left out, the white
    // background could change when the window loses the focus or the widget is disabled.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        EXPECT_EQ(ew->palette().color(g, QPalette::Base), QColor(255, 255, 255, 255));
        EXPECT_EQ(ew->palette().color(g, QPalette::Window), QColor(255, 255, 255, 255));
    }
    EXPECT_EQ(ew->font().pointSize(), 10);
    EXPECT_TRUE(ew->hasMouseTracking());
    // Tab reaches the canvas too: with a click alone the keyboard could never nudge a selection.
    EXPECT_EQ(ew->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(ew->contextMenuPolicy(), Qt::CustomContextMenu);
    EXPECT_TRUE(ew->autoFillBackground());
    // Read before the window is shown, so this is the rectangle set by the form. Once shown, the
    // window's layout places the menu bar itself.
    EXPECT_EQ(f.ui.menuBar->geometry(), QRect(0, 0, 1722, 21));
}

// Checks where bars and docks stand when no saved window state has been applied. Areas and breaks
// could be read at once, but the x and y comparisons need a laid-out window, so the test shows it
// and waits until it is exposed. Only relative positions are compared, because the pixel values
// depend on the style and the fonts.
TEST(MainWindowForm, DefaultArrangementOfToolBarsAndDocks)
{
    Form f;
    f.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.window));
    QMainWindow &w = f.window;
    struct Row
    {
        QToolBar *bar;
        Qt::ToolBarArea area;
        int row; // rows of the top area, first is 0
    };
    // Within each top row the bars must be listed from left to right, because the loop compares
    // each x with that of the bar before it in the same row. Bars in the left and bottom areas
    // carry -1, which keeps them out of that comparison.
    const Row rows[] = {
        {f.ui.tbMain, Qt::TopToolBarArea, 0},        {f.ui.tbArrangement, Qt::TopToolBarArea, 0},
        {f.ui.tbArrangeLong, Qt::TopToolBarArea, 0}, {f.ui.tbNumericEdits, Qt::TopToolBarArea, 1},
        {f.ui.tbText, Qt::TopToolBarArea, 1},        {f.ui.tbModes, Qt::TopToolBarArea, 1},
        {f.ui.tbDocking, Qt::TopToolBarArea, 1},     {f.ui.tbBoolTools, Qt::LeftToolBarArea, -1},
        {f.ui.tbTools, Qt::LeftToolBarArea, -1},     {f.ui.tbCutPalette, Qt::BottomToolBarArea, -1},
    };
    // The rightmost x seen so far in each of the two top rows. Starting at -1 lets a first bar at
    // x = 0 pass: tbMain must be above -1, then tbArrangement must be above tbMain's x, and so on.
    // The index is Row::row, so a third row in the table would need a third element here.
    int lastX[2] = {-1, -1};
    for (const Row &r : rows) {
        SCOPED_TRACE(qPrintable(r.bar->objectName()));
        EXPECT_EQ(w.toolBarArea(r.bar), r.area);
        // A break belongs to the bar that follows it. tbNumericEdits opens the second top row, so
        // it must be the only bar in the table with one.
        EXPECT_EQ(w.toolBarBreak(r.bar), r.bar == f.ui.tbNumericEdits);
        // Also guards the array access below, since -1 is not a valid index for lastX.
        if (r.row < 0)
            continue;
        const QToolBar *first = r.row == 0 ? f.ui.tbMain : f.ui.tbNumericEdits;
        EXPECT_EQ(r.bar->y(), first->y());
        EXPECT_GT(r.bar->x(), lastX[r.row]);
        lastX[r.row] = r.bar->x();
    }
    EXPECT_GT(f.ui.tbNumericEdits->y(), f.ui.tbMain->y());
    // The two bars of the left area stand in one column, with tbBoolTools above tbTools.
    EXPECT_EQ(f.ui.tbBoolTools->x(), f.ui.tbTools->x());
    EXPECT_LT(f.ui.tbBoolTools->y(), f.ui.tbTools->y());

    EXPECT_EQ(w.dockWidgetArea(f.ui.dwCuts), Qt::RightDockWidgetArea);
    EXPECT_EQ(w.dockWidgetArea(f.ui.dwLaser), Qt::RightDockWidgetArea);
    EXPECT_LT(f.ui.dwCuts->y(), f.ui.dwLaser->y());
    EXPECT_EQ(f.ui.dwCuts->x(), f.ui.dwLaser->x());

    EXPECT_TRUE(f.ui.tbMain->isMovable());
    EXPECT_TRUE(f.ui.tbMain->isFloatable());
    EXPECT_EQ(f.ui.tbMain->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_EQ(f.ui.tbCutPalette->iconSize(), QSize(18, 18));
    EXPECT_EQ(f.ui.tbText->iconSize(), QSize(20, 20));
    EXPECT_EQ(f.ui.tbTools->iconSize(), QSize(24, 24));
    // An exact comparison of flags: a further allowed area would fail just as a missing one would.
    // This bar may go to the top or the bottom but not to the sides.
    EXPECT_EQ(f.ui.tbDocking->allowedAreas(), Qt::TopToolBarArea | Qt::BottomToolBarArea);
}

// Covers what the window's own code finds when setupUi returns and before it fills anything in.
// The page numbers of stackCutInfo are checked along with the first page, because code that
// switches pages by index depends on their order: 0 is gbCutInfoBox, 1 is pgLinkedLayerDetails and
// 2 is pgMulti.
TEST(MainWindowForm, StateRightAfterSetUp)
{
    Form f;
    EXPECT_EQ(f.ui.stackCutInfo->currentIndex(), 0);
    EXPECT_EQ(f.ui.stackCutInfo->currentWidget(), f.ui.gbCutInfoBox);
    EXPECT_EQ(f.ui.stackCutInfo->widget(1), f.ui.pgLinkedLayerDetails);
    EXPECT_EQ(f.ui.stackCutInfo->widget(2), f.ui.pgMulti);
    EXPECT_EQ(f.ui.cbCutOrigin->count(), 0);
    // An empty combo box has no current entry, which Qt reports as -1. The first item added to it
    // then becomes the current one.
    EXPECT_EQ(f.ui.cbCutOrigin->currentIndex(), -1);
    EXPECT_TRUE(f.ui.cbOptimize->isChecked());
    EXPECT_FALSE(f.ui.cbSelectionOrigin->isEnabled());
    EXPECT_FALSE(f.ui.pbOptimizationSettings->isEnabled());
    EXPECT_TRUE(f.ui.pbShowLaserPos->isCheckable());
    EXPECT_FALSE(f.ui.pbShowLaserPos->isChecked());
    QTreeWidgetItem *header = f.ui.tvCutSettings->headerItem();
    // The headings are the column numbers counted from 1: column 0 says "1" and column 4 says "5".
    // TranslationLookups expects these five texts not to be passed to the translator.
    ASSERT_EQ(f.ui.tvCutSettings->columnCount(), 5);
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(header->text(c), QString::number(c + 1));
    EXPECT_TRUE(f.ui.statusBar->currentMessage().isEmpty());
}

// Checks properties of the layer list and of the widgets around it that come from the form alone.
// The InternalMove mode matters most, since it limits drops to the view's own entries;
// HandlersAreBoundByName has to switch it for a moment to send a drop by hand.
TEST(MainWindowForm, CutListProperties)
{
    Form f;
    QTreeWidget *tv = f.ui.tvCutSettings;
    EXPECT_EQ(tv->dragDropMode(), QAbstractItemView::InternalMove);
    EXPECT_TRUE(tv->dragEnabled()) << "the move mode switches dragging on again";
    EXPECT_FALSE(tv->rootIsDecorated());
    EXPECT_FALSE(tv->itemsExpandable());
    EXPECT_EQ(tv->header()->minimumSectionSize(), 30);
    EXPECT_EQ(tv->header()->defaultSectionSize(), 40);
    EXPECT_EQ(tv->contextMenuPolicy(), Qt::CustomContextMenu);
    EXPECT_EQ(f.ui.dwCuts->minimumSize(), QSize(393, 302));
    EXPECT_EQ(f.ui.dwLaser->minimumSize(), QSize(397, 290));
    // With factors 1 and 0 the first item of the layout takes the spare height and the second
    // keeps its preferred height.
    EXPECT_EQ(f.ui.verticalLayout_2->stretch(0), 1);
    EXPECT_EQ(f.ui.verticalLayout_2->stretch(1), 0);
    EXPECT_EQ(f.ui.gridLayout_4->columnStretch(0), 2);
    EXPECT_EQ(f.ui.gridLayout_4->verticalSpacing(), 1);
    EXPECT_EQ(f.ui.gridLayout_4->horizontalSpacing(), 6);
    EXPECT_EQ(f.ui.horizontalLayout_7->stretch(1), 1);
    EXPECT_EQ(f.ui.horizontalLayout_7->stretch(2), 1);
    EXPECT_EQ(f.ui.pbSendFile->iconSize(), QSize(16, 16));
    EXPECT_EQ(f.ui.pbDecPriority->iconSize(), QSize(10, 10));
    EXPECT_EQ(f.ui.pbDeleteLayer->iconSize(), QSize(16, 16));
    EXPECT_EQ(f.ui.owJobOrigin->minimumSize(), QSize(50, 54));
    EXPECT_EQ(f.ui.lsLaserStatus->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(f.ui.lsLaserStatus->minimumHeight(), 16);
    EXPECT_EQ(f.ui.lsLaserStatus->baseSize(), QSize(0, 20));
    EXPECT_EQ(f.ui.lblMultiSubLayers->font().pointSize(), 11);
    EXPECT_EQ(f.ui.lblMultiSubLayers->alignment(), Qt::AlignCenter);
    // These buttons share one minimum width and one maximum height, so the laser panel stays even
    // whatever text each holds. The name is printed on failure because the loop would otherwise
    // not tell which button differs.
    for (QPushButton *b : {f.ui.pbPause, f.ui.pbStop, f.ui.pbStart, f.ui.pbSendFile, f.ui.pbHomeAlternate,
                           f.ui.pbFrame, f.ui.pbOFrame, f.ui.pbSaveToUFile, f.ui.pbRunFile}) {
        EXPECT_EQ(b->minimumWidth(), 50) << qPrintable(b->objectName());
        EXPECT_EQ(b->maximumHeight(), 60) << qPrintable(b->objectName());
    }
}

// Grid cells of the quick settings: a field mixed up with its label would show the wrong value.
TEST(MainWindowForm, QuickSettingsGrid)
{
    Form f;
    // One expected grid cell: the object name and the position counted from 0. The table for the
    // laser dock further down uses the same type.
    struct Cell
    {
        const char *name;
        int row, column;
    };
    const Cell cells[] = {
        {"rbLaser1", 1, 0},         {"rbLaser2", 1, 1},          {"cbLaserEnabled", 1, 2},
        {"lblLaser12Spacer", 1, 3}, {"lblLabelColor", 2, 0},     {"lblCutColor", 2, 1},
        {"lblSpeed", 2, 2},         {"sbSpeed", 2, 3},           {"lblPasses", 4, 0},
        {"sbNumberOfPasses", 4, 1}, {"lblMaxPower", 4, 2},       {"sbMaxPower", 4, 3},
        {"lblInterval", 5, 0},      {"sbInterval", 5, 1},        {"lblMinPower", 5, 2},
        {"sbMinPower", 5, 3},       {"lblSupportHeight", 6, 0},  {"sbSupportHeight", 6, 1},
        {"lblMaterialHeight", 6, 2}, {"sbMaterialHeight", 6, 3}, {"lblQPulseWidth", 7, 0},
        {"sbQPulseWidth", 7, 1},    {"lblFrequency", 7, 2},      {"sbFrequency", 7, 3},
    };
    QGridLayout *grid = f.ui.gridLayout_4;
    for (const Cell &c : cells) {
        // itemAtPosition gives null for an empty cell, and widget() gives null when the cell holds
        // a nested layout. Both are asserted before the name is read. An item that spans several
        // cells is returned for each of them, so a match shows that the widget covers the cell,
        // not that it begins there.
        QLayoutItem *item = grid->itemAtPosition(c.row, c.column);
        ASSERT_NE(item, nullptr) << c.name;
        ASSERT_NE(item->widget(), nullptr) << c.name;
        EXPECT_EQ(item->widget()->objectName(), QLatin1String(c.name));
    }
    // Row 3 is empty in all four columns: the fields go from row 2 straight to row 4. A widget put
    // there in the form has to be entered in the table and taken out of this check.
    for (int column = 0; column < 4; ++column)
        EXPECT_EQ(grid->itemAtPosition(3, column), nullptr);
    // This cell holds a layout, not a widget, so the item is compared through layout(), which
    // would be null for a widget item.
    EXPECT_EQ(grid->itemAtPosition(0, 3)->layout(), f.ui.layoutTabs);
    EXPECT_EQ(f.ui.lblSpeed->text(), QStringLiteral("Speed  (mm/s)"));
    EXPECT_EQ(f.ui.lblCutColor->frameShape(), QFrame::Box);
    EXPECT_EQ(f.ui.rbLaser1->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(f.ui.lblLabelColor->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(f.ui.lblMaterialHeight->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(f.ui.sbInterval->focusPolicy(), Qt::WheelFocus);
    EXPECT_EQ(f.ui.rbLaser2->minimumHeight(), 24);

    // The laser dock's grid.
    QGridLayout *laser = f.ui.gridLayout;
    const Cell laserCells[] = {
        {"pbHome", 0, 0}, {"pbGotoUserOrigin", 0, 1}, {"lblStartPos", 0, 2}, {"cbCutOrigin", 0, 3},
        {"lblJobOrigin", 2, 2}, {"owJobOrigin", 4, 3}, {"cbCylCorEnabled", 3, 1}, {"cbCutSelected", 4, 0},
        {"cbSelectionOrigin", 5, 0}, {"pbShowLaserPos", 5, 3}, {"cbOptimize", 6, 0},
        {"pbOptimizationSettings", 6, 2},
    };
    for (const Cell &c : laserCells) {
        QLayoutItem *item = laser->itemAtPosition(c.row, c.column);
        ASSERT_NE(item, nullptr) << c.name;
        ASSERT_NE(item->widget(), nullptr) << c.name;
        EXPECT_EQ(item->widget()->objectName(), QLatin1String(c.name));
    }
    // Two controls stand in a small grid of their own inside this cell, so they are looked up in
    // gridLayout_2 with its own row and column numbers.
    EXPECT_EQ(laser->itemAtPosition(2, 1)->layout(), f.ui.gridLayout_2);
    EXPECT_EQ(f.ui.gridLayout_2->itemAtPosition(0, 0)->widget(), f.ui.cbRotaryEnabled);
    EXPECT_EQ(f.ui.gridLayout_2->itemAtPosition(0, 1)->widget(), f.ui.pbFocus);
}

// Checks the limits that keep typed values within range, first as properties and then by their
// effect. The decimals count too, because a QDoubleSpinBox rounds its value and its limits to
// them: a field with one decimal cannot hold 2.55.
TEST(MainWindowForm, NumberFields)
{
    Form f;
    struct Field
    {
        const char *name;
        int decimals;
        double minimum, maximum, step, value;
    };
    // A blank cell of the layout keeps Qt's default: minimum 0, step 1, value 0.
    const Field fields[] = {
        {"sbSpeed", 1, 0, 2000, 5, 0},           {"sbMaxPower", 2, 0, 100, 2.5, 0},
        {"sbMinPower", 2, 0, 100, 2.5, 0},       {"sbSupportHeight", 1, 0, 50, 1, 10},
        {"sbMaterialHeight", 1, 0, 300, 1, 0},   {"sbQPulseWidth", 1, 1, 10000, 1, 10},
        {"sbFrequency", 1, 0, 300, 1, 0},
    };
    for (const Field &row : fields) {
        SCOPED_TRACE(row.name);
        // findChild matches the type as well as the name, so a field that became an integer spin
        // box in the form gives null here and fails before it is dereferenced.
        auto *sb = f.window.findChild<QDoubleSpinBox *>(QLatin1String(row.name));
        ASSERT_NE(sb, nullptr);
        EXPECT_EQ(sb->decimals(), row.decimals);
        EXPECT_DOUBLE_EQ(sb->minimum(), row.minimum);
        EXPECT_DOUBLE_EQ(sb->maximum(), row.maximum);
        EXPECT_DOUBLE_EQ(sb->singleStep(), row.step);
        EXPECT_DOUBLE_EQ(sb->value(), row.value);
        EXPECT_EQ(sb->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    }
    auto *passes = f.window.findChild<QSpinBox *>(QStringLiteral("sbNumberOfPasses"));
    ASSERT_NE(passes, nullptr);
    EXPECT_EQ(passes->minimum(), 1);
    EXPECT_EQ(passes->maximum(), 1000);
    EXPECT_EQ(passes->value(), 1);
    EXPECT_EQ(passes->toolTip(), QStringLiteral("Number of times to repeat this cut"));
    // Typed values stop at the limits a layer may hold.
    f.ui.sbSpeed->setValue(2500);
    // setValue does not refuse a value outside the range but moves it to the nearest limit without
    // a message: 2500 becomes 2000, 150 becomes 100 and -5 becomes 0. Code that passes a value
    // through one of these boxes gets the limited one back.
    EXPECT_DOUBLE_EQ(f.ui.sbSpeed->value(), 2000);
    f.ui.sbMaxPower->setValue(150);
    EXPECT_DOUBLE_EQ(f.ui.sbMaxPower->value(), 100);
    f.ui.sbMinPower->setValue(-5);
    EXPECT_DOUBLE_EQ(f.ui.sbMinPower->value(), 0);
    passes->setValue(0);
    // The passes start at 1, so 0 becomes 1 and the box cannot hold a count of no passes.
    EXPECT_EQ(passes->value(), 1);
}

// Walks the keyboard order pair by pair. Each name in the list must be followed directly by the
// next one, so a widget put between two of them in the form's tab order fails the link that leads
// across it.
TEST(MainWindowForm, TabChain)
{
    Form f;
    const char *const chain[] = {
        "pbPause", "pbStop", "pbFrame", "pbOFrame", "pbRunFile", "pbHome", "pbGotoUserOrigin",
        "cbCutOrigin", "cbCutSelected", "cbSelectionOrigin", "cbOptimize", "pbShowLaserPos",
        "pbOptimizationSettings", "pbDevices", "cbSerialPort", "cbDeviceList", "tvCutSettings",
        "pbDecPriority", "pbIncPriority", "pbCopyCut", "pbPasteCut", "sbNumberOfPasses", "sbInterval",
        "sbSupportHeight", "sbSpeed", "sbMaxPower", "sbMinPower", "sbMaterialHeight",
    };
    int links = 0;
    // The bound is written as i + 1 < size because each step reads two names; the last step reads
    // the last two.
    for (size_t i = 0; i + 1 < std::size(chain); ++i) {
        QWidget *a = f.window.findChild<QWidget *>(QLatin1String(chain[i]));
        QWidget *b = f.window.findChild<QWidget *>(QLatin1String(chain[i + 1]));
        ASSERT_TRUE(a && b) << chain[i];
        // A compound widget (a spin box, a tree) keeps its own parts after it in the chain.
        QWidget *next = a->nextInFocusChain();
        // Steps over the inner parts, such as the line edit of a spin box. The focus chain is a
        // ring and a widget does not count as its own ancestor, so the loop ends at `a` itself at
        // the latest.
        while (a->isAncestorOf(next))
            next = next->nextInFocusChain();
        EXPECT_EQ(next, b) << chain[i] << " -> " << chain[i + 1];
        ++links;
    }
    // The list has 28 names and so 27 links. The fixed number catches a name dropped from the
    // list, which would otherwise shorten the test without a failure.
    EXPECT_EQ(links, 27);
}

// The switch look comes from a style sheet on each check box, so the same text has to be repeated
// in six places in the form. One box is checked for its content and the others are compared with
// it, which catches a change made to some of them only.
TEST(MainWindowForm, SwitchStyleOnTheSixCheckBoxes)
{
    Form f;
    const QList<QCheckBox *> switches{f.ui.cbLaserEnabled, f.ui.cbCutSelected, f.ui.cbRotaryEnabled,
                                      f.ui.cbSelectionOrigin, f.ui.cbOptimize, f.ui.cbCylCorEnabled};
    const QString style = f.ui.cbLaserEnabled->styleSheet();
    for (const char *image : {"switch-on-128-g.png", "switch-off-128-r.png", "switch-on-128-disabled.png",
                              "switch-off-128-disabled.png"})
        EXPECT_TRUE(style.contains(QStringLiteral(":/res/icons/") + QLatin1String(image))) << image;
    EXPECT_TRUE(style.contains(QStringLiteral("width: 16px")));
    for (QCheckBox *cb : switches)
        EXPECT_EQ(cb->styleSheet(), style) << qPrintable(cb->objectName());
    // A style sheet on the window would apply to its children too and change widgets outside the
    // six, so it has to stay empty.
    EXPECT_TRUE(f.window.styleSheet().isEmpty());
    EXPECT_TRUE(f.ui.pbStart->styleSheet().isEmpty());
}

// One row per container: its entries in order, "|" for a separator, sub-menus by name.
TEST(MainWindowForm, EveryMenuAndToolBarHoldsItsEntries)
{
    Form f;
    struct Row
    {
        const char *container;
        const char *entries;
    };
    // The compiler joins neighbouring literals without adding anything, so each piece that is
    // continued must end in a space; otherwise two names would run together into one that does not
    // exist. Separators count as entries wherever they stand, also at the end, as in the row of
    // menuWindow. Containers without entries are listed with an empty text so that they are
    // counted as well.
    const Row rows[] = {
    {"menuBar",
     "menu_File menuEdit menuTools menuAlignArrange menuLaser_Tools menuWindow "
     "menuKivlaser2 menuLanguage menuTivane menuProfiles menuHelp"},
    {"menu_File",
     "action_New | actionNew_Window action_Open actionImport action_ShowNotes | "
     "action_Save actionSave_As actionSave_cut_file actionExport | menuFilePrefs "
     "menuFileBundles | actionPrint actionPrint_Color | actionSave_Processed_Bitmap "
     "actionSave_Background_Capture | actionExit"},
    {"menuFilePrefs",
     "actionImport_Prefs actionExport_Prefs | actionOpen_prefs_folder "
     "actionLoad_Prefs_Backup | actionEdit_Hotkeys"},
    {"menuFileBundles",
     "actionImport_Bundle actionExport_Bundle actionExport_Vendor_Bundle"},
    {"menuEdit",
     "actionUndo actionRedo | actionSelect_All actionInvert_Selection actionCut actionCopy "
     "actionDuplicate actionPaste actionPaste_in_place actionDelete | "
     "actionConvert_to_Path actionConvert_to_Bitmap actionClose_Path "
     "actionClose_selected_shapes_with_tolerance actionAuto_Join_selected_shapes "
     "actionOptimize_selected_shapes actionDelete_Duplicate_Shapes "
     "actionDelete_Overlapping_Lines | actionSelect_open_vectors "
     "actionSelect_open_shapes_set_to_scan actionSelect_layer_vectors "
     "actionSelect_Contained_Shapes actionSelect_shapes_smaller_than_selected | "
     "menuImage_options | actionSettingsMenu actionDevice_Settings actionMachine_Settings "
     "actionGet_Controller_Info"},
    {"menuImage_options",
     "actionRefresh_Image actionReplace_Image actionReplace_Image_To_Fit"},
    {"menuAlignArrange",
     "actionGroup actionUngroup actionAuto_Group | actionFlip_Horizontal "
     "actionFlip_Vertical actionMirror_Across_Line actionRotate_90_Clockwise "
     "actionRotate_90_Counter_Clockwise actionTwo_Point_Rotate_Scale | menuAlign "
     "menuDistribute | actionNest_Selected menuDock menuMove_Selected_Objects "
     "menuMove_Laser_to_Selection | actionGrid_Array actionCircularArray "
     "actionCopy_Along_Path | actionRubber_band_outline_from_selection actionBreak_apart | "
     "actionPush_forward_in_draw_order actionPush_backward_in_draw_order "
     "actionPush_to_front actionPush_to_back actionLock_Selected_Shapes "
     "actionUnlock_Selected_Shapes"},
    {"menuAlign",
     "actionAlign_Centers actionAlign_Left actionAlign_Right actionAlign_Top "
     "actionAlign_Bottom actionAlign_Horizontal_Centers actionAlign_Vertical_Centers"},
    {"menuDistribute",
     "actionDistribute_Horizontal_Spaced actionDistribute_Horizontal_Centered "
     "actionDistribute_Vertical_Spaced actionDistribute_Vertical_Centered | "
     "actionMove_H_Together actionMove_V_Together"},
    {"menuMove_Selected_Objects",
     "actionMove_to_Laser_Position actionMove_to_Page_Center actionMove_to_Upper_Left "
     "actionMove_to_Upper_Right actionMove_to_Lower_Left actionMove_to_Lower_Right "
     "actionMove_to_Left actionMove_to_Right actionMove_to_Top actionMove_to_Bottom"},
    {"menuMove_Laser_to_Selection",
     "actionMove_Laser_to_Selection_Center actionMove_Laser_to_Upper_Left_of_Selection "
     "actionMove_Laser_to_Upper_Right_of_Selection "
     "actionMove_Laser_to_Lower_Left_of_Selection "
     "actionMove_Laser_to_Lower_Right_of_Selection actionMove_Laser_to_Top_of_Selection "
     "actionMove_Laser_to_Bottom_of_Selection actionMove_Laser_to_Left_of_Selection "
     "actionMove_Laser_to_Right_of_Selection | actionJog_Laser_Left actionJog_Laser_Right "
     "actionJog_Laser_Down actionJog_Laser_Up"},
    {"menuDock",
     "actionDock_Left actionDock_Right actionDock_Up actionDock_Down"},
    {"menuTools",
     "actionSelect actionDraw_Lines actionRectangle actionEllipse actionPolygon "
     "actionEditNodes actionScissors actionAddTabs actionEditText actionPosition_Laser "
     "actionMeasure actionCreate_BarCode actionPathTree_Debug actionOffset "
     "actionWeld_Shapes actionUnion actionSubtract actionIntersection actionBoolean_Tools "
     "| actionCut_Shapes actionAdjust_Image actionTrace_Image actionApply_Path_to_Text "
     "actionApply_Crop_Path_to_Image actionCrop_Image actionResize_Slots "
     "actionWarp_Selection actionDeform_Selection actionShape_Maker"},
    {"menuHelp",
     "actionAbout_Zentrel actionContact_VantrelLaser_Support "
     "actionContact_OndrellLaser_Support actionSupport_Forum actionHelp_and_Notes "
     "actionOnline_Documentation actionPDF_Documentation_Link "
     "actionVisit_the_Umbrix_Labs_Help_Center actionVisit_the_Umbrix_Labs_Community "
     "actionOnline_Video_Tutorials actionCorelDraw_macro_setup_help | "
     "actionGenerate_Support_Data actionCamera_Chooser | actionCheck_for_Updates | "
     "actionEnable_Debug_Log actionDebug_Drawing actionDebug_BezierPoints "
     "actionDebug_BoundingBox actionDebug_ClosingPrim actionConvert_to_cut "
     "actionTest_QNumEntry actionInspect_Project_Shapes actionLens_Correction_Test"},
    {"menuWindow",
     "actionReset_to_Default_Layout | actionPreview actionZoom_to_Page actionZoom_In "
     "actionZoom_Out actionFrame_Selection | actionView_Style actionView_Wireframe_Coarse "
     "actionView_Wireframe_Smooth actionView_Filled_Coarse actionView_Filled_Smooth "
     "actionToggle_Wireframe_Filled actionToggle_Side_Panels |"},
    {"menuKivlaser2",
     "menuSetup menuMaintenance menuUpdate actionUmbrix_Labs_Help_Center "
     "actionUmbrixCommunity"},
    {"menuSetup",
     "actionCalibrate_Your_Kivlaser2 actionEdit_Calibration_Value actionCalibrate_Camera "
     "actionCalibrate_Camera_Alignment actionFind_Wifi_Device"},
    {"menuMaintenance",
     "actionClean_Your_Kivlaser2_Lens actionClean_Your_Kivlaser2_Lens_2"},
    {"menuUpdate",
     "actionUpload_new_Firmware actionScan_for_WIFI_Kivlaser_2_devices"},
    {"menuTivane",
     "actionTivane_Device_Information actionTivane_Help_Center"},
    {"menuLaser_Tools",
     "menuPrint_and_Cut | actionCalibrate_Camera actionCalibrate_Camera_Alignment | "
     "actionRotary_Setup actionFeeder_Setup actionCylinderProject actionRepeat_Marking | "
     "actionFocus_Test actionInterval_Test actionMaterial_Test_Galvo actionCenter_Finder "
     "actionTaper_Warp menuCalibrate_Galvo_Lens"},
    {"menuPrint_and_Cut",
     "actionPnCWizard actionSet_First_Target_Position actionSet_Second_Target_Position "
     "actionAlign_Output_to_Targets actionAlign_Output_to_Targets_no_scaling | "
     "actionReset_Print_Cut"},
    {"menuCalibrate_Galvo_Lens",
     "action9_Point_Correction"},
    {"menuProfiles",
     "actionProfile_Manager"},
    {"tbMain",
     "action_New action_Open action_Save actionImport | actionUndo actionRedo | actionCut "
     "actionCopy actionPaste actionDelete | actionPan_Drag_View actionZoom_to_Page "
     "actionZoom_In actionZoom_Out actionFrame_Selection actionCapture_Camera_Image | "
     "actionPreview | actionSettingsTool actionDevice_Settings"},
    {"tbArrangement",
     "actionGroup actionUngroup | actionFlip_Vertical actionFlip_Horizontal "
     "actionMirror_Across_Line | actionAlign_Centers actionAlign_Vertically "
     "actionAlign_Horizontally | actionDistribute_Vertically actionDistribute_Horizontally "
     "| actionMake_same_width actionMake_same_height actionMove_Selection"},
    {"tbArrangeLong",
     "actionGroup actionUngroup | actionFlip_Vertical actionFlip_Horizontal "
     "actionMirror_Across_Line | actionAlign_Centers actionAlign_Left "
     "actionAlign_Vertical_Centers actionAlign_Right | actionAlign_Top "
     "actionAlign_Horizontal_Centers actionAlign_Bottom | actionMake_same_width "
     "actionMake_same_height | actionDistribute_Vertical_Centered "
     "actionDistribute_Vertical_Spaced actionDistribute_Horizontal_Centered "
     "actionDistribute_Horizontal_Spaced | actionMove_to_Upper_Left "
     "actionMove_to_Upper_Right actionMove_to_Lower_Left actionMove_to_Lower_Right "
     "actionMove_to_Page_Center actionMove_to_Laser_Position actionMove_Selection"},
    {"tbCutPalette",
     "actionCut_0 actionCut_1 actionCut_2 actionCut_3 actionCut_4 actionCut_5 actionCut_6 "
     "actionCut_7 actionCut_8 actionCut_9 actionCut_10 actionCut_11 actionCut_12 "
     "actionCut_13 actionCut_14 actionCut_15 actionCut_16 actionCut_17 actionCut_18 "
     "actionCut_19 actionCut_20 actionCut_21 actionCut_22 actionCut_23 actionCut_24 "
     "actionCut_25 actionCut_26 actionCut_27 actionCut_28 actionCut_29 | actionToolCut_1 "
     "actionToolCut_2"},
    {"tbNumericEdits",
     "actionLock_Aspect"},
    {"tbText",
     ""},
    {"tbBoolTools",
     "actionOffset | actionWeld_Shapes actionUnion actionSubtract actionIntersection | "
     "actionGrid_Array actionCircularArray | actionStart_Points actionRound_Corners"},
    {"tbTools",
     "actionSelect actionDraw_Lines actionRectangle actionEllipse actionPolygon "
     "actionEditNodes actionScissors actionAddTabs actionEditText actionPosition_Laser "
     "actionMeasure"},
    {"tbModes",
     "actionRotary_Setup actionPrint_and_Cut actionCylinderProject"},
    {"tbDocking",
     "actionDock_Left actionDock_Right actionDock_Up actionDock_Down"},
    {"menuLanguage", ""},
    };
    QSet<QString> containers;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.container);
        QWidget *w = f.window.findChild<QWidget *>(QLatin1String(row.container));
        ASSERT_NE(w, nullptr);
        // Collected in a set, so a container listed twice counts once and cannot hide one that is
        // left out of the table.
        containers.insert(w->objectName());
        // Compares content and order together. Skipping empty parts turns the empty text of tbText
        // and menuLanguage into an empty list; without it the split would give one empty string,
        // which is not what names() returns for a container without actions.
        EXPECT_EQ(names(w->actions()),
                  QString::fromLatin1(row.entries).split(QLatin1Char(' '), Qt::SkipEmptyParts));
    }
    EXPECT_EQ(containers.size(), 24 + 10 + 1) << "every menu, every tool bar and the menu bar";

    QStringList titles;
    // The entries of the menu bar are the actions of its menus, so their texts are the menu
    // titles. The "&" marks the key that opens the menu and is part of the text.
    for (QAction *a : f.ui.menuBar->actions())
        titles << a->text();
    EXPECT_EQ(titles, QStringList({"&File", "&Edit", "Tools", "&Arrange", "Laser Tools", "&Window",
                                   "Kivlaser", "Language", "Tivane", "Profiles", "&Help"}));
    // Sub-menus are children of the menu that holds them.
    EXPECT_EQ(f.ui.menuPrint_and_Cut->parent(), f.ui.menuLaser_Tools);
    EXPECT_EQ(f.ui.menuFilePrefs->parent(), f.ui.menu_File);
    EXPECT_EQ(f.ui.menu_File->parent(), f.ui.menuBar);
}

// The camera calibration entry stands in two menus. Both must hold the same QAction and not two
// with equal texts, so that enabling, checking or renaming it once takes effect in both places.
TEST(MainWindowForm, ActionInTwoMenusIsOneAction)
{
    Form f;
    QAction *inSetup = nullptr;
    QAction *inLaserTools = nullptr;
    for (QAction *a : f.ui.menuSetup->actions())
        if (a->objectName() == QLatin1String("actionCalibrate_Camera"))
            inSetup = a;
    for (QAction *a : f.ui.menuLaser_Tools->actions())
        if (a->objectName() == QLatin1String("actionCalibrate_Camera"))
            inLaserTools = a;
    ASSERT_NE(inSetup, nullptr);
    EXPECT_EQ(inSetup, inLaserTools);
    // Changed through the form's pointer and read through the pointers found in the menus, which
    // shows that all three are one object.
    f.ui.actionCalibrate_Camera->setEnabled(false);
    EXPECT_FALSE(inSetup->isEnabled());
    EXPECT_FALSE(inLaserTools->isEnabled());
    // The arrange bars share their common entries too.
    EXPECT_TRUE(f.ui.tbArrangement->actions().contains(f.ui.actionMove_Selection));
    EXPECT_TRUE(f.ui.tbArrangeLong->actions().contains(f.ui.actionMove_Selection));
}

// The form defines actions that it puts into no menu and no tool bar. The test makes sure that
// they exist under their names and that none has been placed by the form.
TEST(MainWindowForm, ActionsOutsideMenusExistAndStandNowhere)
{
    Form f;
    QSet<QAction *> placed;
    for (QWidget *w : f.window.findChildren<QWidget *>()) {
        // The menu bar is neither a QMenu nor a QToolBar, so its entries are not collected, and
        // they are not among the names looked for below.
        if (qobject_cast<QMenu *>(w) || qobject_cast<QToolBar *>(w))
            for (QAction *a : w->actions())
                placed.insert(a);
    }
    // An action from this list that gets a place in a menu or tool bar of the form has to be taken
    // out here and added to the row of that container in EveryMenuAndToolBarHoldsItsEntries.
    for (const char *name : {"actionEdit_Text", "actionRemove_Crop_from_Image", "actionFlatten_Image_Crop",
                             "actionEdit_Array", "actionShow_Properties", "actionEdit_BarCode",
                             "actionRemove_Backup_Path", "actionEnable_all_cut_layers", "actionSort_Cuts_Last",
                             "actionInvert_all_air", "actionTest_Fire_Kivlaser", "actionStartLaser",
                             "actionSend_to_Laser", "actionPause_Laser", "actionStop_Laser", "actionHome_Laser",
                             "actionGo_to_User_Origin", "actionFrame_Laser", "actionRubber_Band_Frame_Laser",
                             "actionDrag_View", "actionRecent_Files", "actionModeless_Test",
                             "actionAlignment_Tools", "actionEdit_Model_DepthMap", "actionEdit_Model_WireFrame",
                             "actionEdit_Model_3D"}) {
        QAction *a = f.window.findChild<QAction *>(QLatin1String(name));
        ASSERT_NE(a, nullptr) << name;
        EXPECT_FALSE(placed.contains(a)) << name;
    }
    for (const char *name : {"actionSettingsTool", "actionLock_Aspect", "actionPrint_and_Cut", "actionRound_Corners"}) {
        QAction *a = f.window.findChild<QAction *>(QLatin1String(name));
        ASSERT_NE(a, nullptr) << name;
        // `placed` mixes menus and tool bars, so the menus are searched again on their own. In no
        // menu but in `placed` can then only mean that the action stands on a tool bar.
        bool inMenu = false;
        for (QMenu *m : f.window.findChildren<QMenu *>())
            inMenu = inMenu || m->actions().contains(a);
        EXPECT_FALSE(inMenu) << name << " stands in tool bars only";
        EXPECT_TRUE(placed.contains(a)) << name;
    }
}

// Checks the states before the window's own code has enabled or checked anything. Copy, cut, paste
// and export begin disabled, and of the form's actions only actionLock_Aspect begins checked.
TEST(MainWindowForm, InitialActionStates)
{
    Form f;
    struct Row
    {
        const char *name;
        bool enabled, checkable, checked;
    };
    const Row rows[] = {
        {"actionCopy", false, false, false},      {"actionCut", false, false, false},
        {"actionPaste", false, false, false},     {"actionExport", false, false, false},
        {"actionLock_Aspect", true, true, true},  {"actionSelect", true, true, false},
        {"actionScissors", true, true, false},    {"actionEnable_Debug_Log", true, true, false},
        {"actionMeasure", true, true, false},     {"actionAlign_Output_to_Targets", true, true, false},
        {"action_New", true, false, false},       {"actionCut_Shapes", true, false, false},
        {"actionWeld_Shapes", true, false, false},
    };
    for (const Row &r : rows) {
        QAction *a = f.window.findChild<QAction *>(QLatin1String(r.name));
        ASSERT_NE(a, nullptr) << r.name;
        EXPECT_EQ(a->isEnabled(), r.enabled) << r.name;
        EXPECT_EQ(a->isCheckable(), r.checkable) << r.name;
        EXPECT_EQ(a->isChecked(), r.checked) << r.name;
    }
    // On macOS Qt may move an entry to the application menu because of words in its text, such as
    // "setup" or "settings". NoRole switches that off for an action, so these entries stay in the
    // menus they were put in.
    const QSet<QString> noRole{"actionCalibrate_Your_Kivlaser2", "actionCalibrate_Camera",
                               "actionEdit_Calibration_Value", "actionRotary_Setup",
                               "actionCalibrate_Camera_Alignment", "actionFind_Wifi_Device", "actionFeeder_Setup"};
    int checkable = 0;
    for (QAction *a : f.window.findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly)) {
        // Compares two truth values, so it fails both ways: when a listed action has lost NoRole,
        // and when an action that is not listed has gained it.
        EXPECT_EQ(a->menuRole() == QAction::NoRole, noRole.contains(a->objectName())) << qPrintable(a->objectName());
        // Adds 1 for a checkable action and 0 for another. The total includes the 30 palette
        // actions.
        checkable += a->isCheckable();
        if (a != f.ui.actionLock_Aspect)
            EXPECT_FALSE(a->isChecked()) << qPrintable(a->objectName());
    }
    EXPECT_EQ(checkable, 61);
}

// Samples the English texts as they show when no translator is installed: mnemonics, line breaks,
// symbols and empty texts. A few of them look like object names, such as "Save_cut_file"; they are
// what the form holds and are expected unchanged.
TEST(MainWindowForm, SourceTextsWithoutTranslation)
{
    Form f;
    struct Row
    {
        // Read when the table is built, so the table holds copies of the texts and not references
        // to the widgets.
        QString actual;
        const char *expected;
    };
    const Row rows[] = {
        {f.window.windowTitle(), "Zentrel"},
        {f.ui.dwCuts->windowTitle(), "Cuts / Layers"},
        {f.ui.dwLaser->windowTitle(), "Laser"},
        {f.ui.tbArrangeLong->windowTitle(), "Arrange (long)"},
        {f.ui.tbBoolTools->windowTitle(), "Modifiers"},
        {f.ui.menuSetup->title(), "Kivlaser Setup"},
        {f.ui.action_New->text(), "&New"},
        {f.ui.actionConvert_to_Path->text(), "Convert to Path"},
        {f.ui.actionDistribute_Horizontally->text(), "actionDistribute_Horizontally"},
        {f.ui.actionSave_cut_file->text(), "Save_cut_file"},
        {f.ui.actionView_Wireframe_Coarse->text(), "-  Wireframe / Coarse"},
        {f.ui.actionRotate_90_Clockwise->text(), "Rotate 90\u00b0 Clockwise"},
        {f.ui.actionAlign_Left->toolTip(), "Align selected objects along left edges (Alt + \u2190)"},
        {f.ui.actionWeld_Shapes->toolTip(), "Weld all selected shapes together (Ctrl/\u2318 + W)"},
        {f.ui.actionScissors->toolTip(), "Cut away sections of paths by clicking (Ctrl/\u2318 + K)\n"
                                         "Hold Ctrl or \u2318 when clicking to prevent automatic joining of the result"},
        {f.ui.actionUnion->statusTip(), "Keeps the full area covered by either of the two selected shapes (similar to "
                                        "weld). The two shapes can be groups, and all shapes used must be closed."},
        {f.ui.actionDistribute_Horizontally->statusTip(), ""},
        {f.ui.actionNew_Window->toolTip(), "New Window"},
        {f.ui.lblMultiSubLayers->text(), "Layer contains multiple sub-layers.\nPlease double click the entry\n"
                                         "above to edit parameters."},
        {f.ui.pbSaveToUFile->text(), "Save cut file"},
        {f.ui.pbSaveToUFile->toolTip(), "Save the cut data to a file you can upload later (Alt+Shift+L)"},
        {f.ui.pbFrame->toolTip(), "Trace the cut boundary with the laser head (beam disabled)\n"
                                  "Speed is taken from the 'Move' panel speed setting. (Alt+R)"},
        {f.ui.pbDecPriority->text(), ""},
        {f.ui.cbDeviceList->toolTip(), ""},
        {f.ui.tvCutSettings->toolTip(), "Double click an entry to open more settings"},
    };
    // The expected texts contain characters outside ASCII, such as the degree sign and the arrows,
    // so the bytes of the literals are read as UTF-8.
    for (const Row &r : rows)
        EXPECT_EQ(r.actual, QString::fromUtf8(r.expected));
    // Rich text shows formatted; a plain tip with a line break stays plain.
    EXPECT_TRUE(Qt::mightBeRichText(f.ui.actionRectangle->toolTip()));
    // Qt uses the same guess to choose how a tool tip is drawn. Rich text runs line breaks
    // together as HTML does, so a tip whose layout depends on "\n", such as the one of
    // actionScissors, must not look like HTML.
    EXPECT_TRUE(Qt::mightBeRichText(f.ui.actionMeasure->toolTip()));
    EXPECT_TRUE(f.ui.actionEditNodes->toolTip().contains(QStringLiteral("Ctrl/\u2318 + `")));
    EXPECT_FALSE(Qt::mightBeRichText(f.ui.actionScissors->toolTip()));
}

// The form stores shortcuts as text, and a key name that Qt does not recognise raises no error at
// build time. Comparing with key codes instead of with the text shows that the parsed result is
// the intended key. The rows favour names that are easy to get wrong: punctuation, Cancel, Pause,
// PageDown and combinations of several modifiers.
TEST(MainWindowForm, ShortcutTextsParseIntoTheirKeys)
{
    Form f;
    struct Row
    {
        QAction *action;
        int key;
    };
    const Row rows[] = {
        {f.ui.actionZoom_In, Qt::CTRL | Qt::Key_Equal},
        {f.ui.actionZoom_Out, Qt::CTRL | Qt::Key_Minus},
        {f.ui.actionUnion, Qt::ALT | Qt::Key_Plus},
        {f.ui.actionSubtract, Qt::ALT | Qt::Key_Minus},
        {f.ui.actionIntersection, Qt::ALT | Qt::Key_Asterisk},
        {f.ui.actionTest_Fire_Kivlaser, Qt::CTRL | Qt::SHIFT | Qt::Key_Backslash},
        {f.ui.actionJog_Laser_Left, Qt::CTRL | Qt::ALT | Qt::Key_BracketLeft},
        {f.ui.actionJog_Laser_Up, Qt::CTRL | Qt::SHIFT | Qt::Key_BracketRight},
        {f.ui.actionStop_Laser, Qt::CTRL | Qt::Key_Cancel},
        {f.ui.actionPause_Laser, Qt::Key_Pause},
        {f.ui.actionDock_Left, Qt::META | Qt::CTRL | Qt::SHIFT | Qt::Key_A},
        {f.ui.actionEditNodes, Qt::CTRL | Qt::Key_QuoteLeft},
        {f.ui.actionAlign_Horizontal_Centers, Qt::ALT | Qt::Key_PageDown},
        {f.ui.actionInspect_Project_Shapes, Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_I},
        {f.ui.actionToggle_Side_Panels, Qt::Key_F12},
        {f.ui.actionAddTabs, Qt::CTRL | Qt::Key_Tab},
        {f.ui.actionSend_to_Laser, Qt::ALT | Qt::SHIFT | Qt::Key_S},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(qPrintable(r.action->objectName()));
        // Each row is a single key press, with the modifiers and the key joined into one number. A
        // text read as a sequence of two presses would not be equal to it.
        EXPECT_EQ(r.action->shortcut(), QKeySequence(r.key));
    }
    EXPECT_TRUE(f.ui.actionDelete->shortcut().isEmpty());
}

// Records what retranslateUi asks for. The form is built before the translator is installed, so
// the lookups made by setupUi are not in the list. The total is exact: a text added to the form or
// marked as not translatable changes it, and the sum in the comment below shows which group to
// adjust.
TEST(MainWindowForm, TranslationLookups)
{
    Form f;
    RecordingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    translator.lookups.clear(); // installing asks for the layout direction
    f.ui.retranslateUi(&f.window);
    // Removed before the checks because the translator is a local object that the application
    // would otherwise go on asking. The recorded list stays available after the removal.
    QCoreApplication::removeTranslator(&translator);
    const QVector<RecordingTranslator::Lookup> lookups = translator.formLookups();
    // 1 window title + 294 action texts + 166 action tool tips (30 of the palette) + 30 status tips
    // + 94 shortcuts + 24 menu titles + 10 tool bar titles + 2 dock titles + 61 texts in the docks.
    EXPECT_EQ(lookups.size(), 682);
    QSet<QString> sources;
    for (const auto &l : lookups) {
        // The context must be the form's class name, because translation files store texts under
        // it. Texts looked up with another context or with a disambiguation would not match
        // entries stored without them.
        EXPECT_EQ(l.context, QLatin1String("MainWindow")) << qPrintable(l.source);
        EXPECT_TRUE(l.disambiguation.isEmpty()) << qPrintable(l.source);
        sources.insert(l.source);
    }
    // first() must not be called on an empty list, and the count above is only an EXPECT, which
    // lets the test go on after a failure.
    ASSERT_FALSE(lookups.isEmpty());
    EXPECT_EQ(lookups.first().source, QStringLiteral("Zentrel")) << "the window title comes first";
    for (const char *fixed : {"Save cut file", "Run cut file", "1", "2", "3", "4", "5"})
        EXPECT_FALSE(sources.contains(QLatin1String(fixed))) << fixed;
    EXPECT_TRUE(sources.contains(QStringLiteral("Rotate 90\u00b0 Clockwise")));
}

// A language can change while the window is open, so retranslateUi must be repeatable. Two texts
// are changed first to tell what it owns: the column heading survives, and the tool tip of
// actionCut_3 goes back to "C03". allTexts does not read the headings, so the changed one does not
// disturb the comparison of the two snapshots.
TEST(MainWindowForm, ApplyingTextsTwiceGivesTheSameTexts)
{
    Form f;
    const QMap<QString, QString> first = allTexts(f.window);
    f.ui.tvCutSettings->headerItem()->setText(0, QStringLiteral("Layer"));
    f.ui.actionCut_3->setToolTip(QStringLiteral("set at run time"));
    f.ui.retranslateUi(&f.window);
    f.ui.retranslateUi(&f.window);
    QMap<QString, QString> second = allTexts(f.window);
    EXPECT_EQ(second, first);
    // The header is the window's own after set-up; the palette tips come from the form again.
    EXPECT_EQ(f.ui.tvCutSettings->headerItem()->text(0), QStringLiteral("Layer"));
    EXPECT_EQ(f.ui.actionCut_3->toolTip(), QStringLiteral("C03"));
}

// Shows that shortcuts go through the translator like other texts: "Ctrl+W" is looked up as a text
// and the answer is parsed into a key sequence. The two button texts that the form marks as fixed
// stay as they are although the translator is installed.
TEST(MainWindowForm, TranslationMovesShortcutsAndKeepsTheFixedTexts)
{
    Form f;
    RecordingTranslator translator;
    translator.map.insert(QStringLiteral("Ctrl+W"), QStringLiteral("Ctrl+Shift+W"));
    translator.map.insert(QStringLiteral("&Weld Shapes"), QStringLiteral("&Verschweissen"));
    translator.map.insert(QStringLiteral("Save the cut data to a file you can upload later (Alt+Shift+L)"),
                          QStringLiteral("Schnittdaten speichern"));
    QCoreApplication::installTranslator(&translator);
    f.ui.retranslateUi(&f.window);
    // The translated texts stay after the removal, because retranslateUi has copied them into the
    // widgets and a plain QMainWindow does not retranslate itself. Only the call at the end of the
    // test brings Ctrl+W back.
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(f.ui.actionWeld_Shapes->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W));
    EXPECT_EQ(f.ui.actionWeld_Shapes->text(), QStringLiteral("&Verschweissen"));
    EXPECT_EQ(f.ui.pbSaveToUFile->toolTip(), QStringLiteral("Schnittdaten speichern"));
    EXPECT_EQ(f.ui.pbSaveToUFile->text(), QStringLiteral("Save cut file"));
    EXPECT_EQ(f.ui.pbRunFile->text(), QStringLiteral("Run cut file"));
    f.ui.retranslateUi(&f.window);
    EXPECT_EQ(f.ui.actionWeld_Shapes->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
}

namespace {

// Receives by name what the main window's handlers receive.
class ProbeWindow : public QMainWindow
{
    Q_OBJECT
public:
    // setupUi ends by connecting slots by name: it looks in this object for slots called
    // on_<object>_<signal> and connects each to the child with that object name. The slots are
    // found through the meta object, which is why the class needs Q_OBJECT.
    ProbeWindow() { ui.setupUi(this); }
    Ui_MainWindow ui;
    // One entry for each slot call in the order they arrive, so the test can check the number, the
    // order and the arguments with one comparison.
    QStringList calls;

public slots:
    // The name of the slot is the whole connection. Renaming the widget in the form or changing
    // the signal's parameters leaves this code compiling but unconnected, and the only sign is a
    // warning when the window is built.
    void on_pbStart_clicked() { calls << QStringLiteral("pbStart"); }
    void on_actionWeld_Shapes_triggered() { calls << QStringLiteral("weld"); }
    // The bool is formatted as a number, so switching the action on is recorded as "debug 1".
    void on_actionEnable_Debug_Log_toggled(bool on) { calls << QStringLiteral("debug %1").arg(on); }
    void on_tvCutSettings_itemMoved(int from, int to) { calls << QStringLiteral("moved %1 %2").arg(from).arg(to); }
    void on_cbSerialPort_popupShown() { calls << QStringLiteral("ports"); }
};

// A Qt message handler is a plain function without a pointer to user data, so the list it fills
// has to be reachable from outside the test. Null means that nothing is being collected.
QStringList *capturedWarnings = nullptr;

void captureWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Keeps warnings and the more serious kinds and drops debug and info output, which would not
    // point to a failed binding.
    if (capturedWarnings && type != QtDebugMsg && type != QtInfoMsg)
        capturedWarnings->append(message);
}


} // namespace

// Checks the binding in three ways: building the window gives no warning, acting on widgets calls
// the right slots with the right arguments, and widgets without a slot remain unconnected.
TEST(MainWindowForm, HandlersAreBoundByName)
{
    QStringList warnings;
    capturedWarnings = &warnings;
    // Installed only around the construction, since that is when Qt reports a slot without a
    // matching object or signal. Messages from showing the window or from the simulated input are
    // not counted.
    const QtMessageHandler previous = qInstallMessageHandler(captureWarnings);
    ProbeWindow w;
    qInstallMessageHandler(previous);
    // The pointer refers to a local list, so it is cleared as soon as the previous handler is back
    // and cannot outlive the list.
    capturedWarnings = nullptr;
    EXPECT_TRUE(warnings.isEmpty()) << qPrintable(warnings.join(QLatin1Char('\n')));

    w.show();
    // Simulated clicks and the position of a row both need a window that is shown and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTest::mouseClick(w.ui.pbStart, Qt::LeftButton);
    w.ui.actionWeld_Shapes->trigger();
    // The action is checkable and begins unchecked, so one trigger switches it on and emits
    // toggled(true).
    w.ui.actionEnable_Debug_Log->trigger();
    QTest::mouseClick(w.ui.cbSerialPort, Qt::LeftButton);
    // The click above opened the list of the combo box. An open popup takes the mouse and key
    // input, so it is closed before the tree gets its events.
    w.ui.cbSerialPort->hidePopup();

    QTreeWidget *tv = w.ui.tvCutSettings;
    for (int i = 0; i < 4; ++i)
        tv->addTopLevelItem(new QTreeWidgetItem(QStringList{QString::number(i)}));
    // Row 3 is the entry to be moved. Together with the drop on the middle of row 0 this gives the
    // recorded "moved 3 0", and the entry with the text "3" ends up at the top.
    tv->setCurrentItem(tv->topLevelItem(3));
    // Outside a real drag Qt hands a drop only to a widget that accepted the entry, which an
    // internal-move view does only for its own drags: the view takes item data while the events
    // are sent, then moves again.
    QMimeData mime;
    // Only the format is needed here: the view looks for a type its model knows when it decides
    // whether to accept the drag. The payload stays empty, since the moved entry is not taken from
    // it.
    mime.setData(tv->model()->mimeTypes().value(0), QByteArray());
    tv->setDragDropMode(QAbstractItemView::DragDrop);
    const QPoint top = tv->visualItemRect(tv->topLevelItem(0)).center();
    QDragEnterEvent enter(top, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // The events go to the viewport, which is the widget that receives drags in an item view. The
    // enter event has to come first, because a drop is only handled where the drag was accepted.
    QCoreApplication::sendEvent(tv->viewport(), &enter);
    QDropEvent drop(top, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tv->viewport(), &drop);
    tv->setDragDropMode(QAbstractItemView::InternalMove);

    EXPECT_EQ(w.calls, QStringList({"pbStart", "weld", "debug 1", "ports", "moved 3 0"}));
    EXPECT_EQ(tv->topLevelItem(0)->text(0), QStringLiteral("3"));

    // No handler by name: binding left them unconnected to the window (disconnect finds nothing).
    EXPECT_FALSE(QObject::disconnect(w.ui.pbFocus, nullptr, &w, nullptr));
    EXPECT_FALSE(QObject::disconnect(w.ui.owJobOrigin, nullptr, &w, nullptr));
    EXPECT_FALSE(QObject::disconnect(w.ui.lsLaserStatus, nullptr, &w, nullptr));
    // The counter-check for the three lines above: the same call succeeds for a widget that has a
    // slot, so a false result really means that there was no connection. It also cuts pbStart off
    // from the window, so a click on it would no longer be recorded from here on.
    EXPECT_TRUE(QObject::disconnect(w.ui.pbStart, nullptr, &w, nullptr));
    // Triggering an action without a handler does nothing (and fails nothing).
    w.ui.actionDrag_View->trigger();
    // Still the five calls listed above.
    EXPECT_EQ(w.calls.size(), 5);
}

// Qt shows nothing for a missing resource, so every path the form names is looked up here.
TEST(MainWindowForm, EveryIconTheFormNamesExists)
{
    // The pictures are compiled in but cannot be found under ":/" until they are registered, so
    // this comes before the first lookup.
    ASSERT_TRUE(RegisterResources());
    QFile file(QStringLiteral(ZT_MAINWINDOW_SOURCE_DIR "/MainWindow.ui"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(file.fileName());
    QXmlStreamReader xml(&file);
    QSet<QString> paths;
    // Finds pictures in style sheets, which are ordinary texts in the .ui file. From "image:
    // url(:/res/icons/switch-on-128-g.png)" the first group takes
    // ":/res/icons/switch-on-128-g.png". One text can hold several, hence the global match.
    const QRegularExpression url(QStringLiteral("url\\((:/[^)]+)\\)"));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString name = xml.name().toString();
        if (name == QLatin1String("normaloff") || name == QLatin1String("normalon")) {
            // Reading the text moves the reader to the end of the element. A nested element inside
            // it would be an error, which the check after the loop reports.
            paths.insert(xml.readElementText());
        } else if (name == QLatin1String("string")) {
            auto it = url.globalMatch(xml.readElementText());
            while (it.hasNext())
                paths.insert(it.next().captured(1));
        }
    }
    // A parse error also ends the loop, since atEnd() is then true. Without this check a damaged
    // file would give a short set of paths, and only those would be tested.
    ASSERT_FALSE(xml.hasError()) << qPrintable(xml.errorString());
    // Makes sure that the collecting itself works for plain icons and for the url() entries of the
    // switch style. A set that missed one kind would pass the loop below without testing it.
    for (const char *needed : {":/res/icons/blank.png", ":/res/icons/print_and_cut.png",
                               ":/res/icons/switch-on-128-g.png", ":/res/icons/switch-off-128-disabled.png",
                               ":/res/icons/arrow-up-6-128.svg"})
        EXPECT_TRUE(paths.contains(QLatin1String(needed))) << needed;
    for (const QString &path : paths) {
        EXPECT_TRUE(path.startsWith(QLatin1String(":/res/icons/"))) << qPrintable(path);
        EXPECT_TRUE(QFile::exists(path)) << qPrintable(path);
        // A file can be there and still not be a picture, so each one is also drawn once. For an
        // SVG this shows that the icon engine can read it as well.
        EXPECT_FALSE(QIcon(path).pixmap(16, 16).isNull()) << qPrintable(path);
    }
    Form f;
    EXPECT_FALSE(f.ui.actionSelect->icon().pixmap(24, QIcon::Normal, QIcon::On).isNull());
}

namespace {

// Every resource path of the tree's qrc files: the qrc files (by their path under CoreGui) that
// hold it, and the file it is read from.
struct ResourceIndex
{
    // Both tables use the full ":/..." path as key. `owners` gets an entry for each time a path is
    // listed, so a path named twice in one qrc file has that file twice in its list;
    // EveryPictureTheCodeNamesIsAResource finds duplicates that way. `files` keeps only the file
    // read last for a path.
    QHash<QString, QStringList> owners;
    QHash<QString, QString> files;
};

// Works out from the qrc files which resource paths exist, without having to register or link
// them. With the prefix "/res" in a qrc of the folder "widgets/res", the entry "icons/a.png"
// becomes ":/res/icons/a.png" and is read from "widgets/res/icons/a.png". A qrc file that cannot
// be opened adds nothing, so its pictures later show up as missing.
ResourceIndex indexResources(const QString &root)
{
    ResourceIndex index;
    QDirIterator qrc(root, {QStringLiteral("*.qrc")}, QDir::Files, QDirIterator::Subdirectories);
    while (qrc.hasNext()) {
        QFile file(qrc.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString folder = QFileInfo(file.fileName()).absolutePath();
        // Relative to the root, so that it can be compared with the names of the start-up files
        // and its first folder gives the library.
        const QString owner = QDir(root).relativeFilePath(file.fileName());
        QXmlStreamReader xml(&file);
        // Set by a qresource element and used for the file elements inside it, so it has to be
        // kept between turns of the loop.
        QString prefix;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("qresource")) {
                prefix = xml.attributes().value(QLatin1String("prefix")).toString();
            } else if (xml.name() == QLatin1String("file")) {
                // Taken before the text is read, because the attributes are only available while
                // the reader stands on the start of the element.
                const QString alias = xml.attributes().value(QLatin1String("alias")).toString();
                const QString name = xml.readElementText();
                // An alias replaces the name in the resource path only. The file on disk is still
                // the one named in the element, relative to the folder of the qrc file. Cleaning
                // the path removes the doubled slashes that a prefix beginning with "/" leaves.
                const QString path = QDir::cleanPath(QStringLiteral(":/") + prefix + QLatin1Char('/') + (alias.isEmpty() ? name : alias));
                index.owners[path] << owner;
                index.files[path] = QDir::cleanPath(folder + QLatin1Char('/') + name);
            }
        }
    }
    return index;
}

} // namespace

// The same for every form of the program, against every resource file of the tree (the Move
// dock's Z- button and the camera type chooser's two buttons once named pictures that were not
// there: a warning at every start and blank buttons).
TEST(MainWindowForm, EveryPictureAnyFormNamesIsAResource)
{
    // The folder above the main window's sources, so that the forms and resource files of the
    // neighbouring folders are searched too.
    const QString root = QStringLiteral(ZT_MAINWINDOW_SOURCE_DIR "/..");
    const ResourceIndex index = indexResources(root);
    QSet<QString> resources;
    for (auto it = index.files.constBegin(); it != index.files.constEnd(); ++it) {
        // Looks at the qrc files from the other side: each picture they list has to be on disk.
        // The message names the qrc files that list the missing one.
        EXPECT_TRUE(QFile::exists(it.value())) << qPrintable(index.owners.value(it.key()).join(QStringLiteral(", ")))
                                               << ": " << qPrintable(it.value());
        resources.insert(it.key());
    }
    int forms = 0;
    QDirIterator it(root, {QStringLiteral("*.ui")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(file.fileName());
        ++forms;
        QXmlStreamReader xml(&file);
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QString name = xml.name().toString();
            if (name != QLatin1String("normaloff") && name != QLatin1String("normalon"))
                continue;
            const QString path = xml.readElementText();
            // Icon entries that do not begin with ":/" name no resource and are passed over. The
            // path is cleaned because the keys of the index are cleaned as well; an unclean
            // spelling would otherwise count as missing.
            if (path.startsWith(QLatin1String(":/")))
                EXPECT_TRUE(resources.contains(QDir::cleanPath(path))) << qPrintable(file.fileName()) << ": " << qPrintable(path);
        }
        EXPECT_FALSE(xml.hasError()) << qPrintable(file.fileName());
    }
    // A wrong root folder would find no forms, and the loop would then pass without testing
    // anything.
    EXPECT_GT(forms, 10);
}

namespace {

// How much of a picture is drawn: the share of pixels that are not fully transparent.
double pictureCoverage(const QPixmap &pixmap)
{
    // The fixed format gives each pixel an alpha value whatever the picture was stored as; a
    // picture without transparency counts as fully drawn. A 16 x 16 picture with 64 visible pixels
    // gives 64 / 256 = 0.25. A picture that did not load has no pixels, so it returns early and
    // the division by zero is avoided.
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())
        return 0.0;
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            drawn += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    return double(drawn) / double(image.width() * image.height());
}

} // namespace

namespace {

// The first folder under CoreGui: the library a source file or a qrc belongs to.
QString libraryOf(const QString &relativePath)
{
    // "widgets/res/mainwindow.qrc" gives "widgets". A file that lies directly in the root gives
    // its own name and so shares a library with no other file.
    return relativePath.section(QLatin1Char('/'), 0, 0);
}

// A picture Qt can show: PNG and JPEG through QPixmap, SVG through the icon engine.
QPixmap loadPicture(const QString &path)
{
    // Takes resource paths and paths on disk alike. An SVG has no pixel size of its own to load,
    // so it is drawn at 32 x 32. A missing or unreadable file gives a null pixmap, which the
    // caller checks.
    if (path.endsWith(QLatin1String(".svg")))
        return QIcon(path).pixmap(32, 32);
    return QPixmap(path);
}

} // namespace

// Qt shows nothing (or its default cursor) for a picture that is not there, and says nothing.
// Every ":/res/..." picture the program's code names must be held by a resource file that is
// registered where it is used: the start-up resources, or the resources of the naming file's own
// library (which registers them itself when it needs them). The cursors, the device type badges,
// the connection kinds and the dialog diagrams were all missing once; so were the window icon and
// the Custom GCode badge, held only by the bundle dialogs' resources until those dialogs opened.
TEST(MainWindowForm, EveryPictureTheCodeNamesIsAResource)
{
    ASSERT_TRUE(RegisterResources());
    // Cleaned so that the ".." does not get into the relative paths, which are compared as text
    // below.
    const QString root = QDir::cleanPath(QStringLiteral(ZT_MAINWINDOW_SOURCE_DIR "/.."));
    const ResourceIndex resources = indexResources(root);
    // One path twice in one resource file is ambiguous: rcc keeps one of the two pictures.
    for (auto it = resources.owners.cbegin(); it != resources.owners.cend(); ++it) {
        // A copy, because removeDuplicates changes the list; it returns the number of entries it
        // took out. The same path in two different qrc files is allowed here, as their names
        // differ.
        QStringList files = it.value();
        EXPECT_EQ(files.removeDuplicates(), 0) << qPrintable(it.key()) << " in " << qPrintable(files.join(QStringLiteral(", ")));
    }
    // Written exactly as indexResources stores an owner: relative to the root, with forward
    // slashes.
    const QStringList startup = {QStringLiteral("widgets/res/zentrel.qrc"), QStringLiteral("widgets/res/mainwindow.qrc")};
    // Names the code builds from a literal, with the values it fills in or the endings it appends.
    QHash<QString, QStringList> composed;
    // The key is the literal as it stands in the source, placeholders included, and the values are
    // the finished paths. Position 5 adds ":/res/graphics/tictac_5.jpg" to the first list and
    // ":/res/kivlaser/K2_tictac_5.jpg" to the second, so each ends up with nine paths.
    for (int position = 1; position <= 9; ++position) {
        composed[QStringLiteral(":/res/graphics/tictac_%1.jpg")] << QStringLiteral(":/res/graphics/tictac_%1.jpg").arg(position);
        composed[QStringLiteral(":/res/kivlaser/%1_tictac_%2.jpg")] << QStringLiteral(":/res/kivlaser/K2_tictac_%1.jpg").arg(position);
    }
    // The page number is padded to two digits: page 3 gives "Calibration_Lineart_03.png". There is
    // no page 5 in the list.
    for (int page : {1, 2, 3, 4, 6})
        composed[QStringLiteral(":/res/kivlaser/Calibration_Lineart_%1.png")]
            << QStringLiteral(":/res/kivlaser/Calibration_Lineart_%1.png").arg(page, 2, 10, QLatin1Char('0'));
    // These literals have no ending in the source; the two endings stand for the plain and the
    // switched-on picture.
    for (const char *mode : {"rotate-rotary", "cylinder-project", "print_and_cut"}) {
        const QString base = QStringLiteral(":/res/icons/") + QLatin1String(mode);
        composed[base] << base + QStringLiteral(".png") << base + QStringLiteral("-on.png");
    }
    // Left out: ":/res/icons/%1.svg" takes the profile icon names, which the profile manager lists
    // from the resource folder itself; ":/res/graphics/vendor_%1.png" is an optional vendor mark.
    const QRegularExpression literal(QStringLiteral("\"(:/res/[^\"%]*(%[^\"]*)?)\""));
    // A literal that is not in `composed` counts only when it ends in a picture type and has no
    // placeholder. Folder names and other resource kinds are passed over without a failure.
    const QRegularExpression picture(QStringLiteral("\\.(png|svg|jpg)$"));
    QSet<QString> composedSeen;
    int named = 0;
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = QDir(root).relativeFilePath(it.next());
        if (source.contains(QLatin1String("/res/")))
            continue; // the picture makers, not the program
        QFile file(it.filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(source);
        const QString text = QString::fromUtf8(file.readAll());
        auto match = literal.globalMatch(text);
        while (match.hasNext()) {
            const QString path = match.next().captured(1);
            QStringList paths;
            // The composed names come first because some of them have no placeholder and no
            // ending, and the second test would pass over them. A literal that fits neither case
            // leaves `paths` empty and is not counted.
            if (composed.contains(path)) {
                composedSeen.insert(path);
                paths = composed.value(path);
            } else if (!path.contains(QLatin1Char('%')) && picture.match(path).hasMatch()) {
                paths << path;
            }
            for (const QString &one : paths) {
                SCOPED_TRACE(qPrintable(source + QStringLiteral(": ") + one));
                // Counts each finished path at each place that names it, so one composed literal
                // can add nine.
                ++named;
                const QStringList heldBy = resources.owners.value(one);
                if (heldBy.isEmpty()) {
                    ADD_FAILURE() << "no resource file holds it";
                    // Without an owner there is no file to load, so the remaining checks for this
                    // path would only repeat the failure.
                    continue;
                }
                bool atStartup = false;
                bool ownLibrary = false;
                for (const QString &qrc : heldBy) {
                    atStartup = atStartup || startup.contains(qrc);
                    // Two ways for the picture to be available when it is needed: its qrc belongs
                    // to the start-up set, or it lies in the same first folder as the source file
                    // that names it. A qrc of another library does not count, since nothing here
                    // shows that it is registered by then.
                    ownLibrary = ownLibrary || libraryOf(qrc) == libraryOf(source);
                }
                EXPECT_TRUE(atStartup || ownLibrary) << "held only by " << qPrintable(heldBy.join(QStringLiteral(", ")))
                                                     << ", which its library does not register";
                // The start-up resources are linked here; the others are read from their files.
                const QPixmap shown = loadPicture(atStartup ? one : resources.files.value(one));
                EXPECT_FALSE(shown.isNull()) << "not a picture";
                // The lower limit catches files that decode correctly but show nothing. 0.02 of a
                // 32 x 32 picture is about 20 pixels, so a thin line drawing still passes.
                if (!shown.isNull() && !one.endsWith(QLatin1String("/blank.png"))) // the empty menu placeholder
                    EXPECT_GT(pictureCoverage(shown), 0.02) << "an empty picture";
            }
        }
    }
    // Keeps the table in step with the sources: an entry whose literal is gone from the code would
    // otherwise stay here unnoticed and test nothing.
    EXPECT_EQ(composedSeen.size(), composed.size()) << "a composed name the code no longer builds";
    // Guards against a search that finds too little, for example after a change to the pattern or
    // the root folder, and would pass for that reason.
    EXPECT_GT(named, 150);
}

// A cursor's hot spot is counted in its picture's pixels: a picture of another size puts the
// point that acts away from the point the user sees.
TEST(MainWindowForm, CursorPicturesHaveTheSizeTheirHotSpotIsCountedIn)
{
    ASSERT_TRUE(RegisterResources());
    // The side length in pixels expected for each cursor. A picture redrawn at another size needs
    // its hot spot in the code adapted together with the number here.
    const struct
    {
        const char *path;
        int side;
    } cursors[] = {
        {":/res/icons/PointCursor.png", 32},          {":/res/icons/PointCursor-Fillet.png", 32},
        {":/res/icons/FilletCursor-NoSpace.png", 32}, {":/res/icons/FilletCursor-NoCurved.png", 32},
        {":/res/icons/PointCursor-Corner.png", 32},   {":/res/icons/IntersectionCursor.png", 32},
        {":/res/icons/LineCursor.png", 32},           {":/res/icons/LineCenter.png", 32},
        {":/res/icons/BendCursor.png", 32},           {":/res/icons/Cursor-TwoPointRot.png", 32},
        {":/res/icons/CursorInvalid.png", 16},        {":/res/icons/CursorInsertTab.png", 16},
        {":/res/icons/CursorMoveTab.png", 16},        {":/res/icons/TrimCursor.png", 22},
        {":/res/icons/barcode.png", 32},              {":/res/icons/cursor-rotate-upperleft.png", 24},
        {":/res/icons/cursor-rotate-upperright.png", 24}, {":/res/icons/cursor-rotate-lowerleft.png", 24},
        {":/res/icons/cursor-rotate-lowerright.png", 24},
    };
    for (const auto &c : cursors) {
        // A path that cannot be loaded gives an image of size 0 x 0, so a missing cursor fails the
        // same comparison. As an example for the size itself, a hot spot of (16, 16) is the middle
        // of a 32 pixel picture but only a quarter of the way across one of 64.
        const QImage image(QString::fromLatin1(c.path));
        EXPECT_EQ(image.size(), QSize(c.side, c.side)) << c.path;
    }
}

// Every tool-bar button and every button with a picture shows one at the sizes the tool bars
// use; a menu entry shows one or, without a picture of its own, the blank one the form names.
// A path that names no resource, or a file that holds nothing, fails here.
TEST(MainWindowForm, EveryActionAndButtonShowsAPicture)
{
    ASSERT_TRUE(RegisterResources());
    Form f;
    // Matches "actionCut_7" and "actionToolCut_2" but neither "actionCut" nor "actionCut_Shapes",
    // which are ordinary commands and need a picture.
    const QRegularExpression palette(QStringLiteral("^action(Tool)?Cut_\\d+$"));
    int toolBarPictures = 0;
    // Searches at all depths, unlike the counting test, because the actions that stand for
    // sub-menus belong to the menus and are to be checked as well. Separators and the unnamed
    // actions that Qt makes for its own use come along and are skipped.
    for (QAction *a : f.window.findChildren<QAction *>()) {
        if (a->isSeparator() || (a->objectName().isEmpty() && !a->menu()))
            continue;
        const QString name = a->menu() ? a->menu()->objectName() : a->objectName();
        if (palette.match(name).hasMatch())
            continue; // the layer palette paints these in the layer colours
        SCOPED_TRACE(name.toStdString());
        bool onToolBar = false;
        // An action can stand in several places. One tool bar among them is enough for the
        // stricter rules, since the button there shows nothing but the picture.
        for (QWidget *w : a->associatedWidgets())
            onToolBar = onToolBar || qobject_cast<QToolBar *>(w) != nullptr;
        const QIcon icon = a->icon();
        if (icon.isNull()) {
            EXPECT_FALSE(onToolBar) << "a tool-bar button without a picture";
            continue;
        }
        for (int size : {16, 24, 32}) {
            const QPixmap shown = icon.pixmap(size, size);
            ASSERT_FALSE(shown.isNull()) << "missing picture at " << size;
            // Three outcomes: a tool-bar action must be drawn on more than 4 % of the area, a menu
            // entry with visible pixels must meet the same limit, and a menu entry with none is
            // accepted only if its icon offers just the size 16 x 16, as the blank placeholder
            // does.
            const double drawn = pictureCoverage(shown);
            if (onToolBar || drawn > 0.0) {
                EXPECT_GT(drawn, 0.04) << "an empty picture at " << size;
            } else {
                EXPECT_EQ(icon.availableSizes(), QList<QSize>{QSize(16, 16)}) << "only the blank picture is empty";
            }
        }
        if (onToolBar) {
            ++toolBarPictures;
            // Only for icons that bring a picture for the checked state; without one Qt uses the
            // normal picture, and the two would be equal. Comparing the images catches a form that
            // names the same file for both states.
            if (a->isCheckable() && icon.availableSizes(QIcon::Normal, QIcon::On).size() > 0)
                EXPECT_NE(icon.pixmap(24, QIcon::Normal, QIcon::On).toImage(),
                          icon.pixmap(24, QIcon::Normal, QIcon::Off).toImage())
                    << "a pressed tool looks pressed";
        }
    }
    // A lower bound, so that a change which makes the loop skip tool-bar actions cannot let the
    // test pass unnoticed.
    EXPECT_GT(toolBarPictures, 60);
    int buttons = 0;
    for (QAbstractButton *b : f.window.findChildren<QAbstractButton *>()) {
        // Buttons that show only text are left out here, so a button that loses its icon is
        // noticed through the count at the end and not in this loop.
        if (b->icon().isNull() || qobject_cast<QToolButton *>(b))
            continue; // tool buttons show their actions, walked above
        SCOPED_TRACE(b->objectName().toStdString());
        ++buttons;
        for (int size : {16, 24, 32}) {
            const QPixmap shown = b->icon().pixmap(size, size);
            ASSERT_FALSE(shown.isNull()) << "missing picture at " << size;
            EXPECT_GT(pictureCoverage(shown), 0.04) << "an empty picture at " << size;
        }
    }
    EXPECT_GE(buttons, 14) << "the laser panel's and the layer list's buttons";
}

#include "MainWindowUiTest.moc"
