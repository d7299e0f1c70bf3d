/*
 * Finds shape fonts in folders and keeps those that load with a usable height in one program-wide
 * list. A scan collects and sorts a folder's paths before loading them, so the order does not
 * depend on the file system. Entries are held by pointer and stay in place as the list grows,
 * until clear() destroys them.
 */
#include "ShxFontList.h"

#include "ShxFontEntry.h"

#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

ShxFontList::ShxFontList() = default;
ShxFontList::~ShxFontList() = default;

ShxFontList &ShxFontList::instance()
{
    static ShxFontList list;
    return list;
}

void ShxFontList::clear()
{
    m_entries.clear();
}

bool ShxFontList::loadFile(const QString &path)
{
    auto entry = std::make_unique<ShxFontEntry>();
    entry->path = path;
    entry->baseName = QFileInfo(path).completeBaseName();
    if (!entry->font.loadFile(path))
        return false;
    entry->fontName = entry->font.name;
    entry->height = (entry->font.descent + entry->font.capHeight) * entry->font.scale;
    // Written as a negation so that NaN is refused along with zero.
    if (!(entry->height > 0.0f))
        return false;
    m_entries.push_back(std::move(entry));
    return true;
}

void ShxFontList::scanFolder(const QStringList &folders)
{
    for (const QString &folder : folders) {
        QStringList paths;
        // Links are not followed, so a link loop cannot make the scan endless.
        QDirIterator it(folder, {QStringLiteral("*.shx")},
                        QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (it.fileInfo().isSymLink())
                continue;
            paths.append(path);
        }
        std::sort(paths.begin(), paths.end());
        // The result is ignored so that one unreadable font does not end the scan.
        for (const QString &path : qAsConst(paths))
            loadFile(path);
    }
}
