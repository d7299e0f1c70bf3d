#pragma once

#include <QAbstractItemDelegate>
#include <QFontDatabase>
#include <QIcon>

// Paints a row of the font chooser: the kind's icon, the name (a system font's in its own
// typeface) and a sample of its script; headers on the dark colour, hidden fonts in dark red.
class QZTFontFamilyDelegate : public QAbstractItemDelegate
{
    Q_OBJECT
public:
    explicit QZTFontFamilyDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    QIcon truetype;
    QIcon bitmap;
    QIcon shx;
    QIcon header;
    QFontDatabase::WritingSystem writingSystem = QFontDatabase::Any;
};
