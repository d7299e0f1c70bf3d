#pragma once

#include "CutLayer.h"
#include "CutSetting.h"
#include "PathShape.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "ShapeList.h"
#include "UndoManager.h"

#include <gtest/gtest.h>

// A document with its selection list and one layer, published as the current ones, for the
// shape operations that record undo steps. The history is cleared after each test.
class DocumentFixture : public testing::Test
{
protected:
    DocumentFixture()
    {
        setting.setLayer(new CutLayer(0, QColor(Qt::black), 1, true));
        CurrentDocument = &doc;
        CurrentSelection = &selection;
    }
    ~DocumentFixture() override
    {
        GlobalUndoManager.clear();
        CurrentSelection = nullptr;
        CurrentDocument = nullptr;
    }
    PathShape *add(PathShape *p)
    {
        p->cutSetting = &setting;
        doc.addShape(p, true);
        return p;
    }
    QVector<Shape *> topLevel() const
    {
        QVector<Shape *> out;
        for (Shape *s = doc.firstShape(); s; s = s->nextShape())
            out.append(s);
        return out;
    }

    CutSetting setting;
    ProjectDocument doc;
    ShapeList selection{ShapeList::Kind_Selection};
};
