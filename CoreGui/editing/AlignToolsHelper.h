#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class ShapeList;
class UndoManager;

namespace Ui {
class AlignToolsHelper;
}

// The seven alignment commands as large buttons. Resting on a button or pressing it runs its
// command on the selection at once; the next one first takes that step back through the undo
// history. OK keeps the alignment on show, Cancel takes it back.
class AlignToolsHelper : public QDialog
{
    Q_OBJECT

public:
    enum Mode {
        Mode_None = 0,
        Mode_Left = 1,
        Mode_Right = 2,
        Mode_Top = 3,
        Mode_Bottom = 4,
        Mode_Centers = 5,
        Mode_VerticalCenters = 6,
        Mode_HorizontalCenters = 7,
    };

    struct Context
    {
        UndoManager *undo = nullptr;
        // The buttons stay disabled unless it holds two shapes or more; may be null.
        const ShapeList *selection = nullptr;
        // Runs the window's align command of that mode on the selection.
        std::function<void(int mode)> align;
    };

    explicit AlignToolsHelper(Context context, QWidget *parent = nullptr);
    ~AlignToolsHelper() override;

    int lastMode() const { return m_lastMode; }
    bool applied() const { return m_applied; }

private slots:
    void doAlignTop();
    void doAlignBottom();
    void doAlignLeft();
    void doAlignRight();
    void doAlignCenter();
    void doAlignHCenter();
    void doAlignVCenter();
    void on_AlignToolsHelper_rejected();

private:
    void tryAlignment(int mode);

    std::unique_ptr<Ui::AlignToolsHelper> ui;
    Context m_context;
    bool m_applied = false;
    int m_lastMode = Mode_None;
};
