#pragma once

#include "AppFolders.h"
#include "BitmapShape.h"
#include "ConnectionKinds.h"
#include "CutLayerList.h"
#include "CutSetting.h"
#include "DeviceProfile.h"
#include "DialogScript.h"
#include "LaserPanel.h"
#include "LayerLists.h"
#include "Prefs.h"
#include "KeyboardModifiers.h"
#include "EditWindow.h"
#include "DisplayUnits.h"
#include "MainWindow.h"
#include "NamedChild.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "RectShape.h"
#include "ShapeList.h"
#include "UndoManager.h"
#include "WorkArea.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QFile>
#include <QImage>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

// The real window with an empty document and a script that fails on unexpected questions.
class LayerWindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        script.onUnexpected = [](const DialogScript::Question &q) {
            ADD_FAILURE() << "unexpected " << q.kind.toStdString() << ": " << q.title.toStdString();
        };
        // Every case starts from the compiled layers, not from what the last window saved.
        // The kept previous copy too: a missing file beside it reads as a save cut short, and the
        // copy (another case's units or snapping) would come back.
        removeStoredPrefs();
        // No bed and millimetres, as a program starts: the canvas zooms against the bed, and a
        // device an earlier case chose (or its quick set-up's mm/min) would leave every pixel
        // another size and every speed field in other units; no stored file sets them back.
        WorkArea::instance() = WorkArea();
        SetDisplayUnits(0);
        if (!CurrentSelection) {
            CurrentSelection = &selection;
            ownSelection = true;
        }
        window = std::make_unique<MainWindow>();
        GlobalUndoManager.clear();
        CurrentProtocol = nullptr;
    }
    void TearDown() override
    {
        CurrentProtocol = nullptr;
        // The selection marks its shapes: it lets go of them before the document deletes them.
        if (CurrentSelection)
            CurrentSelection->clear();
        window.reset();
        // What the closed window saved (the case's devices, units, snapping) is no start for the
        // next program's window, whichever fixture it has.
        removeStoredPrefs();
        if (ownSelection) {
            CurrentSelection = nullptr;
            ownSelection = false;
        }
    }
    static void removeStoredPrefs()
    {
        QFile::remove(CachedPrefsDir() + QStringLiteral("/prefs.ini"));
        QFile::remove(CachedPrefsDir() + QStringLiteral("/prefs.ini.old"));
    }

    template <typename T>
    T *child(const char *name)
    {
        return namedChild<T>(window.get(), name);
    }
    QTreeWidget *tree() { return child<QTreeWidget>("tvCutSettings"); }

    RectShape *addRect(int slot)
    {
        auto *r = new RectShape(10.0f, 10.0f);
        r->cutSetting = layerCutSetting(slot, false);
        CurrentDocument->addShape(r, true);
        return r;
    }
    BitmapShape *addBitmap(int slot)
    {
        auto *b = new BitmapShape;
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(Qt::gray);
        b->setImage(image, false, false, false);
        b->cutSetting = layerCutSetting(slot, true);
        CurrentDocument->addShape(b, true);
        return b;
    }
    void select(const QVector<Shape *> &shapes) { SetCurrentSelection(shapes); }
    void selectRow(CutSetting *s)
    {
        for (int r = 0; r < tree()->topLevelItemCount(); ++r)
            tree()->topLevelItem(r)->setSelected(window->cutLayerList()->rowSettings().at(r) == s);
    }
    QStringList rowNames()
    {
        QStringList names;
        for (int r = 0; r < tree()->topLevelItemCount(); ++r)
            names << tree()->topLevelItem(r)->text(0);
        return names;
    }
    int undoCount() const { return GlobalUndoManager.undoList.count; }
    // The palette bar's button of a slot (the separator skipped).
    QAction *paletteAction(int slot)
    {
        QVector<QAction *> actions;
        for (QAction *a : child<QToolBar>("tbCutPalette")->actions())
            if (!a->isSeparator())
                actions.append(a);
        return actions.value(slot);
    }
    // Types into a box as a user would: select all, type, and Return unless the edit is left pending.
    void type(QAbstractSpinBox *box, const QString &text, bool pressReturn = true)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        if (pressReturn)
            QTest::keyClick(box, Qt::Key_Return);
    }

    // Undo, redo and undo again: the state after redo must be the state after the step.
    void checkUndoRedo(const std::function<void()> &expectDone, const std::function<void()> &expectBefore)
    {
        GlobalUndoManager.undo();
        expectBefore();
        GlobalUndoManager.redo();
        expectDone();
    }

    DialogScript script;
    ShapeList selection{ShapeList::Kind_Selection};
    bool ownSelection = false;
    std::unique_ptr<MainWindow> window;
};

// The real window shown at 1200 x 800, its canvas on the world from (-50, -50) to (150, 150) and
// snapping off, so the pointer's own point reaches the tools, to a pixel; pixel is one canvas
// pixel in mm. The display units go back to mm after each case (they are the program's).
class CanvasWindowTest : public LayerWindowTest
{
protected:
    void SetUp() override
    {
        LayerWindowTest::SetUp();
        window->resize(1200, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        canvas = child<EditWindow>("ewEdit");
        ASSERT_NE(canvas, nullptr);
        canvas->zoomToRect({-50.0f, -50.0f}, {150.0f, 150.0f});
        GlobalPrefs->setObjSnapEnabled(false);
        GlobalPrefs->setGridSnapEnabled(false);
        pixel = std::fabs(canvas->screenToWorld(Point2(1.0f, 0.0f)).x - canvas->screenToWorld(Point2(0.0f, 0.0f)).x);
    }
    void TearDown() override
    {
        KeyboardModifiers::release();
        if (GlobalPrefs)
            GlobalPrefs->setUnits(0);
        SetDisplayUnits(0);
        LayerWindowTest::TearDown();
    }

    EditWindow *canvas = nullptr;
    float pixel = 0.0f;
};
