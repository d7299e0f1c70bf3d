/*
 * Paints the rows of the font list from the flags and names that QZTFontComboBox stores in its
 * items. paint picks a font for the name and one for the script sample, then draws background,
 * icon, name and sample from the leading edge onward, narrowing one rectangle as it goes.
 * sampleSystem decides which script, if any, the sample shows. paint and sizeHint both start from
 * rowBaseFont, so the measured height belongs to the enlarged text.
 */
#include "QZTFontFamilyDelegate.h"

#include "FontRegistry.h"
#include "QZTFontComboBox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QStyle>

namespace {

// Rows are drawn half as large again as the list's own font.
QFont rowBaseFont(const QStyleOptionViewItem &option)
{
    QFont font = option.font;
    // QFontInfo reports a point size even for a font set in pixels, where QFont itself gives -1.
    // The division is in whole numbers: 10 becomes 15 and 9 becomes 13.
    font.setPointSize(QFontInfo(font).pointSize() * 3 / 2);
    return font;
}

// The script a family is meant for, chosen as the font combo box of the toolkit does.
QFontDatabase::WritingSystem sampleSystem(const QFont &font)
{
    const QFontDatabase db;
    QList<QFontDatabase::WritingSystem> systems = db.writingSystems(font.family());
    systems.removeAll(QFontDatabase::Vietnamese);
    const bool hasLatin = systems.removeAll(QFontDatabase::Latin) > 0;
    // A family that covers just Latin or Vietnamese gets no sample, since its name already shows
    // the letters.
    if (systems.isEmpty())
        return QFontDatabase::Any;

    const QStringList languages = QLocale::system().uiLanguages();
    const QLocale locale = languages.isEmpty() ? QLocale::system() : QLocale(languages.first());
    QFontDatabase::WritingSystem local = QFontDatabase::Any;
    switch (locale.script()) {
    case QLocale::SimplifiedHanScript: local = QFontDatabase::SimplifiedChinese; break;
    case QLocale::TraditionalHanScript: local = QFontDatabase::TraditionalChinese; break;
    case QLocale::CyrillicScript: local = QFontDatabase::Cyrillic; break;
    case QLocale::GreekScript: local = QFontDatabase::Greek; break;
    case QLocale::ArabicScript: local = QFontDatabase::Arabic; break;
    case QLocale::HebrewScript: local = QFontDatabase::Hebrew; break;
    case QLocale::JapaneseScript: local = QFontDatabase::Japanese; break;
    case QLocale::KoreanScript: local = QFontDatabase::Korean; break;
    case QLocale::ThaiScript: local = QFontDatabase::Thai; break;
    default: break;
    }
    // The script of the user's interface language comes first when the family supports it; either
    // Chinese script stands in for the other.
    if (local != QFontDatabase::Any && systems.contains(local))
        return local;
    if (local == QFontDatabase::TraditionalChinese && systems.contains(QFontDatabase::SimplifiedChinese))
        return QFontDatabase::SimplifiedChinese;
    if (local == QFontDatabase::SimplifiedChinese && systems.contains(QFontDatabase::TraditionalChinese))
        return QFontDatabase::TraditionalChinese;

    const QFontDatabase::WritingSystem last = systems.last();
    const int n = systems.size();
    // These tests rely on the numeric order of Qt's enumeration. Latin with Thai leaves one system
    // beyond Cyrillic, so Thai is sampled. Latin, Greek and Cyrillic leave two with Cyrillic last,
    // which meets no test, so no sample is drawn. A family without Latin always gives its last
    // system.
    if (!hasLatin || (n == 1 && last > QFontDatabase::Cyrillic)
        || (n <= 2 && last > QFontDatabase::Armenian && last < QFontDatabase::Vietnamese)
        || (n <= 5 && last >= QFontDatabase::SimplifiedChinese && last <= QFontDatabase::Korean))
        return last;
    return QFontDatabase::Any;
}

} // namespace

QZTFontFamilyDelegate::QZTFontFamilyDelegate(QObject *parent)
    : QAbstractItemDelegate(parent),
      truetype(QStringLiteral(":/qt-project.org/styles/commonstyle/images/fonttruetype-16.png")),
      bitmap(QStringLiteral(":/qt-project.org/styles/commonstyle/images/fontbitmap-16.png")),
      shx(QStringLiteral(":/res/icons/shx-16.png")),
      header(QStringLiteral(":/res/icons/menu-header-16.png"))
{
}

void QZTFontFamilyDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    const int flags = index.data(QZTFontComboBox::FlagsRole).toInt();
    const QString name = index.data(QZTFontComboBox::NameRole).toString();
    const bool isHeader = flags & QZTFontComboBox::Row_Header;
    const bool isShx = flags & QZTFontComboBox::Row_Shx;

    QFont font = rowBaseFont(option);
    QFont sampleFont = font;
    const FontRegistry &registry = FontRegistry::instance();
    // From 2000 rows on, system fonts are drawn in the list's own typeface, which spares loading
    // each family while scrolling.
    const bool fewRows = index.model() && index.model()->rowCount() < 2000;
    if ((flags == 0 || flags == QZTFontComboBox::Row_Hidden) && fewRows && registry.hasSystemFont(name))
        sampleFont.setFamily(registry.systemFont(name).family);
    const QFontDatabase::WritingSystem found = sampleSystem(sampleFont);
    // The name takes its own typeface only if that family can write Latin; otherwise it stays in
    // the list's font and remains readable, while the sample still uses the family.
    if (!isShx && !isHeader && QFontDatabase().writingSystems(sampleFont.family()).contains(QFontDatabase::Latin))
        font = sampleFont;

    painter->save();
    // The order sets the precedence: a header keeps its dark bar even when selected, and the
    // selection colours win over the dark red of a hidden font.
    if (isHeader) {
        painter->fillRect(option.rect, option.palette.dark());
        painter->setPen(QPen(option.palette.light(), 0));
    } else if (option.state & QStyle::State_Selected) {
        painter->fillRect(option.rect, option.palette.highlight());
        painter->setPen(QPen(option.palette.highlightedText(), 0));
    } else if (flags & QZTFontComboBox::Row_Hidden) {
        painter->fillRect(option.rect, option.palette.button());
        painter->setPen(QPen(Qt::darkRed, 1));
    }

    const QIcon &icon = isHeader ? header
                        : isShx  ? shx
                                 : (QFontDatabase().isSmoothlyScalable(text) ? truetype : bitmap);
    const QSize actual = icon.actualSize(option.rect.size());
    const bool rtl = option.direction == Qt::RightToLeft;
    icon.paint(painter, option.rect, Qt::AlignLeft | Qt::AlignVCenter);
    QRect r = option.rect;
    // Text begins 4 pixels past the icon: with an icon 16 wide in a row starting at 0, at 20. In
    // right-to-left rows the space is taken from the right edge.
    if (rtl)
        r.setRight(r.right() - actual.width() - 4);
    else
        r.setLeft(r.left() + actual.width() + 4);

    painter->setFont(font);
    const int single = Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine;
    if (isHeader || isShx) {
        painter->drawText(r, single, text);
        // This early return skips the sample and needs its own restore to balance the save above.
        painter->restore();
        return;
    }
    const QFontMetrics metrics(font);
    if (metrics.ascent() > r.height()) {
        // For a typeface taller than the row the baseline is placed from the real outline of the
        // text. In a row at 0 of height 20 with text 12 high, it lies at 16, leaving 4 above and
        // below.
        const int y = int(r.top() + (metrics.tightBoundingRect(text).height() + r.height()) * 0.5);
        painter->drawText(QPoint(r.left(), y), text);
    } else {
        painter->drawText(r, single, text);
    }

    // A writing system set on the delegate overrides the one found for the family.
    const QFontDatabase::WritingSystem system = writingSystem != QFontDatabase::Any ? writingSystem : found;
    if (system != QFontDatabase::Any) {
        const int w = metrics.horizontalAdvance(text + QLatin1String("  "));
        if (rtl)
            r.setRight(r.right() - w);
        else
            r.setLeft(r.left() + w);
        painter->setFont(sampleFont);
        painter->drawText(r, single, QFontDatabase::writingSystemSample(system));
    }
    painter->restore();
}

QSize QZTFontFamilyDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The height comes from the list's font, not the row's typeface, so rows are equally high as
    // the view's uniform sizes require; paint deals with taller faces itself.
    const QFontMetrics metrics(rowBaseFont(option));
    return QSize(metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()), metrics.height());
}
