#pragma once

#include "Alignment.h"

#include <QFrame>

class QGroupBox;
class QRadioButton;

// Selector of the job or edit origin among the nine anchor points of a box: a 3 x 3 grid of
// radio buttons, horizontal index 0 left to 2 right, vertical 0 top to 2 bottom.
class OriginWidget : public QFrame
{
    Q_OBJECT
public:
    explicit OriginWidget(QWidget *parent = nullptr);

    // Shows the pair without emitting originChanged; a pair off the grid is kept, no button moves.
    void setOrigin(int h, int v);
    void origin(int &h, int &v) const;

    // The tool-bar form: no title and no frame.
    void setCompactMode();
    bool isCompact() const { return m_compact; }
    bool hidesTitle() const { return m_hideTitle; }
    QGroupBox *groupBox() const { return m_group; }

    void retranslate();

signals:
    void originChanged(ALIGN_H AlignH, ALIGN_V AlignV);

public slots:
    void on_rb_UL_clicked();
    void on_rb_UM_clicked();
    void on_rb_UR_clicked();
    void on_rb_ML_clicked();
    void on_rb_MM_clicked();
    void on_rb_MR_clicked();
    void on_rb_BL_clicked();
    void on_rb_BM_clicked();
    void on_rb_BR_clicked();

private:
    void choose(int h, int v);
    void emitOriginChanged();
    void applyCompact();

    int m_h = 0;
    int m_v = 2;
    bool m_compact = false;
    bool m_hideTitle = false;
    QGroupBox *m_group = nullptr;
    QRadioButton *m_buttons[3][3] = {}; // [v][h]
};
