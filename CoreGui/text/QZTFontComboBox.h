#pragma once

#include "ZTFont.h"

#include <QComboBox>
#include <QMetaType>
#include <QVector>

// The font family chooser: lists the usable fonts of the font registry and reports the chosen
// one as a whole ZTFont.
class QZTFontComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit QZTFontComboBox(QWidget *parent = nullptr);

    // The chosen font; at first the widget's own font as a system font.
    ZTFont currentFont;
    // The value last given to setFontFilters; the list does not depend on it.
    int fontFilters = 0;

public slots:
    void setCurrentFont(const ZTFont &font);
    // Selects the registry's font of that name (any letter case); nothing when it is unknown.
    void setCurrentFont(const QString &basename);
    void setFontFilters(int filters);
    void _q_updateModel();

signals:
    void currentZTFontChanged(ZTFont f);

private slots:
    void onCurrentIndexChanged(int index);

private:
    int rowOf(const ZTFont &font) const;

    QVector<ZTFont> m_rows;
    int updateDepth = 0;
};

Q_DECLARE_METATYPE(ZTFont)
