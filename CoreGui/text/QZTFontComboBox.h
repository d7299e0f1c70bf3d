#pragma once

#include "ZTFont.h"

#include <QComboBox>
#include <QMetaType>
#include <QVector>

class QMenu;

// The font chooser: favourite, recent and all usable fonts of the font registry under section
// headers. It reports the chosen font as a whole ZTFont, keeps the font under the mouse while
// the list is browsed, and manages favourites, hidden fonts and the listed kinds from its menu.
class QZTFontComboBox : public QComboBox
{
    Q_OBJECT
public:
    // Row flags under Qt::UserRole: a font row carries its kind, a header row Row_Header.
    enum RowFlag { Row_Shx = 2, Row_Header = 8, Row_Hidden = 0x80 };
    enum { FlagsRole = Qt::UserRole, NameRole = Qt::UserRole + 1 };

    explicit QZTFontComboBox(QWidget *parent = nullptr);

    // Whether the preferences hide that font.
    static bool isHiddenFont(const ZTFont &font);

    void showPopup() override;
    void hidePopup() override;

    // The context menu of the current row; the caller owns it.
    QMenu *createContextMenu();

    // The chosen font; at first the widget's own font as a system font.
    ZTFont currentFont;
    // The font of the row last highlighted; follows currentFont.
    ZTFont highlightedFont;
    QVector<int> headerRows;
    int lastIndex = -1;
    // -1 after Up or a wheel step up, +1 after Down or a step down, else 0.
    int navDirection = 0;
    // The value last given to setFontFilters; the list does not depend on it.
    int fontFilters = 0;

public slots:
    void setCurrentFont(const ZTFont &font);
    // Selects the registry's font of that name (any letter case); nothing when it is unknown.
    void setCurrentFont(const QString &basename);
    void setFontFilters(int filters);
    void _q_updateModel();
    void onCurrentIndexChanged(int index);
    void onHighlighted(int index);
    void onAddFavorite();
    void onRemoveFavorite();
    void onAddHidden();
    void onRemoveHidden();
    void onShowTTF(bool state);
    void onShowSHX(bool state);
    void onShowHidden(bool state);

signals:
    void popupStateChanged(bool shown);
    void currentZTFontChanged(ZTFont f);

protected:
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // The registry font of a row; a header or an unknown name gives a default font.
    ZTFont rowFont(int row) const;
    bool isHeaderRow(int row) const { return headerRows.contains(row); }
    // The current row as a preference list entry; false for a header or a row without a name.
    bool currentEntry(int &flags, QString &name) const;
    void appendHeader(const QString &text);
    void appendFont(const ZTFont &font, bool withFamilyTip);

    int updateDepth = 0;
    bool constructing = true;
};

Q_DECLARE_METATYPE(ZTFont)
