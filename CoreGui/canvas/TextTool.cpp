/*
 * Turns clicks and keys on the canvas into text shapes. A press ends the running edit, and the
 * release either picks up the text under the pointer or puts an empty one into the document; keys
 * and pasted text then go through one string setter until the edit is finished. New text is
 * changed directly and reaches the undo history when the edit finishes, while text that was there
 * before changes through undo steps from the start. The pointer to the edited text, the flag for
 * its origin and the caret index are the state shared by all of this.
 */
#include "TextTool.h"

#include "CanvasViewState.h"
#include "CanvasHost.h"
#include "EditWindow.h"
#include "KeyboardModifiers.h"
#include "LaserEvent.h"
#include "Palette.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "QTextOptions.h"
#include "TextShape.h"
#include "UndoChangeSelection.h"
#include "UndoChangeTextString.h"
#include "UndoDeleteShapes.h"
#include "UndoImportShape.h"
#include "UndoManager.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPen>

#include <algorithm>

namespace {

// The borders count as inside. A box at x 10 with width 5 and grow 2 accepts x from 8 to 17.
bool grownContains(Rect2 box, float grow, Point2 p)
{
    return p.x >= box.x - grow && p.x <= box.x + box.width + grow && p.y >= box.y - grow
            && p.y <= box.y + box.height + grow;
}

} // namespace

TextTool::TextTool(EditWindow *canvas) : UIToolWithGuides(canvas) {}

// Finishing reaches the canvas and its host, so the tool has to be destroyed while both are still
// alive.
TextTool::~TextTool()
{
    // A tool change ends the edit like a click elsewhere.
    if (edited)
        finish();
}

// Looks the host's bar up on each call and falls back to a private set of options, made on first
// use, so callers never get null.
QTextOptions *TextTool::options()
{
    if (canvas && canvas->host())
        if (QTextOptions *bar = canvas->host()->textOptions())
            return bar;
    if (!m_ownOptions)
        m_ownOptions = std::make_unique<QTextOptions>();
    return m_ownOptions.get();
}

// Searches twice. The document's own proximity search goes first; after it, a point anywhere in
// the grown bounding box of a visible text is enough, which catches clicks in the gaps between
// letters. The first match in order wins where texts overlap.
TextShape *TextTool::textAt(Point2 p) const
{
    if (!CurrentDocument)
        return nullptr;
    const float tolerance = canvasPrefs().clickSelectTolerance();
    QVector<Shape *> hits;
    CurrentDocument->shapesNear(p, tolerance * viewState().viewMmPerPixel, hits, false, false);
    for (Shape *s : qAsConst(hits)) {
        if (s->type() == Shape::Kind_Text)
            return static_cast<TextShape *>(s);
    }
    for (Shape *s = CurrentDocument->firstShape(); s; s = s->nextShape()) {
        if (s->type() == Shape::Kind_Text && !s->isHidden()
            && grownContains(s->boundingBox(), tolerance, p))
            return static_cast<TextShape *>(s);
    }
    return nullptr;
}

void TextTool::mouseDown(Point2)
{
    // The old edit ends on the press, before the release looks for a text. An emptied text is
    // therefore gone by then and can't be hit again, and the same click can go on to start the
    // next edit.
    if (edited)
        finish();
    else if (canvasEditActive)
        canvasEditActive = false;
    buttonDown = true;
}

void TextTool::mouseMove(Point2 world)
{
    // The guides may shift the point they are given, so they get a copy and the hit test below
    // keeps the true pointer position.
    Point2 p = world;
    updateGuides(KeyboardModifiers::altHeld(), false, nullptr, p);
    if (buttonDown)
        return;
    setCursorEntry(textAt(world) ? Cursor_IBeam : Cursor_Arrow);
}

void TextTool::mouseUp(Point2 world)
{
    buttonDown = false;
    anchor = world;
    if (!CurrentDocument)
        return;
    if (TextShape *found = textAt(world)) {
        // A locked text and one whose font this system lacks stay as they are.
        if (found->testUser(Shape::locked) || found->fontMissing) {
            // No edit begins here, and the press has already ended the previous one, so the tool
            // is left idle.
            edited = nullptr;
            existing = false;
            return;
        }
        edited = found;
        existing = true;
        // The caret is an index between characters, from 0 to the text's length inclusive.
        caret = std::clamp(found->characterIndexAt(world), 0, int(found->text.size()));
        beginEdit();
        return;
    }
    // With Alt held, the new text starts at the point aligned to the guides. The anchor first
    // takes the raw position and is replaced by the aligned one here.
    Point2 p = world;
    updateGuides(KeyboardModifiers::altHeld(), false, nullptr, p);
    anchor = p;
    TextShape *text = options()->createTextShape();
    text->setText(QString());
    text->cutSetting = currentLayerCutSetting(false);
    text->translate(p);
    // Typed without an undo step; finishing makes the one entry or removes it.
    CurrentDocument->addShape(text, true);
    edited = text;
    existing = false;
    caret = 0;
    SendLaserEvent(LE_DocumentModified);
    beginEdit();
}

// Expects the edited text, its origin flag and the caret to be set already; both branches of the
// release do so before calling.
void TextTool::beginEdit()
{
    TextShape *text = edited;
    options()->setTextShape(text, existing);
    if (canvas && canvas->host())
        canvas->host()->setCanvasTextEntry(true);
    canvasEditActive = true;
    guidesVisible = false;
    repaintRequested = true;
}

// Ends the edit in one of four ways: an emptied old text is deleted through an undo step, an empty
// new one is discarded without trace, a filled new one is recorded as a creation, and a filled old
// one needs no further step because its changes are recorded already.
void TextTool::finish()
{
    canvasEditActive = false;
    if (canvas && canvas->host())
        canvas->host()->setCanvasTextEntry(false);
    if (!edited) {
        options()->setTextShape(nullptr, false);
        return;
    }
    TextShape *text = edited;
    // Cleared before any undo step is added, so a nested call finds no edit and can't process the
    // same text twice.
    edited = nullptr;
    // Text made of spaces and line breaks alone counts as empty.
    if (text->text.trimmed().isEmpty()) {
        // The options let go of the text before it is deleted below.
        options()->setTextShape(nullptr, false);
        if (existing) {
            committing = true;
            GlobalUndoManager.addUndo(new UndoDeleteShapes(text));
            committing = false;
        } else if (CurrentDocument) {
            CurrentDocument->removeShape(text, true);
            delete text;
        }
    } else {
        text->markModified();
        if (!existing && CurrentDocument) {
            committing = true;
            // The text was added directly when the edit began. It is taken out again so that the
            // import step is what puts it into the document.
            CurrentDocument->removeShape(text, true);
            const QString name = QCoreApplication::translate("QObject", "Create Text");
            // Creation and selection share one group, so a single undo reverts both.
            GlobalUndoManager.beginGroup();
            GlobalUndoManager.addUndo(new UndoImportShape(text, name));
            GlobalUndoManager.addUndo(new UndoChangeSelection(static_cast<Shape *>(text)));
            GlobalUndoManager.setGroupName(name);
            GlobalUndoManager.endGroup();
            // Recorded, the text is undone step by step: the bar's next change is a step of its own.
            options()->setTextShape(text, true);
            if (Prefs *prefs = canvas ? canvas->givenPrefs() : nullptr)
                prefs->addRecentFont(PrefsFontEntry{text->font.kind, text->font.name});
            committing = false;
        }
    }
    existing = false;
    repaintRequested = true;
}

bool TextTool::finishEdit()
{
    // Adding an undo step can lead back here. The flag makes such a call report a pending edit
    // without ending it, which would otherwise cut off typing in an existing text after the first
    // key.
    if (committing)
        return true;
    if (!edited)
        return false;
    finish();
    repaintRequested = true;
    SendLaserEvent(LE_Repaint);
    return true;
}

// Needs an edited text; the callers check for one first.
void TextTool::changed()
{
    edited->invalidate();
    edited->markModified();
    repaintRequested = true;
    SendLaserEvent(LE_Repaint);
}

void TextTool::setString(const QString &s)
{
    if (existing) {
        // An existing text changes only through the history.
        committing = true;
        GlobalUndoManager.addUndo(new UndoChangeTextString(edited, s));
        committing = false;
    } else {
        edited->setText(s);
    }
    changed();
}

bool TextTool::inputText(const QString &input)
{
    if (!edited)
        return false;
    QString s = edited->text;
    // The text may have become shorter since the last key, for example through undo, so the caret
    // is brought back into range before it is used.
    caret = std::clamp(caret, 0, int(s.size()));
    s.insert(caret, input);
    // The caret ends up behind the insertion: "XY" typed at 1 in "abc" gives "aXYbc" and caret 3.
    // It moves before the string is set, so the repaint already sees the new place.
    caret += input.size();
    setString(s);
    return true;
}

bool TextTool::keyPress(QKeyEvent *event)
{
    if (!edited)
        return false;
    const QString typed = event->text();
    const bool paste = event->key() == Qt::Key_V && event->modifiers() == Qt::ControlModifier;
    // Backspace, Return and Ctrl combinations deliver control characters or no text. Those aren't
    // printable and fall through to the switch below.
    if (paste || (!typed.isEmpty() && typed.at(0).isPrint())) {
        const QClipboard *clipboard = QGuiApplication::clipboard();
        inputText(paste ? (clipboard ? clipboard->text() : QString()) : typed);
        return true;
    }
    QString s = edited->text;
    caret = std::clamp(caret, 0, int(s.size()));
    const bool rtl = edited->rightToLeft;
    switch (event->key()) {
    case Qt::Key_Backspace:
        if (caret > 0) {
            --caret;
            s.remove(caret, 1);
            setString(s);
        } else {
            // At the start of the text there is nothing to remove, but the key still counts as
            // used.
            changed();
        }
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        s.insert(caret, QLatin1Char('\n'));
        ++caret;
        setString(s);
        return true;
    case Qt::Key_Delete:
        if (caret < s.size()) {
            s.remove(caret, 1);
            setString(s);
        } else {
            changed();
        }
        return true;
    case Qt::Key_Home:
        caret = 0;
        break;
    case Qt::Key_End:
        caret = s.size();
        break;
    case Qt::Key_Left:
        // The arrows follow the direction seen on screen. From caret 1, Left goes to 0 in
        // left-to-right text and to 2 in right-to-left text.
        caret = rtl ? std::min(caret + 1, int(s.size())) : std::max(caret - 1, 0);
        break;
    case Qt::Key_Right:
        caret = rtl ? std::max(caret - 1, 0) : std::min(caret + 1, int(s.size()));
        break;
    case Qt::Key_Up:
        caret = edited->caretLineMove(caret, -1);
        break;
    case Qt::Key_Down:
        caret = edited->caretLineMove(caret, 1);
        break;
    case Qt::Key_Escape:
        // The tool sees Escape before the canvas does: the edit ends here.
        finishEdit();
        return true;
    default:
        return false;
    }
    // Reached by the caret keys alone, which repaint without marking the text as modified.
    repaintRequested = true;
    SendLaserEvent(LE_Repaint);
    return true;
}

void TextTool::paint(QPainter *painter)
{
    if (!edited) {
        paintGuides(painter);
        return;
    }
    if (!canvas)
        return;
    // The caret is laid out in the text's own coordinates and mapped through its transform, so it
    // turns and scales with the text.
    const Point2 base = edited->caretPosition(caret, false);
    const Point2 top = base + Point2(0, edited->height);
    // The cross bars reach 15% of the height to each side: height 10 gives bars 3 wide.
    const float bar = edited->height * 0.15f;
    const Transform2 world = edited->worldTransform();
    auto screen = [&](Point2 p) { return canvas->worldToScreen(world.map(p)).toQPointF(); };
    painter->save();
    QPen pen(QColor(255, 0, 255));
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->drawLine(screen(base), screen(top));
    painter->drawLine(screen(base - Point2(bar, 0)), screen(base + Point2(bar, 0)));
    painter->drawLine(screen(top - Point2(bar, 0)), screen(top + Point2(bar, 0)));
    painter->restore();
}
