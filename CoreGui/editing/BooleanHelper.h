#pragma once

#include <QDialog>
#include <QVector>

#include <functional>
#include <memory>

class Prefs;
class QPushButton;
class Shape;
class ShapeList;
class UndoManager;

namespace Ui {
class BooleanHelper;
}

// Combines the first two selected shapes, A and B, by union, intersection, A - B or B - A,
// each performed at once through the window's boolean command; the next choice first takes the
// previous result back through the undo history. OK keeps the result on show, Cancel restores
// A and B and their selection.
class BooleanHelper : public QDialog
{
    Q_OBJECT

public:
    enum Mode { Mode_None = 0, Mode_Union = 1, Mode_Intersection = 2, Mode_AMinusB = 3, Mode_BMinusA = 4 };

    struct Context
    {
        UndoManager *undo = nullptr;
        // The window's selection list: the command works on its first two entries, so the
        // dialog puts A and B there in the order each operation needs.
        ShapeList *selection = nullptr;
        // The window position and the help site's address; may be null.
        Prefs *prefs = nullptr;
        // The window's boolean command: mode 0 difference, 1 intersection, 2 union; true when
        // it recorded a result.
        std::function<bool(int mode)> applyBoolean;
    };

    // Resting on a button previews it only while A and B together have fewer primitives.
    static constexpr int PreviewPrimitiveLimit = 1500;

    explicit BooleanHelper(Context context, QWidget *parent = nullptr);
    ~BooleanHelper() override;

    int mode() const { return m_mode; }
    bool applied() const { return m_applied; }
    bool previewsAllowed() const { return m_previewsAllowed; }
    // The help page F1 opens, below the documentation site.
    static QString helpPage();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void doUnion();
    void doUnion_hover();
    void doIntersection();
    void doIntersection_hover();
    void doDifference1();
    void doDifference1_hover();
    void doDifference2();
    void doDifference2_hover();
    void doReset();
    void doReset_hover();
    void on_BooleanHelper_rejected();
    void on_BooleanHelper_finished(int result);

private:
    void perform(int mode, int booleanMode, const QVector<Shape *> &operands);
    void takeBack();
    void showChecks();
    QPushButton *buttonFor(int mode) const;

    std::unique_ptr<Ui::BooleanHelper> ui;
    Context m_context;
    bool m_applied = false;
    bool m_previewsAllowed = false;
    int m_mode = Mode_None;
    bool m_firstShow = true;
    QVector<Shape *> m_savedSelection;
    QVector<Shape *> m_swappedSelection;
};
