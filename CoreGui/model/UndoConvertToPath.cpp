/*
 * Swaps a top-level shape for path pieces and back without rebuilding either. The constructor
 * records the shape's neighbour, layer and links, makes the pieces once and performs the step.
 * Redo and undo then move the same objects in and out of the document, selection, links and array.
 * Two flags tell which side is out of the document: the destructor deletes that side, and a second
 * redo or undo in a row returns at once. When nothing could be converted, m_converted is null and
 * both do nothing.
 */
#include "UndoConvertToPath.h"

#include "ArrayMembership.h"
#include "ArrayShape.h"
#include "LaserEvent.h"
#include "PathShape.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "Shape.h"
#include "ShapeLinks.h"
#include "ShapeList.h"
#include "ShapePlace.h"
#include "TextShape.h"
#include "VariableTextFormat.h"

namespace {

// Every cached datum of the shape is stale, its layer's tabs and its array included.
void notifyFullChange(Shape *s)
{
    s->stateFlags |= 0xEA;
    s->markChanged();
    s->childrenChanged();
    s->notifyOwnerArray();
}

void rerender(Shape *s)
{
    notifyFullChange(s);
    s->markModified();
}

} // namespace

UndoConvertToPath::UndoConvertToPath(Shape *shape) : m_document(CurrentDocument)
{
    if (!m_document || !isTopLevelIn(m_document, shape))
        return;
    m_converted = shape;
    m_predecessor = shape->prevShape();
    m_layer = shape->cutSetting;
    // Only a text with the hasPartner bit is asked for the shape it uses. For any other shape
    // m_textPath stays null, and unlinking and relinking skip that part.
    if (shape->type() == Shape::Kind_Text && shape->testUser(Shape::hasPartner))
        m_textPath = ShapeLinks::usedShapeOf(shape);
    m_owner = ShapeLinks::userOf(shape);
    m_wasCompanion = shape->arrayCompanion;
    makePieces();
    if (m_pieces.isEmpty()) {
        m_converted = nullptr;
        return;
    }
    redo();
}

UndoConvertToPath::~UndoConvertToPath()
{
    if (m_ownsConverted)
        delete m_converted;
    if (m_ownsPieces)
        qDeleteAll(m_pieces);
}

QString UndoConvertToPath::name() const
{
    return QStringLiteral("Convert to Path");
}

void UndoConvertToPath::makePieces()
{
    Shape *shape = m_converted;
    // Variable content is outlined as it would be cut, not as its raw pattern.
    const bool evaluate = shape->type() == Shape::Kind_Text
            && static_cast<TextShape *>(shape)->evalType != 0 && !ShowEvaluatedVariableText;
    if (evaluate) {
        ShowEvaluatedVariableText = true;
        rerender(shape);
    }
    if (PathShape *path = shape->toPath()) {
        // The tabs go onto the path before it is split or cloned, so that the pieces can take them
        // over. An empty tab list is never marked manual, whatever the shape's bit says.
        const QVector<Point2> tabs = shape->tabPositions(false, false);
        const quint8 manualBit = shape->activeTabList() == 1 ? Shape::manualTabsEdit
                                                              : Shape::manualTabs;
        const bool manual = shape->testUser(manualBit) && !tabs.isEmpty();
        path->setTabs(tabs, manual);
        path->markChanged();
        if (path->hasSeparateSubpaths())
            path->breakApart(m_pieces);
        else
            m_pieces.append(path->clone());
    }
    // The switch was off on entry, so false is its former value. The shape is rendered again and
    // its outline requested once more, so that it does not keep the evaluated content.
    if (evaluate) {
        ShowEvaluatedVariableText = false;
        rerender(shape);
        shape->toPath();
    }
}

// Redo calls this before it touches the array, because its companion test asks whether the single
// piece already has the owner as its user.
void UndoConvertToPath::unlinkConverted()
{
    if (m_textPath)
        ShapeLinks::unlinkFromUsed(m_document, m_converted, m_textPath);
    if (!m_owner)
        return;
    ShapeLinks::unlinkFromUser(m_document, m_converted, m_owner);
    // A text follows a single piece; with several it is laid out straight.
    if (m_owner->type() == Shape::Kind_Text && m_pieces.size() == 1)
        ShapeLinks::relinkUser(m_document, m_pieces.first(), m_owner);
}

void UndoConvertToPath::relinkConverted()
{
    if (m_textPath)
        ShapeLinks::relinkUsed(m_document, m_converted, m_textPath);
    if (!m_owner)
        return;
    // The piece's own entry in the link map goes with the link: left there it would name a
    // shape that this step deletes.
    Shape *piece = m_pieces.size() == 1 ? m_pieces.first() : nullptr;
    if (piece && ShapeLinks::userOf(piece) == m_owner)
        ShapeLinks::unlinkFromUser(m_document, piece, m_owner);
    ShapeLinks::relinkUser(m_document, m_converted, m_owner);
}

void UndoConvertToPath::redo()
{
    if (!m_converted || m_ownsConverted)
        return;
    for (Shape *piece : qAsConst(m_pieces)) {
        piece->cutSetting = m_layer;
        notifyFullChange(piece);
    }
    unlinkConverted();

    ArrayShape *array = asArray(m_converted->ownerArray);
    // Undo finds the array through this pointer, since the shape's own ownerArray is cleared
    // below.
    m_array = array;
    if (array) {
        array->removeSource(m_converted, true);
        m_converted->ownerArray = nullptr;
        // A single piece that a text now follows is copied with the text, as its path was.
        const bool companion = m_wasCompanion && m_pieces.size() == 1
                && ShapeLinks::userOf(m_pieces.first()) == m_owner;
        for (Shape *piece : qAsConst(m_pieces))
            array->addSource(piece, true, companion);
        array->attachSources();
    }

    m_selectionIndex = CurrentSelection ? CurrentSelection->shapes.indexOf(m_converted) : -1;
    if (m_selectionIndex >= 0)
        CurrentSelection->removeAt(m_selectionIndex);
    // The recorded neighbour may have left the top level since. Then, as when the shape had no
    // predecessor, the insertion gets a null position.
    Shape *after = isTopLevelIn(m_document, m_predecessor) ? m_predecessor : nullptr;
    for (int n = 0; n < m_pieces.size(); ++n) {
        Shape *piece = m_pieces.at(n);
        internPathDataInCurrentDocument(static_cast<PathShape *>(piece));
        // Each piece goes right after the same shape, so the list holds them in reverse.
        m_document->insertShapeAfter(piece, true, after);
        // The selection keeps the pieces in their own order: from index 2, three pieces go to 2, 3
        // and 4.
        if (m_selectionIndex >= 0)
            CurrentSelection->insert(m_selectionIndex + n, piece);
    }
    m_document->removeShape(m_converted, true);
    m_ownsConverted = true;
    m_ownsPieces = false;
    SendLaserEvent(LE_ShapesModified);
    SendLaserEvent(LE_SelectionChanged);
}

void UndoConvertToPath::undo()
{
    if (!m_converted || !m_ownsConverted)
        return;
    Shape *after = isTopLevelIn(m_document, m_predecessor) ? m_predecessor : nullptr;
    m_document->insertShapeAfter(m_converted, true, after);
    ArrayShape *array = asArray(m_array);
    for (Shape *piece : qAsConst(m_pieces)) {
        if (CurrentSelection)
            CurrentSelection->remove(piece);
        m_document->removeShape(piece, true);
        if (array) {
            array->removeSource(piece, true);
            piece->ownerArray = nullptr;
        }
    }
    // Done after the pieces have left the selection, which may also have shrunk otherwise. The
    // index is cut to the present length, so 4 with two shapes left becomes 2.
    if (m_selectionIndex >= 0 && CurrentSelection)
        CurrentSelection->insert(qMin(m_selectionIndex, CurrentSelection->count()), m_converted);
    relinkConverted();
    if (array) {
        array->addSource(m_converted, true, m_wasCompanion);
        array->attachSources();
    }
    m_ownsConverted = false;
    m_ownsPieces = true;
    SendLaserEvent(LE_ShapesModified);
    SendLaserEvent(LE_SelectionChanged);
}
