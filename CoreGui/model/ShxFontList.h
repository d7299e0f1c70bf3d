#pragma once

#include <QStringList>
#include <QVector>

#include <memory>
#include <vector>

struct ShxFontEntry;

// The SHX fonts found in the user's SHX folder, in loading order.
class ShxFontList
{
public:
    ShxFontList();
    ~ShxFontList();
    ShxFontList(const ShxFontList &) = delete;
    ShxFontList &operator=(const ShxFontList &) = delete;

    // Every "*.shx" file (any letter case) in the folders and their subfolders, symbolic links
    // left out, loaded in case-sensitive path order.
    void scanFolder(const QStringList &folders);
    // Appends the font when it parses and has a positive height; false otherwise.
    bool loadFile(const QString &path);
    void clear();

    int count() const { return int(m_entries.size()); }
    const ShxFontEntry &at(int i) const { return *m_entries.at(size_t(i)); }

    // The program-wide list, made on first use.
    static ShxFontList &instance();

private:
    std::vector<std::unique_ptr<ShxFontEntry>> m_entries;
};
