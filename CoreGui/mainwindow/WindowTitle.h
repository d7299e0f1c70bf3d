#pragma once

#include <QString>

// The main window's title: project name with its modified mark, device, settings profile and
// beginner mode, rebuilt only when the modified mark changes unless forced.
class WindowTitle
{
public:
    struct Inputs
    {
        bool hasDocument = false;
        QString filePath;
        bool modified = false;
        QString deviceName;   // empty without a selected device
        QString profileName;  // empty for the core settings folder
        bool beginnerMode = false;
    };

    static QString build(const Inputs &in);
    // False, title untouched, when not forced and the modified mark is already shown as it is.
    bool update(bool force, const Inputs &in, QString &title);
    bool showsModified() const { return m_showsModified; }

private:
    bool m_showsModified = false;
};
