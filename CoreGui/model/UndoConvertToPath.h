#pragma once

#include "UndoNode.h"

#include <QVector>

class CutSetting;
class ProjectDocument;
class Shape;

// Replaces one top-level shape by its outline as plain paths, one per gap-free piece. The
// pieces take the shape's place in the document and the selection, its layer and tabs, its
// user (a text laid on it, a bitmap cropped by it) and its place among an array's sources.
class UndoConvertToPath : public UndoNode
{
public:
    // Records and performs; a shape that is not top-level or has no outline makes a step that
    // changes nothing.
    explicit UndoConvertToPath(Shape *shape);
    ~UndoConvertToPath() override;

    QString name() const override;
    void undo() override;
    void redo() override;

    Shape *convertedShape() const { return m_converted; }
    const QVector<Shape *> &pieces() const { return m_pieces; }

private:
    void makePieces();
    void unlinkConverted();
    void relinkConverted();

    ProjectDocument *m_document = nullptr;
    Shape *m_predecessor = nullptr;
    Shape *m_converted = nullptr;
    CutSetting *m_layer = nullptr;
    Shape *m_textPath = nullptr;
    Shape *m_owner = nullptr;
    Shape *m_array = nullptr;
    bool m_wasCompanion = false;
    QVector<Shape *> m_pieces;
    bool m_ownsConverted = false;
    bool m_ownsPieces = false;
    int m_selectionIndex = -1;
};
