#pragma once

#include "Alignment.h"

#include <QWidget>

class QGroupBox;

// Selector of the job or edit origin among the nine anchor points of a box.
class OriginWidget : public QWidget
{
    Q_OBJECT
public:
    explicit OriginWidget(QWidget *parent = nullptr);

    // The tool-bar form: no title and no frame.
    void setCompactMode();
    bool isCompact() const { return m_compact; }
    bool hidesTitle() const { return m_hideTitle; }
    QGroupBox *groupBox() const { return m_group; }

    void retranslate();

signals:
    void originChanged(ALIGN_H h, ALIGN_V v);

private:
    bool m_compact = false;
    bool m_hideTitle = false;
    QGroupBox *m_group = nullptr;
};
