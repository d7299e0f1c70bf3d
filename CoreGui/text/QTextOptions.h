#pragma once

#include "ZTFont.h"

#include <QFrame>
#include <QVector>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QNumEntry;
class QSpinBox;
class QZTFontComboBox;
class Shape;
class TextShape;

// The text options bar: the values new texts start from, shown for the bound texts and applied
// to them on every change, as undo steps when the binding is undoable and directly otherwise.
// While the font popup is open the font under the mouse is previewed on the bound texts.
class QTextOptions : public QFrame
{
    Q_OBJECT
public:
    explicit QTextOptions(QWidget *parent = nullptr);
    ~QTextOptions() override;

    // A new text with the bar's values, evaluation type always normal; the caller owns it.
    TextShape *createTextShape();
    // Binds one text, or none (a text that keeps a backup outline counts as none).
    void setTextShape(TextShape *shape, bool undoable);
    // Binds the texts among a selection.
    void setTextShapes(const QVector<::Shape *> &shapes);
    void setTextShapes(const QVector<TextShape *> &texts);
    // Selects a font by registry name, without touching bound texts.
    void setFontByName(const QString &name);
    void refreshControls();
    void updateUnits();
    void refreshShapes();
    void hideVariableTextControls(bool hide);
    void retranslate();

    const QVector<TextShape *> &selectedTexts() const { return targets; }
    TextShape *textShape() const { return targets.size() == 1 ? targets.first() : nullptr; }
    bool textShapeExists() const { return undoable && textShape(); }

    // The current values; height in millimetres.
    ZTFont font;
    float height = 25.0f;
    float letterSpacing = 0.0f;
    float lineSpacing = 0.0f;
    int hAlign = 1;
    int vAlign = 1;
    int evalType = 0;
    bool bold = false;
    bool italic = false;
    bool weld = true;
    bool distort = false;
    bool rightToLeft = false;
    bool upperCase = false;
    int variableOffset = 0;

    QZTFontComboBox *fcFont = nullptr;
    QNumEntry *sbHeight = nullptr;
    QNumEntry *sbLetterSpacing = nullptr;
    QNumEntry *sbLineSpacing = nullptr;
    QCheckBox *cbBold = nullptr;
    QCheckBox *cbItalic = nullptr;
    QCheckBox *cbForceUpperCase = nullptr;
    QCheckBox *cbWeld = nullptr;
    QCheckBox *cbDistort = nullptr;
    QCheckBox *cbRTL = nullptr;
    QComboBox *cbHAlign = nullptr;
    QComboBox *cbVAlign = nullptr;
    QComboBox *cbEvalType = nullptr;
    QLabel *lblVariableOffset = nullptr;
    QSpinBox *sbVariableOffset = nullptr;

public slots:
    void on_sbHeight_editingFinished();
    void on_sbLetterSpacing_editingFinished();
    void on_sbLineSpacing_editingFinished();
    void on_cbHAlign_currentIndexChanged(int index);
    void on_cbVAlign_currentIndexChanged(int index);
    void on_fcFont_highlighted(const QString &arg1);
    void on_cbBold_clicked(bool checked);
    void on_cbItalic_clicked(bool checked);
    void on_cbWeld_clicked(bool checked);
    void on_cbDistort_clicked(bool checked);
    void on_cbRTL_clicked(bool checked);
    void on_cbEvalType_currentIndexChanged(int index);
    void on_sbVariableOffset_valueChanged(int arg1);
    void on_fcFont_popupStateChanged(bool shown);
    void on_cbForceUpperCase_clicked(bool checked);
    void onCurrentFontChanged(ZTFont f);

private:
    void buildForm();
    void copyFrom(const TextShape *text);
    // A value of a property code (float, int or bool as the code takes): an undo step, or the
    // field of every bound text written directly.
    template <typename T>
    void applyValue(T value, int code);
    // The bound texts whose font differs from f in kind or name.
    QList<TextShape *> textsWithOtherFont(const ZTFont &f) const;

    bool updating = false;
    QVector<TextShape *> targets;
    bool undoable = false;
    QVector<ZTFont> savedFonts;
    bool popupOpen = false;
    bool quickPreviewBefore = false;
    QLabel *fontLabel = nullptr;
    QLabel *heightLabel = nullptr;
    QLabel *hSpaceLabel = nullptr;
    QLabel *vSpaceLabel = nullptr;
    QLabel *alignXLabel = nullptr;
    QLabel *alignYLabel = nullptr;
};
