/*
 * Drives a bar of controls that edits the font, size, spacing, alignment and style of one or more
 * texts, and keeps its own copy of those values to give to new texts. Binding fills that copy from
 * the first text, and refreshControls shows it with the updating flag on, so that the slots ignore
 * the controls' signals. A user's edit runs the other way: the slot stores the value and
 * applyValue hands it to the undo manager or, when undo is off, writes it into each text and calls
 * refreshShapes. Browsing the font popup is a preview, written directly and taken back when the
 * popup closes.
 */
#include "QTextOptions.h"

#include "DisplayUnits.h"
#include "GlobalTables.h"
#include "LaserEvent.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "QNumEntry.h"
#include "QZTFontComboBox.h"
#include "TextShape.h"
#include "UndoChangeTextProperty.h"
#include "UndoManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QLabel>
#include <QLocale>
#include <QSpinBox>

#include <type_traits>

namespace {

// The bits of a text that a layout change makes stale.
constexpr quint8 TextLayoutStale = 0x1A;

// Only kind and name count: two fonts that differ in kerning or another QFont setting are still
// the same here, and so cause no change to a text.
bool sameFontOf(const ZTFont &a, const ZTFont &b)
{
    return a.kind == b.kind && a.name == b.name;
}

// Works on its own copy, so the caller's font keeps its setting. The bar passes fonts through here
// before it stores them or gives them to texts.
ZTFont withKerning(ZTFont f)
{
    f.font.setKerning(true);
    return f;
}

// The code picks both the field and the one argument that is read: Code_Height takes f and ignores
// i and b, Code_Bold takes b. An unknown code writes nothing. The text is not marked as changed
// here; applyValue does that afterwards through refreshShapes.
void writeTextField(TextShape *t, int code, float f, int i, bool b)
{
    switch (code) {
    case UndoChangeTextProperty::Code_Height: t->height = f; break;
    case UndoChangeTextProperty::Code_LetterSpacing: t->letterSpacing = f; break;
    case UndoChangeTextProperty::Code_LineSpacing: t->lineSpacing = f; break;
    case UndoChangeTextProperty::Code_HAlign: t->hAlign = i; break;
    case UndoChangeTextProperty::Code_VAlign: t->vAlign = i; break;
    case UndoChangeTextProperty::Code_Bold: t->bold = b; break;
    case UndoChangeTextProperty::Code_Italic: t->italic = b; break;
    case UndoChangeTextProperty::Code_Weld: t->weld = b; break;
    case UndoChangeTextProperty::Code_BendDistort: t->bendDistort = b; break;
    case UndoChangeTextProperty::Code_ForceUpperCase: t->forceUpperCase = b; break;
    case UndoChangeTextProperty::Code_EvalType: t->evalType = i; break;
    case UndoChangeTextProperty::Code_VariableOffset: t->variableOffset = i; break;
    case UndoChangeTextProperty::Code_RightToLeft: t->rightToLeft = b; break;
    default: break;
    }
}

// Any code other than height or letter spacing reads the line spacing, so pass only the three
// number codes.
float floatField(const TextShape *t, int code)
{
    switch (code) {
    case UndoChangeTextProperty::Code_Height: return t->height;
    case UndoChangeTextProperty::Code_LetterSpacing: return t->letterSpacing;
    default: return t->lineSpacing;
    }
}

// The name is more than a label: connectSlotsByName uses it to join cbBold to on_cbBold_clicked.
QCheckBox *switchBox(QWidget *parent, const char *name)
{
    auto *box = new QCheckBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setStyleSheet(SwitchStyleSheet);
    return box;
}

QLabel *rightLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

// The order matters: the controls are built and given their starting values first, the members are
// read from them, and the slots are connected last, so that none of this runs a slot.
QTextOptions::QTextOptions(QWidget *parent) : QFrame(parent)
{
    buildForm();
    sbHeight->setUnits(QNumEntry::Units_Millimetres);
    sbLetterSpacing->setUnits(QNumEntry::Units_Unitless);
    sbLineSpacing->setUnits(QNumEntry::Units_Unitless);
    sbHeight->setRange(0.01f, 2000.0f, 2.5f, 2, 0);
    sbHeight->setRange(0.001f, 75.0f, 0.0625f, 4, 1);
    sbLetterSpacing->setRange(-50.0f, 150.0f, 1.0f, 2, 2);
    sbLineSpacing->setRange(-100.0f, 300.0f, 2.5f, 2, 2);
    sbHeight->setValue(25.0f);
    sbLetterSpacing->setValue(0.0f);
    sbLineSpacing->setValue(0.0f);

    // Without preferences the bar starts with Arial at 25 mm.
    fcFont->setCurrentFont(GlobalPrefs ? GlobalPrefs->defaultFontName : QStringLiteral("Arial"));
    font = withKerning(fcFont->currentFont);
    sbHeight->setValueInUnits(GlobalPrefs ? GlobalPrefs->defaultFontHeight : 25.0f, QNumEntry::Units_Millimetres);

    // Reading the members back from the controls makes both agree from the start. The defaults set
    // in buildForm arrive this way: both alignments are 1 (Middle) and weld is on.
    height = sbHeight->valueInUnits(QNumEntry::Units_Millimetres);
    letterSpacing = sbLetterSpacing->value();
    lineSpacing = sbLineSpacing->value();
    hAlign = cbHAlign->currentIndex();
    vAlign = cbVAlign->currentIndex();
    evalType = cbEvalType->currentIndex();
    bold = cbBold->isChecked();
    italic = cbItalic->isChecked();
    weld = cbWeld->isChecked();
    distort = cbDistort->isChecked();
    rightToLeft = cbRTL->isChecked();
    upperCase = cbForceUpperCase->isChecked();
    variableOffset = sbVariableOffset->value();

    QMetaObject::connectSlotsByName(this);
    // This slot's name does not follow the on_object_signal pattern, so it needs its own
    // connection.
    connect(fcFont, &QZTFontComboBox::currentZTFontChanged, this, &QTextOptions::onCurrentFontChanged);
    cbRTL->setVisible(GlobalPrefs && GlobalPrefs->enableRTL);
    // Disabling the frame disables its children too. The bar stays so until a text is bound, but
    // its members can already supply a new text.
    setEnabled(false);
}

QTextOptions::~QTextOptions()
{
    // A popup still open at the end must not leave the previews' quick layout on.
    if (popupOpen)
        canvasEditActive = quickPreviewBefore;
}

// Creates the controls without their visible texts, which retranslate fills in at the end. Widgets
// with slots must keep their object names, as the slots are found by them.
void QTextOptions::buildForm()
{
    setObjectName(QStringLiteral("QTextOptions"));
    resize(722, 70);
    setFrameShape(QFrame::NoFrame);
    auto *outer = new QHBoxLayout(this);
    outer->setSpacing(2);
    outer->setContentsMargins(0, 0, 0, 0);

    auto *first = new QGridLayout;
    first->setContentsMargins(-1, -1, 0, -1);
    fontLabel = rightLabel(this, "label_2");
    first->addWidget(fontLabel, 0, 0);
    fcFont = new QZTFontComboBox(this);
    fcFont->setObjectName(QStringLiteral("fcFont"));
    fcFont->setMinimumWidth(110);
    fcFont->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    fcFont->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    fcFont->setFontFilters(13);
    first->addWidget(fcFont, 0, 1);
    heightLabel = rightLabel(this, "label");
    first->addWidget(heightLabel, 0, 2);
    sbHeight = new QNumEntry(this);
    sbHeight->setObjectName(QStringLiteral("sbHeight"));
    first->addWidget(sbHeight, 0, 3);

    auto *checks = new QGridLayout;
    checks->setVerticalSpacing(2);
    checks->setContentsMargins(3, -1, 3, -1);
    cbBold = switchBox(this, "cbBold");
    cbForceUpperCase = switchBox(this, "cbForceUpperCase");
    cbWeld = switchBox(this, "cbWeld");
    cbWeld->setChecked(true);
    cbItalic = switchBox(this, "cbItalic");
    cbDistort = switchBox(this, "cbDistort");
    cbRTL = switchBox(this, "cbRTL");
    checks->addWidget(cbBold, 0, 0);
    checks->addWidget(cbForceUpperCase, 0, 2);
    checks->addWidget(cbWeld, 0, 3);
    checks->addWidget(cbItalic, 1, 0);
    checks->addWidget(cbDistort, 1, 2);
    checks->addWidget(cbRTL, 1, 3);
    first->addLayout(checks, 1, 1, 1, 3);
    outer->addLayout(first);

    auto *second = new QGridLayout;
    second->setContentsMargins(10, -1, -1, -1);
    hSpaceLabel = rightLabel(this, "lblHSpacing");
    second->addWidget(hSpaceLabel, 0, 0);
    sbLetterSpacing = new QNumEntry(this);
    sbLetterSpacing->setObjectName(QStringLiteral("sbLetterSpacing"));
    second->addWidget(sbLetterSpacing, 0, 1);
    alignXLabel = rightLabel(this, "label_3");
    second->addWidget(alignXLabel, 0, 2);
    cbHAlign = new QComboBox(this);
    cbHAlign->setObjectName(QStringLiteral("cbHAlign"));
    // The empty entries reserve the indexes: setCurrentIndex needs them now, and retranslate can
    // only rename entries that exist.
    cbHAlign->addItems({QString(), QString(), QString()});
    cbHAlign->setCurrentIndex(1);
    second->addWidget(cbHAlign, 0, 3);
    cbEvalType = new QComboBox(this);
    cbEvalType->setObjectName(QStringLiteral("cbEvalType"));
    // Five entries, one for each type name in retranslate.
    cbEvalType->addItems({QString(), QString(), QString(), QString(), QString()});
    cbEvalType->setCurrentIndex(0);
    second->addWidget(cbEvalType, 0, 4, 1, 2);
    vSpaceLabel = rightLabel(this, "VSpace");
    second->addWidget(vSpaceLabel, 1, 0);
    sbLineSpacing = new QNumEntry(this);
    sbLineSpacing->setObjectName(QStringLiteral("sbLineSpacing"));
    second->addWidget(sbLineSpacing, 1, 1);
    alignYLabel = rightLabel(this, "label_4");
    second->addWidget(alignYLabel, 1, 2);
    cbVAlign = new QComboBox(this);
    cbVAlign->setObjectName(QStringLiteral("cbVAlign"));
    cbVAlign->addItems({QString(), QString(), QString()});
    cbVAlign->setCurrentIndex(1);
    second->addWidget(cbVAlign, 1, 3);
    lblVariableOffset = new QLabel(this);
    lblVariableOffset->setObjectName(QStringLiteral("lblVariableOffset"));
    second->addWidget(lblVariableOffset, 1, 4);
    sbVariableOffset = new QSpinBox(this);
    sbVariableOffset->setObjectName(QStringLiteral("sbVariableOffset"));
    sbVariableOffset->setRange(0, 200000000);
    second->addWidget(sbVariableOffset, 1, 5);
    outer->addLayout(second);

    setTabOrder(fcFont, sbHeight);
    setTabOrder(sbHeight, cbBold);
    setTabOrder(cbBold, sbLetterSpacing);
    setTabOrder(sbLetterSpacing, sbLineSpacing);
    setTabOrder(sbLineSpacing, cbHAlign);
    setTabOrder(cbHAlign, cbVAlign);
    retranslate();
}

// Renames entries in place instead of refilling the boxes, so the selected indexes survive. The
// order of the lists is part of the data, because texts store the index: for hAlign 0 is Left, 1
// Middle and 2 Right.
void QTextOptions::retranslate()
{
    setWindowTitle(tr("Font"));
    fontLabel->setText(tr("Font"));
    heightLabel->setText(tr("Height"));
    cbBold->setText(tr("Bold"));
    cbForceUpperCase->setText(tr("Upper Case"));
    cbForceUpperCase->setToolTip(tr("Force text to be upper case"));
    cbWeld->setText(tr("Welded"));
    cbWeld->setToolTip(tr("Automatically weld resulting text if the shapes overlap"));
    cbItalic->setText(tr("Italic"));
    cbDistort->setText(tr("Distort"));
    cbDistort->setToolTip(tr("Enable this to distort the letters slightly when bending text"));
    cbRTL->setText(tr("Right-to-Left"));
    cbRTL->setToolTip(tr("Render text Right-to-Left, such as for Hebrew or Arabic"));
    hSpaceLabel->setText(tr("HSpace"));
    sbLetterSpacing->setToolTip(tr("Space to add or remove between characters"));
    alignXLabel->setText(tr("Align X"));
    const QStringList h = {tr("Left"), tr("Middle"), tr("Right")};
    const QStringList v = {tr("Top"), tr("Middle"), tr("Bottom")};
    const QStringList types = {tr("Normal"), tr("Date/Time"), tr("Merge/CSV"), tr("Serial Number"), tr("Cut Setting")};
    for (int i = 0; i < 3; ++i) {
        cbHAlign->setItemText(i, h.at(i));
        cbVAlign->setItemText(i, v.at(i));
    }
    for (int i = 0; i < types.size(); ++i)
        cbEvalType->setItemText(i, types.at(i));
    cbEvalType->setToolTip(tr("Text type for variable text serial numbers, dates, or CSV merge feature"));
    vSpaceLabel->setText(tr("VSpace"));
    sbLineSpacing->setToolTip(tr("Space to add or remove between lines"));
    alignYLabel->setText(tr("Align Y"));
    lblVariableOffset->setText(tr("Offset"));
    sbVariableOffset->setToolTip(tr("Variable text offset used to increase the serial number for this entry, \n"
                                    " or in CSV/Merge to look up text from a different row of the file"));
}

// Returns a new text with the bar's values but no string set; the caller takes the pointer over.
// It is not added to the bound texts.
TextShape *QTextOptions::createTextShape()
{
    auto *text = new TextShape;
    if (GlobalPrefs && GlobalPrefs->enableRTL) {
        const QInputMethod *im = QGuiApplication::inputMethod();
        // With right-to-left enabled, the keyboard's language decides and overwrites the bar's
        // value: a Hebrew input locale gives true, an English one false.
        rightToLeft = im && im->locale().textDirection() == Qt::RightToLeft;
    }
    text->font = font;
    text->height = height;
    text->letterSpacing = letterSpacing;
    text->lineSpacing = lineSpacing;
    text->hAlign = hAlign;
    text->vAlign = vAlign;
    text->bold = bold;
    text->italic = italic;
    text->weld = weld;
    text->bendDistort = distort;
    text->rightToLeft = rightToLeft;
    text->forceUpperCase = upperCase;
    text->variableOffset = variableOffset;
    // A new text starts as Normal, whatever type the bar shows, though it does take the bar's
    // offset.
    text->evalType = 0;
    return text;
}

// Fills only the members. The controls show the old values until refreshControls runs.
void QTextOptions::copyFrom(const TextShape *t)
{
    font = withKerning(t->font);
    height = t->height;
    letterSpacing = t->letterSpacing;
    lineSpacing = t->lineSpacing;
    hAlign = t->hAlign;
    vAlign = t->vAlign;
    evalType = t->evalType;
    bold = t->bold;
    italic = t->italic;
    weld = t->weld;
    distort = t->bendDistort;
    rightToLeft = t->rightToLeft;
    upperCase = t->forceUpperCase;
    variableOffset = t->variableOffset;
}

void QTextOptions::setTextShape(TextShape *shape, bool undoable_)
{
    // Type 3 is what this class casts to TextShape. A text that has a backupOutline is treated
    // like null.
    if (shape && (shape->type() != 3 || shape->backupOutline))
        shape = nullptr;
    targets.clear();
    undoable = undoable_;
    if (!shape) {
        // The members keep the last text's values here, so the next new text takes after it.
        setEnabled(false);
        return;
    }
    targets.append(shape);
    setEnabled(true);
    copyFrom(shape);
    refreshControls();
}

// Shapes that are null or not texts are dropped. With fewer than two left, the single-text path
// takes over, and value(0) hands it null when the list is empty. With more, the bar shows the
// first text's values but edits go to all: heights of 10 and 20 show as 10.
void QTextOptions::setTextShapes(const QVector<::Shape *> &shapes)
{
    QVector<TextShape *> texts;
    for (::Shape *s : shapes)
        if (s && s->type() == 3)
            texts.append(static_cast<TextShape *>(s));
    if (texts.size() < 2) {
        setTextShape(texts.value(0), true);
        return;
    }
    targets = texts;
    setEnabled(true);
    undoable = true;
    copyFrom(texts.first());
    refreshControls();
}

void QTextOptions::setTextShapes(const QVector<TextShape *> &texts)
{
    // Copying into a list of base pointers picks the other overload, so the same filtering and
    // counting apply.
    setTextShapes(QVector<::Shape *>(texts.cbegin(), texts.cend()));
}

void QTextOptions::setFontByName(const QString &name)
{
    fcFont->setCurrentFont(name);
    font = withKerning(fcFont->currentFont);
}

void QTextOptions::refreshControls()
{
    // Without this flag, showing a value would run its slot and write the first text's value into
    // all the others.
    updating = true;
    fcFont->setCurrentFont(font);
    sbHeight->setValueInUnits(height, QNumEntry::Units_Millimetres);
    sbLetterSpacing->setValue(letterSpacing);
    sbLineSpacing->setValue(lineSpacing);
    cbHAlign->setCurrentIndex(hAlign);
    cbVAlign->setCurrentIndex(vAlign);
    cbEvalType->setCurrentIndex(evalType);
    cbBold->setChecked(bold);
    cbItalic->setChecked(italic);
    cbWeld->setChecked(weld);
    cbDistort->setChecked(distort);
    cbRTL->setChecked(rightToLeft);
    cbForceUpperCase->setChecked(upperCase);
    sbVariableOffset->setValue(variableOffset);

    // One locked text is enough to disable the controls for the whole selection, and one text on a
    // path is enough to disable line spacing.
    bool locked = false;
    bool onPath = false;
    for (const TextShape *t : qAsConst(targets)) {
        locked = locked || t->testUser(::Shape::locked);
        onPath = onPath || t->pathLink;
    }
    const QList<QWidget *> controls = {fcFont, sbHeight, sbLetterSpacing, sbLineSpacing, cbBold, cbItalic,
                                       cbForceUpperCase, cbWeld, cbDistort, cbRTL, cbHAlign, cbVAlign,
                                       cbEvalType, sbVariableOffset, lblVariableOffset};
    for (QWidget *w : controls)
        w->setEnabled(!locked);
    // These exceptions must stay behind the lock test, since setEnabled(true) would otherwise open
    // a control of a locked text again. Bold depends on the last text's font alone.
    if (!locked) {
        sbLineSpacing->setEnabled(!onPath);
        cbBold->setEnabled(targets.isEmpty() || !targets.last()->font.isShx());
    }
    // Read again on each refresh, so a changed preference shows without building the bar anew.
    cbRTL->setVisible(GlobalPrefs && GlobalPrefs->enableRTL);
    updating = false;
}

// Only the display changes: the height member stays in millimetres, and the refresh shows it again
// in the new unit, so 25.4 mm reads as 1 inch.
void QTextOptions::updateUnits()
{
    const bool inches = DisplayUnitsIndex >= 2 && DisplayUnitsIndex <= 5;
    sbHeight->setUnits(inches ? QNumEntry::Units_Inches : QNumEntry::Units_Millimetres);
    refreshControls();
}

// Needed after fields are assigned directly, because plain assignment does not tell a text that
// its layout is out of date. The events follow the loop, so many texts cause one repaint request.
void QTextOptions::refreshShapes()
{
    if (targets.isEmpty())
        return;
    for (TextShape *t : qAsConst(targets)) {
        t->invalidate();
        t->stateFlags |= TextLayoutStale;
        t->markChanged();
        t->notifyOwnerArray();
    }
    SendLaserEvent(LE_Repaint);
    SendLaserEvent(LE_SelectionGeometryChanged);
}

// The hidden controls still carry values: binding a text loads its type and offset as before.
void QTextOptions::hideVariableTextControls(bool hide)
{
    cbEvalType->setHidden(hide);
    lblVariableOffset->setHidden(hide);
    sbVariableOffset->setHidden(hide);
}

// The type of value selects the argument for writeTextField: float, bool, or otherwise int. It
// must therefore match the code, as a height passed as an int would be written as 0. The slots
// store the value in the bar's member before they call this.
template <typename T>
void QTextOptions::applyValue(T value, int code)
{
    if (targets.isEmpty())
        return;
    if (undoable) {
        // The command receives all the texts with the value and its code; nothing is written or
        // refreshed directly on this path.
        GlobalUndoManager.addUndo(new UndoChangeTextProperty(QList<TextShape *>(targets.cbegin(), targets.cend()), value, code));
        return;
    }
    for (TextShape *t : qAsConst(targets)) {
        if constexpr (std::is_same_v<T, float>)
            writeTextField(t, code, value, 0, false);
        else if constexpr (std::is_same_v<T, bool>)
            writeTextField(t, code, 0.0f, 0, value);
        else
            writeTextField(t, code, 0.0f, value, false);
    }
    refreshShapes();
}

namespace {

// A number box's value goes to the texts only when it is new, or confirmed with Enter while the
// box keeps the focus, and then only when some bound text differs.
bool numberChanged(QNumEntry *box, float value, float &stored, const QVector<TextShape *> &targets, int code)
{
    // Leaving the box unchanged ends here. Enter goes on even with the same value, which lets a
    // mixed selection be made equal: with heights 10 and 20 the box shows 10, and Enter finds the
    // 20 and returns true.
    if (value == stored && !box->hasFocus())
        return false;
    // Stored before the texts are compared, so the bar keeps the value even when no text needs it.
    stored = value;
    for (const TextShape *t : targets)
        if (floatField(t, code) != value)
            return true;
    return false;
}

} // namespace

void QTextOptions::on_sbHeight_editingFinished()
{
    if (updating)
        return;
    // Read in millimetres whatever unit is displayed, to match the height member and the texts: an
    // entry of 1 inch gives 25.4.
    const float v = sbHeight->valueInUnits(QNumEntry::Units_Millimetres);
    if (numberChanged(sbHeight, v, height, targets, UndoChangeTextProperty::Code_Height))
        applyValue(v, UndoChangeTextProperty::Code_Height);
}

void QTextOptions::on_sbLetterSpacing_editingFinished()
{
    if (updating)
        return;
    // Spacing has no unit, so the number goes to the texts as it stands, and display units do not
    // affect it.
    const float v = sbLetterSpacing->value();
    if (numberChanged(sbLetterSpacing, v, letterSpacing, targets, UndoChangeTextProperty::Code_LetterSpacing))
        applyValue(v, UndoChangeTextProperty::Code_LetterSpacing);
}

void QTextOptions::on_sbLineSpacing_editingFinished()
{
    if (updating)
        return;
    const float v = sbLineSpacing->value();
    if (numberChanged(sbLineSpacing, v, lineSpacing, targets, UndoChangeTextProperty::Code_LineSpacing))
        applyValue(v, UndoChangeTextProperty::Code_LineSpacing);
}

void QTextOptions::on_cbHAlign_currentIndexChanged(int index)
{
    if (updating)
        return;
    // The entry's index is itself the stored alignment, so no translation is needed.
    hAlign = index;
    applyValue(index, UndoChangeTextProperty::Code_HAlign);
}

void QTextOptions::on_cbVAlign_currentIndexChanged(int index)
{
    if (updating)
        return;
    vAlign = index;
    applyValue(index, UndoChangeTextProperty::Code_VAlign);
}

void QTextOptions::on_cbEvalType_currentIndexChanged(int index)
{
    if (updating)
        return;
    // Stored for display and for the bound texts only; createTextShape does not use it.
    evalType = index;
    applyValue(index, UndoChangeTextProperty::Code_EvalType);
}

// Runs on each change of value and not just at the end of an edit. QSpinBox reports typing as it
// goes, so entering 12 applies 1 and then 12.
void QTextOptions::on_sbVariableOffset_valueChanged(int arg1)
{
    if (updating)
        return;
    variableOffset = arg1;
    applyValue(arg1, UndoChangeTextProperty::Code_VariableOffset);
}

// Qt sends clicked for a user's action but not for setChecked, so refreshControls does not reach
// the check box slots even apart from the updating flag.
void QTextOptions::on_cbBold_clicked(bool checked)
{
    if (updating)
        return;
    bold = checked;
    applyValue(checked, UndoChangeTextProperty::Code_Bold);
}

void QTextOptions::on_cbItalic_clicked(bool checked)
{
    if (updating)
        return;
    italic = checked;
    applyValue(checked, UndoChangeTextProperty::Code_Italic);
}

void QTextOptions::on_cbWeld_clicked(bool checked)
{
    if (updating)
        return;
    weld = checked;
    applyValue(checked, UndoChangeTextProperty::Code_Weld);
}

void QTextOptions::on_cbDistort_clicked(bool checked)
{
    if (updating)
        return;
    // The bar's distort is the text's bendDistort; copyFrom and createTextShape map the two the
    // same way.
    distort = checked;
    applyValue(checked, UndoChangeTextProperty::Code_BendDistort);
}

void QTextOptions::on_cbRTL_clicked(bool checked)
{
    if (updating)
        return;
    // Holds for the bound texts. With right-to-left enabled, createTextShape replaces it from the
    // keyboard's language.
    rightToLeft = checked;
    applyValue(checked, UndoChangeTextProperty::Code_RightToLeft);
}

void QTextOptions::on_cbForceUpperCase_clicked(bool checked)
{
    if (updating)
        return;
    upperCase = checked;
    applyValue(checked, UndoChangeTextProperty::Code_ForceUpperCase);
}

// Keeps the order of the bound texts. An empty result tells the font slots that there is nothing
// to change, which spares an undo step without effect.
QList<TextShape *> QTextOptions::textsWithOtherFont(const ZTFont &f) const
{
    QList<TextShape *> out;
    for (TextShape *t : targets)
        if (!sameFontOf(t->font, f))
            out.append(t);
    return out;
}

void QTextOptions::onCurrentFontChanged(ZTFont f)
{
    if (updating || f.name.isEmpty())
        return;
    // The font comes from the box; the signal's argument only serves to reject an empty name.
    const ZTFont chosen = withKerning(fcFont->currentFont);
    const QList<TextShape *> changed = textsWithOtherFont(chosen);
    // Stored before the early return, so the bar takes the choice even if no bound text differs.
    font = chosen;
    if (changed.isEmpty())
        return;
    if (undoable) {
        GlobalUndoManager.addUndo(new UndoChangeTextProperty(changed, font));
    } else {
        for (TextShape *t : qAsConst(targets))
            t->font = font;
        refreshShapes();
    }
    // The new font can change whether Bold is available, so the controls are worked out again.
    refreshControls();
}

void QTextOptions::on_fcFont_highlighted(const QString &arg1)
{
    if (updating || arg1.isEmpty())
        return;
    const ZTFont candidate = withKerning(fcFont->highlightedFont);
    if (candidate.name.isEmpty())
        return;
    const QList<TextShape *> changed = textsWithOtherFont(candidate);
    if (changed.isEmpty())
        return;
    font = candidate;
    // While the popup is open even an undoable bar writes directly, so moving through the list
    // does not add an undo step for each font. With the popup closed, a highlighted font counts as
    // a choice and goes to the undo manager.
    if (undoable && !popupOpen) {
        GlobalUndoManager.addUndo(new UndoChangeTextProperty(changed, font));
        return;
    }
    for (TextShape *t : qAsConst(targets))
        t->font = font;
    refreshShapes();
}

void QTextOptions::on_fcFont_popupStateChanged(bool shown)
{
    // Acts only when the state really changes. A second report of an open popup would otherwise
    // save the previewed fonts as the ones to restore.
    if (!popupOpen && shown) {
        // Fonts are browsed in the quick layout, which skips welding.
        quickPreviewBefore = canvasEditActive;
        canvasEditActive = true;
        savedFonts.clear();
        for (const TextShape *t : qAsConst(targets))
            savedFonts.append(t->font);
    } else if (popupOpen && !shown) {
        // Reset before refreshShapes, so the redraw it asks for no longer uses the quick layout.
        canvasEditActive = quickPreviewBefore;
        // Saved fonts match texts by position: with fonts A and B saved and C previewed on both,
        // closing gives A and B back. The double bound keeps the index valid if the number of
        // bound texts changed meanwhile. A font actually chosen is applied by
        // onCurrentFontChanged, not here.
        for (int i = 0; i < savedFonts.size() && i < targets.size(); ++i)
            targets[i]->font = savedFonts.at(i);
        // With no text bound there is nothing to put back: the bar keeps its own font.
        if (!savedFonts.isEmpty())
            font = withKerning(savedFonts.first());
        refreshShapes();
        SendLaserEvent(LE_FocusCanvas);
    }
    // Set last, because the branches above compare it with the new state.
    popupOpen = shown;
}
