#include "QZTFontComboBox.h"

#include "FontRegistry.h"

#include <QGuiApplication>
#include <QSignalBlocker>

QZTFontComboBox::QZTFontComboBox(QWidget *parent) : QComboBox(parent)
{
    qRegisterMetaType<ZTFont>();
    currentFont.family = font().family();
    currentFont.name = currentFont.family;
    currentFont.font = font();
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &QZTFontComboBox::onCurrentIndexChanged);
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::fontDatabaseChanged, this, &QZTFontComboBox::_q_updateModel);
    _q_updateModel();
}

int QZTFontComboBox::rowOf(const ZTFont &font) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        const ZTFont &row = m_rows.at(i);
        if (row.isShx() == font.isShx() && row.name.compare(font.name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void QZTFontComboBox::setCurrentFont(const ZTFont &font)
{
    currentFont = font;
    {
        const QSignalBlocker block(this);
        setCurrentIndex(rowOf(font));
    }
    emit currentZTFontChanged(currentFont);
}

void QZTFontComboBox::setCurrentFont(const QString &basename)
{
    const FontRegistry &registry = FontRegistry::instance();
    if (registry.contains(basename))
        setCurrentFont(registry.findFont(basename));
}

void QZTFontComboBox::setFontFilters(int filters)
{
    fontFilters = filters;
    _q_updateModel();
}

void QZTFontComboBox::_q_updateModel()
{
    if (updateDepth > 0)
        return;
    ++updateDepth;
    {
        const QSignalBlocker block(this);
        clear();
        m_rows.clear();
        for (const ZTFont &f : FontRegistry::instance().fonts) {
            if (f.kind & ZTFont::Kind_Hidden)
                continue;
            m_rows.append(f);
            addItem(f.family.isEmpty() ? f.name : f.family);
        }
        setCurrentIndex(rowOf(currentFont));
    }
    --updateDepth;
}

void QZTFontComboBox::onCurrentIndexChanged(int index)
{
    if (index < 0 || index >= m_rows.size())
        return;
    currentFont = m_rows.at(index);
    emit currentZTFontChanged(currentFont);
}
