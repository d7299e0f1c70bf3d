#pragma once

#include <QString>

class Prefs;
class QTranslator;

// The Language menu: the program's and Qt's translations for a language code.
class LanguageSwitcher
{
public:
    LanguageSwitcher(QTranslator *program, QTranslator *qt, QString folder)
        : m_program(program), m_qt(qt), m_folder(std::move(folder)) {}

    // False when the code was already current; a language without a translation file falls
    // back to the source texts and does not become the preferred one (except "en").
    bool switchLanguage(const QString &code, Prefs *prefs);
    const QString &currentLanguage() const { return m_current; }

    // Removes the translator, loads the file and installs it again only when that worked.
    static bool loadTranslator(QTranslator *translator, const QString &file);

private:
    QTranslator *m_program;
    QTranslator *m_qt;
    QString m_folder;
    QString m_current;
};
