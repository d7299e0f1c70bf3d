#pragma once

#include "DocumentFixtures.h"
#include "ShapeList.h"
#include "UndoManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

// A current document of named rectangles with the main window's selection, for the steps that
// add, delete and select shapes.
class ShapeStepFixture : public testing::Test
{
protected:
    ShapeStepFixture()
    {
        CurrentDocument = &doc;
        CurrentSelection = &selection;
    }
    ~ShapeStepFixture() override
    {
        GlobalUndoManager.clear();
        CurrentSelection = nullptr;
        CurrentDocument = nullptr;
    }

    // A rectangle at x, not yet in the document, that the order and selection lines call name.
    Shape *make(const QString &name, float x = 0)
    {
        Shape *s = rectOn(&layer, x, 0);
        names.insert(s, name);
        return s;
    }
    Shape *place(const QString &name, float x = 0)
    {
        Shape *s = make(name, x);
        doc.addShape(s, true);
        return s;
    }

    QString nameOf(Shape *s) const { return names.value(s, QStringLiteral("?")); }

    // The top-level draw order, the selection in its order and every selected flag.
    QString order() const
    {
        QStringList out;
        for (Shape *s = doc.firstShape(); s; s = s->nextShape())
            out << nameOf(s) + (s->testUser(Shape::selected) ? QStringLiteral("*") : QString());
        return out.join(QLatin1Char(' '));
    }
    QString selected() const
    {
        QStringList out;
        for (Shape *s : selection.shapes)
            out << nameOf(s);
        return out.join(QLatin1Char(' '));
    }
    // Everything a step may change, to compare before and after: the shapes, their order and
    // selected flags, the layer's use counts. The selection's own order is checked apart,
    // since a restored shape rejoins it at the end.
    std::string state()
    {
        const QStringList lines = documentState(doc)
                << order() << QString::number(layer.setting.refCount)
                << QString::number(layer.record.refCount);
        return lines.join(QLatin1Char('\n')).toStdString();
    }

    // Runs a command: one entry of that name that undoes to the state before and redoes to the
    // state the command made (kept in afterState).
    void expectEntry(const std::function<void()> &command, const QString &name)
    {
        const std::string before = state();
        command();
        ASSERT_TRUE(GlobalUndoManager.canUndo());
        EXPECT_EQ(GlobalUndoManager.undoText(), name);
        afterState = state();
        GlobalUndoManager.undo();
        EXPECT_EQ(state(), before);
        EXPECT_FALSE(GlobalUndoManager.canUndo());
        GlobalUndoManager.redo();
        EXPECT_EQ(state(), afterState);
    }
    // Runs a command that changes nothing and leaves no entry behind.
    void expectNothing(const std::function<void()> &command)
    {
        const std::string before = state();
        command();
        EXPECT_FALSE(GlobalUndoManager.canUndo());
        EXPECT_FALSE(GlobalUndoManager.isGroupOpen());
        EXPECT_EQ(state(), before);
    }

    TestLayer layer{1};
    ProjectDocument doc;
    ShapeList selection{ShapeList::Kind_Selection};
    EventRecorder window;
    QHash<Shape *, QString> names;
    std::string afterState;
};
