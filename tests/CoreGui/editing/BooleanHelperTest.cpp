// The boolean assistant against the window's own boolean command: each button records what
// the menu's Union, Intersection and Subtract record for the same operands, another choice
// takes the last result back first, and Cancel brings back A and B in their order.
#include "BooleanHelper.h"

#include "BooleanOp.h"
#include "HoverPushButton.h"
#include "KeyboardModifiers.h"
#include "PolylineFixtures.h"
#include "Resources.h"
#include "Prefs.h"
#include "SelectionCommands.h"
#include "ShapeStepFixture.h"

#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <cmath>
#include <memory>

namespace {

// Takes what the dialog would open in the browser.
class UrlTaker : public QObject
{
    Q_OBJECT
public:
    // The handler is set for the whole process: while this object lives, each
    // QDesktopServices::openUrl call with an https address goes to open() and no browser starts.
    // Qt finds the slot by its name, so renaming open() needs the string changed too.
    UrlTaker() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open"); }
    // The handler has to go with the object, or Qt would keep a receiver that no longer exists.
    ~UrlTaker() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened.append(url); }
};

// A scope guard: the keys are let go in the destructor, so a failed assertion that leaves the test
// early can't leave Shift held for the tests that follow.
struct HeldKeys
{
    explicit HeldKeys(Qt::KeyboardModifiers keys) { KeyboardModifiers::hold(keys); }
    ~HeldKeys() { KeyboardModifiers::release(); }
};

// Gives the dialog and the menu command the same document, selection and undo history, so that a
// state written down after one can be compared with the state after the other.
class BooleanHelperTest : public ShapeStepFixture
{
protected:
    BooleanHelperTest()
    {
        SelectionCommands::Context c;
        c.undo = &GlobalUndoManager;
        c.selection = &selection;
        c.document = &CurrentDocument;
        c.combine = &BooleanOp::combine;
        commands = std::make_unique<SelectionCommands>(std::move(c));
    }
    ~BooleanHelperTest() override
    {
        // The dialog goes first because its context points at the selection and the history, which
        // are emptied next.
        dialog.reset();
        selection.clear();
        GlobalUndoManager.clear();
    }
    PathShape *add(const QString &name, PathShape *p)
    {
        p->cutSetting = &layer.setting;
        // selected() reports shapes by these names, which is how a test can check for "A B" and so
        // for the order too.
        names.insert(p, name);
        doc.addShape(p, true);
        return p;
    }
    // A regular polygon of n corners round (cx, cy).
    static PathShape *polygon(float cx, float cy, float r, int n)
    {
        auto *path = new PathShape;
        QVector<PathVertex> &v = path->verts.edit();
        QVector<PathPrim> &prims = path->prims.edit();
        for (int k = 0; k < n; ++k) {
            const double t = 2 * M_PI * k / n;
            v.append(PathVertex(Point2(cx + r * float(std::cos(t)), cy + r * float(std::sin(t)))));
            // The modulo closes the outline: with n = 4 the last line runs from vertex 3 to vertex
            // 0. A polygon of n corners therefore has exactly n primitives, which the test of the
            // preview limit counts on.
            prims.append({PathPrim::Line, k, (k + 1) % n});
        }
        path->invalidate();
        return path;
    }
    // Two 20 mm squares that overlap in a 10 mm square: every operation leaves something.
    void overlapping()
    {
        // A covers 0 to 20 on both axes and B covers 10 to 30, so the union's bounds are 30 x 30
        // mm.
        a = add(QStringLiteral("A"), makeSquare(0, 0, 20));
        b = add(QStringLiteral("B"), makeSquare(10, 10, 20));
        // The order counts: the shape selected first is the dialog's A, the second its B.
        selection.assign({a, b});
    }
    void open()
    {
        BooleanHelper::Context c;
        c.undo = &GlobalUndoManager;
        c.selection = &selection;
        c.prefs = &prefs;
        // The dialog gets its results through the same command object that the tests call
        // directly. The lambda holds the fixture's pointer, so the dialog must not outlive the
        // fixture.
        c.applyBoolean = [this](int mode) { return commands->applyBoolean(mode); };
        // When a dialog is still held from an earlier open(), the new one is built first and the
        // old one destroyed after it, by the assignment.
        dialog = std::make_unique<BooleanHelper>(std::move(c));
    }
    HoverPushButton *button(const char *name)
    {
        auto *w = dialog->findChild<HoverPushButton *>(QLatin1String(name));
        // EXPECT and not ASSERT, because GoogleTest allows the fatal form only in functions that
        // return void.
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Acts like a pointer that comes to rest on the button and then moves away. The spy is
    // connected before the Enter event so that it can't miss the signal, and the wait runs the
    // event loop in which the button's delay can pass.
    void rest(const char *name)
    {
        HoverPushButton *w = button(name);
        QSignalSpy fired(w, &HoverPushButton::HoverTrigger);
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(w, &enter);
        // Ten seconds is only the upper limit; the wait ends as soon as the signal arrives. A
        // failure here leaves this helper, not the test that called it.
        ASSERT_TRUE(fired.wait(10000)) << name;
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(w, &leave);
    }
    // Lists the checked buttons in a fixed order. Comparing with a single name thus also proves
    // that the other three are off, and an empty string that none is on.
    QString checkedButtons()
    {
        QStringList on;
        for (const char *n : {"pbUnion", "pbIntersection", "pbDiff1", "pbDiff2"})
            if (button(n)->isChecked())
                on << QLatin1String(n);
        return on.join(QLatin1Char(' '));
    }
    int entries() const { return GlobalUndoManager.undoList.count; }

    // Declared before the dialog and so destroyed after it, since the dialog's context points
    // here.
    Prefs prefs;
    std::unique_ptr<SelectionCommands> commands;
    std::unique_ptr<BooleanHelper> dialog;
    // Not owned here. Tests select these shapes again after an undo, so they rely on the history
    // keeping the replaced shapes alive.
    PathShape *a = nullptr;
    PathShape *b = nullptr;
};

TEST_F(BooleanHelperTest, EachButtonRecordsWhatTheMenuCommandRecordsForTheSameOperands)
{
    const struct
    {
        const char *button;
        int mode;
        int menuMode;       // 0 Subtract, 1 Intersection, 2 Union
        // The menu has one Subtract, which takes the second shape from the first. B - A is
        // therefore reached by selecting B before A.
        bool bFirst;        // the menu command's selection is B, then A
        // Bounds, not the filled area: A - B is an L of 300 square mm, but its box is still 20 x
        // 20 = 400. Union gives 30 x 30 = 900 and the intersection 10 x 10 = 100.
        float area;         // of the result's bounds, by hand
    } rows[] = {
        {"pbUnion", BooleanHelper::Mode_Union, 2, false, 900},
        {"pbIntersection", BooleanHelper::Mode_Intersection, 1, false, 100},
        {"pbDiff1", BooleanHelper::Mode_AMinusB, 0, false, 400},
        {"pbDiff2", BooleanHelper::Mode_BMinusA, 0, true, 400},
    };
    overlapping();
    const std::string before = state();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.button);
        selection.assign({a, b});
        open();
        button(row.button)->click();
        EXPECT_EQ(dialog->mode(), row.mode);
        EXPECT_TRUE(dialog->applied());
        EXPECT_EQ(checkedButtons(), QLatin1String(row.button));
        dialog->accept();
        // The dialog is gone before the history is counted, which shows that closing and
        // destroying it leaves the accepted step in place.
        dialog.reset();
        ASSERT_EQ(entries(), 1);
        EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Weld shapes"));
        ASSERT_EQ(selection.count(), 1);
        const Rect2 box = selection.shapes.at(0)->boundingBox();
        EXPECT_NEAR(box.width * box.height, row.area, 0.5);
        const std::string byDialog = state();
        GlobalUndoManager.undo();
        // Fatal, because the menu command has to start from the same document as the dialog did;
        // otherwise comparing the two results would say nothing.
        ASSERT_EQ(state(), before);

        selection.assign(row.bFirst ? QVector<Shape *>{b, a} : QVector<Shape *>{a, b});
        ASSERT_TRUE(commands->applyBoolean(row.menuMode));
        EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Weld shapes"));
        EXPECT_EQ(state(), byDialog);
        GlobalUndoManager.undo();
        // Drops the step that the undo left to redo, so the next row starts with an empty history.
        GlobalUndoManager.clear();
    }
}

// A 40 mm square with a 10 mm square inside: A - B leaves a hole, B - A nothing.
TEST_F(BooleanHelperTest, AnOperationWithoutResultTakesTheLastOneBackAndAddsNothing)
{
    a = add(QStringLiteral("A"), makeSquare(0, 0, 40));
    b = add(QStringLiteral("B"), makeSquare(10, 10, 10));
    selection.assign({a, b});
    const std::string before = state();
    open();
    button("pbDiff1")->click();
    ASSERT_TRUE(dialog->applied());
    EXPECT_EQ(entries(), 1);
    EXPECT_NE(doc.firstShape(), a) << "A gave way to the result";

    // B covers 10 to 20 and lies wholly inside A, so B - A is empty. The dialog has taken A - B
    // back before it finds that out, and therefore ends with no mode, no checked button and the
    // untouched document.
    button("pbDiff2")->click();
    EXPECT_FALSE(dialog->applied());
    EXPECT_EQ(dialog->mode(), BooleanHelper::Mode_None);
    EXPECT_EQ(checkedButtons(), QString());
    EXPECT_EQ(state(), before);
    EXPECT_FALSE(GlobalUndoManager.canUndo());
    // Nothing is applied at this point, so Cancel must not undo a further step.
    dialog->reject();
    EXPECT_EQ(state(), before);
    EXPECT_EQ(selected(), QStringLiteral("A B"));
}

TEST_F(BooleanHelperTest, OnlyTheLastOperationTriedStaysInTheHistory)
{
    overlapping();
    open();
    button("pbUnion")->click();
    button("pbIntersection")->click();
    dialog->accept();
    dialog.reset();
    EXPECT_EQ(entries(), 1);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Weld shapes"));
    ASSERT_EQ(selection.count(), 1);
    const Rect2 box = selection.shapes.at(0)->boundingBox();
    // The union would start at 0 and be 30 wide. The numbers 10 and 10 show that the second click
    // worked on A and B again.
    EXPECT_NEAR(box.x, 10, 1e-3);
    EXPECT_NEAR(box.width, 10, 1e-3);
}

TEST_F(BooleanHelperTest, TheCheckedButtonAgainKeepsItsResult)
{
    overlapping();
    open();
    button("pbDiff1")->click();
    const std::string shown = state();
    // The step itself is remembered besides the state: undoing A - B and doing it again would give
    // an equal document, but through another step.
    UndoNode *step = GlobalUndoManager.newestUndo();
    button("pbDiff1")->click();
    // A checkable button outside an exclusive group is switched off by a second click; this one
    // has to stay on, as its result is still shown.
    EXPECT_TRUE(button("pbDiff1")->isChecked());
    EXPECT_EQ(GlobalUndoManager.newestUndo(), step);
    EXPECT_EQ(state(), shown);
    // Reset is no toggle: it only takes the result back.
    EXPECT_FALSE(button("pbReset")->isCheckable());
}

TEST_F(BooleanHelperTest, HoveringPreviewsAndResetTakesItBack)
{
    overlapping();
    const std::string before = state();
    open();
    EXPECT_TRUE(dialog->previewsAllowed());
    rest("pbUnion");
    // rest() has already sent the Leave event, so the preview stays when the pointer moves off the
    // button.
    EXPECT_EQ(dialog->mode(), BooleanHelper::Mode_Union);
    EXPECT_EQ(entries(), 1);
    rest("pbReset");
    EXPECT_EQ(dialog->mode(), BooleanHelper::Mode_None);
    EXPECT_EQ(checkedButtons(), QString());
    EXPECT_EQ(state(), before);
    EXPECT_FALSE(GlobalUndoManager.canUndo());
}

// Hovering stops at 1500 primitives together; clicking still works.
TEST_F(BooleanHelperTest, ComplexShapesArePreviewedOnlyByClicking)
{
    // 750 + 749 = 1499 still previews and 750 + 750 = 1500 doesn't, so the limit itself is already
    // too many. In the last row one shape is small, but the sum of 1700 decides.
    const struct
    {
        int cornersA, cornersB;
        bool previews;
    } rows[] = {{750, 749, true}, {750, 750, false}, {1400, 300, false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.cornersA + row.cornersB);
        a = add(QStringLiteral("A"), polygon(0, 0, 20, row.cornersA));
        b = add(QStringLiteral("B"), polygon(15, 0, 20, row.cornersB));
        selection.assign({a, b});
        open();
        EXPECT_EQ(dialog->previewsAllowed(), row.previews);
        // The order matters: first the dialog goes, then the document and the selection let go of
        // the shapes, and only then are they deleted. No operation ran, so no undo step refers to
        // them either.
        dialog.reset();
        doc.removeShape(a, true);
        doc.removeShape(b, true);
        selection.clear();
        delete a;
        delete b;
    }
    a = add(QStringLiteral("A"), polygon(0, 0, 20, 1000));
    b = add(QStringLiteral("B"), polygon(15, 0, 20, 600));
    selection.assign({a, b});
    const std::string before = state();
    open();
    // The button still sends its hover signal, which rest() insists on; with 1600 primitives it is
    // the dialog that doesn't act on it.
    rest("pbIntersection");
    EXPECT_EQ(state(), before);
    EXPECT_FALSE(GlobalUndoManager.canUndo());
    button("pbIntersection")->click();
    EXPECT_TRUE(dialog->applied());
    EXPECT_EQ(entries(), 1);
}

TEST_F(BooleanHelperTest, CancelRestoresBothShapesInTheirOrder)
{
    overlapping();
    const std::string before = state();
    // The last case takes back twice: the click on pbDiff2 removes the union, and Esc, which
    // QDialog turns into reject(), removes B - A.
    const struct
    {
        const char *name;
        std::function<void(BooleanHelper *)> close;
        std::vector<const char *> clicks;
    } cases[] = {
        {"nothing tried", [](BooleanHelper *d) { d->reject(); }, {}},
        {"B - A, Cancel", [](BooleanHelper *d) { d->reject(); }, {"pbDiff2"}},
        {"union then B - A, Esc", [](BooleanHelper *d) { QTest::keyClick(d, Qt::Key_Escape); }, {"pbUnion", "pbDiff2"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        selection.assign({a, b});
        open();
        dialog->show();
        for (const char *n : c.clicks)
            button(n)->click();
        c.close(dialog.get());
        // reject() only hides the dialog, so its result can be read until the reset below.
        EXPECT_EQ(dialog->result(), int(QDialog::Rejected));
        EXPECT_FALSE(dialog->applied());
        dialog.reset();
        EXPECT_EQ(state(), before);
        EXPECT_EQ(selected(), QStringLiteral("A B"));
        EXPECT_FALSE(GlobalUndoManager.canUndo());
    }
}

TEST_F(BooleanHelperTest, WithoutTwoShapesNothingCanBeCombined)
{
    a = add(QStringLiteral("A"), makeSquare(0, 0, 20));
    // No shape at all, then A alone: one operand is as little use as none, and closing must leave
    // either selection as it is.
    for (const QVector<Shape *> &shapes : {QVector<Shape *>{}, QVector<Shape *>{a}}) {
        SCOPED_TRACE(shapes.size());
        selection.assign(shapes);
        open();
        for (const char *n : {"pbUnion", "pbIntersection", "pbDiff1", "pbDiff2", "pbReset"})
            EXPECT_FALSE(button(n)->isEnabled()) << n;
        dialog->reject();
        EXPECT_EQ(selection.shapes, shapes);
        EXPECT_FALSE(GlobalUndoManager.canUndo());
    }
}

TEST_F(BooleanHelperTest, ThePositionIsKeptAcrossUsesUnlessShiftIsHeld)
{
    overlapping();
    open();
    dialog->show();
    // The preferences are still fresh here, so this is the place the dialog takes when no position
    // has been stored.
    const QPoint standard = dialog->pos();
    dialog->move(standard + QPoint(37, 21));
    dialog->accept();
    EXPECT_FLOAT_EQ(prefs.boolHelpPosX, float(standard.x() + 37));
    EXPECT_FLOAT_EQ(prefs.boolHelpPosY, float(standard.y() + 21));

    open();
    dialog->show();
    EXPECT_EQ(dialog->pos(), standard + QPoint(37, 21));
    dialog->reject();
    EXPECT_FLOAT_EQ(prefs.boolHelpPosX, float(standard.x() + 37)) << "stored on Cancel too";

    {
        // Held before the dialog is built and until it is destroyed, so it makes no difference at
        // which point the dialog asks for the keys.
        HeldKeys shift(Qt::ShiftModifier);
        open();
        dialog->show();
        // The preferences still hold the moved position, 37 and 21 pixels away, so it is the held
        // Shift that brings the standard one back.
        EXPECT_EQ(dialog->pos(), standard);
        dialog.reset();
    }
    prefs.boolHelpPosX = 100000;
    prefs.boolHelpPosY = 100000;
    open();
    dialog->show();
    EXPECT_EQ(dialog->pos(), standard) << "a point on no screen is ignored";
}

TEST_F(BooleanHelperTest, F1OpensTheHelpPageAndKeepsTheDialogOpen)
{
    // Has to exist before F1 is pressed, or the page would open in a real browser.
    UrlTaker urls;
    overlapping();
    // The scheme must be the https that the handler above is registered for. The base ends in a
    // slash, and the page name with its anchor is simply appended.
    prefs.helpBaseUrl = QStringLiteral("https://docs.example.test/");
    open();
    dialog->show();
    QTest::keyClick(dialog.get(), Qt::Key_F1);
    ASSERT_EQ(urls.opened.size(), 1);
    EXPECT_EQ(urls.opened.at(0).toString(),
              QStringLiteral("https://docs.example.test/ModifierTools.html#boolean-assistant.html"));
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(BooleanHelperTest, FormTexts)
{
    overlapping();
    open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Boolean Assistant"));
    EXPECT_EQ(button("pbDiff2")->toolTip(), QStringLiteral("Subtracts the first shape from the second."));
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("label_3"))->text(), QStringLiteral("Subtract\nA - B"));
    EXPECT_TRUE(button("pbUnion")->isCheckable());
}

// The icons both assistants' forms name are compiled into the program.
TEST(AssistantIcons, AreAllInTheResources)
{
    // Has to come first: the paths beginning with ":/" are found only once the resources are
    // registered.
    ASSERT_TRUE(RegisterResources());
    for (const char *icon :
         {"align-top-128.svg", "align-h-center-128.svg", "align-bottom-128.svg", "center-both-icon-128.svg",
          "align-left-128.svg", "align-center-128.svg", "align-right-128.svg", "bool-union.svg",
          "bool-intersection.svg", "bool-difference.svg", "bool-difference2.svg", "undo-5-128.png"})
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/res/icons/") + QLatin1String(icon))) << icon;
}

} // namespace

#include "BooleanHelperTest.moc"
